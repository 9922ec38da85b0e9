/*
 * Checks how a dictionary entry becomes a morphology analysis through a chain of requests: the
 * smart analysis first, then at most one table picked by its part of speech, then the root
 * analysis if the study settings allow it. The server is scripted per path, and the tests compare
 * the paths asked, in order, with the manager's state and the toasts. A failed first step ends the
 * chain, while a failed table does not. A newer run or a clear makes an older run's late replies
 * count for nothing. Spell checking is a separate call outside this chain.
 */
#include "global/services/morphology/morph_fixture.h"
#include "global/services/morphology/morphology_service.h"
#include "global/services/study_settings_controller.h"
#include "modules/morphology/services/dictionary_morphology_manager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::Request;
using testsupport::Response;
using Step = DictionaryMorphologyManager::TableStep;

const QString kSmart = QStringLiteral("/api/morph/smart-analysis");
const QString kNoun = QStringLiteral("/api/morph/declension");
const QString kAdjective = QStringLiteral("/api/morph/adjective-declension");
const QString kVerb = QStringLiteral("/api/morph/verb-conjugation");
const QString kRoot = QStringLiteral("/api/morph/root-aspect-analysis");

// Sets just the two fields the word is taken from; the original form matters when the first one is
// empty.
DictionaryData morphEntry(const QString &reroror, const QString &originalForm = {})
{
    DictionaryData d;
    d.reroror = reroror;
    d.originalForm = originalForm;
    return d;
}

// The three values go in with one arg call, so a percent sign inside a value is not taken for a
// placeholder. `changes` is inserted without quotes and has to be a JSON object; the default means
// that no table came with the analysis.
QByteArray smartBody(const QString &word, const QString &pos, const QByteArray &changes = "{}")
{
    return QStringLiteral(R"({"input":"%1","primary_pos":"%2","analysis":{"comprehensive_changes":%3}})")
        .arg(word, pos, QString::fromUtf8(changes))
        .toUtf8();
}

class DictionaryMorphologyManagerTest : public testsupport::MorphServerTest {
protected:
    // The base class is set up first, then the services are started on top of it.
    void SetUp() override
    {
        MorphServerTest::SetUp();
        startServices();
    }
    // The container owns the settings and the manager finds them there. The returned reference is
    // good until they are removed or replaced.
    StudySettingsController &registerStudySettings(bool rootAnalysis)
    {
        auto &settings
            = fw::Container::instance().put<StudySettingsController>(std::make_unique<StudySettingsController>());
        settings.isRootAnalysisEnabled.set(rootAnalysis);
        return settings;
    }
    // Keeps the order of arrival, so comparing with a list checks the sequence and also that
    // nothing extra was asked.
    QStringList pathsAsked() const
    {
        QStringList out;
        for (const Request &r : morph->requests())
            out << r.path;
        return out;
    }
    // Gives all four follow-up paths a good answer, so which of them get asked is left to the
    // manager. The noun table's normal form is a marker that tells a fetched table from one sent
    // with the analysis.
    void answerTables()
    {
        morph->on("GET", kNoun, Response::json(200, R"({"normal_form":"новый","cells":[{"case":"nomn","form":"н"}]})"));
        morph->on("GET", kAdjective, Response::json(200, R"({"cells":[{"case":"nomn","form":"a"}]})"));
        morph->on("GET", kVerb, Response::json(200, R"({"cells":[{"form":"v"}]})"));
        morph->on("GET", kRoot, Response::json(200, R"({"input":"x","root_analysis":[{"root":"r"}]})"));
    }

    DictionaryMorphologyManager manager;
};

// Needs no server or services, because the choice is a static function of the tag alone.
TEST(DictionaryMorphologyRouting, PartOfSpeechPicksTheTable)
{
    struct Case {
        const char16_t *tag;
        Step step;
    };
    // Pronouns go with nouns, comparatives with adjectives, and participles and gerunds with
    // verbs. Chinese and full-word names are known beside the tags. Case matters: "NOUN" picks the
    // declension table and "noun" picks none, like an empty tag.
    const Case cases[] = {
        { u"NOUN", Step::declension },
        { u"NPRO", Step::declension },
        { u"ADVPRO", Step::declension },
        { u"PRON", Step::declension },
        { u"名词", Step::declension },
        { u"местоимение", Step::declension },
        { u"ADJF", Step::adjectiveDeclension },
        { u"ADJS", Step::adjectiveDeclension },
        { u"COMP", Step::adjectiveDeclension },
        { u"прилагательное", Step::adjectiveDeclension },
        { u"VERB", Step::verbConjugation },
        { u"INFN", Step::verbConjugation },
        { u"PRTF", Step::verbConjugation },
        { u"PRTS", Step::verbConjugation },
        { u"GRND", Step::verbConjugation },
        { u"глагол", Step::verbConjugation },
        { u"ADVB", Step::none },
        { u"PREP", Step::none },
        { u"CONJ", Step::none },
        { u"", Step::none },
        { u"noun", Step::none },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DictionaryMorphologyManager::_tableStepFor(QString::fromUtf16(c.tag)), c.step)
            << QString::fromUtf16(c.tag).toStdString();
}

TEST_F(DictionaryMorphologyManagerTest, AsksForTheOneTableThenRootAnalysisWhenTheSettingAllows)
{
    struct Case {
        const char *pos;
        std::optional<bool> rootSetting; ///< none: no study settings registered
        QStringList paths;
    };
    // Table and root analysis are decided separately: ADVB has no table but still gets its root
    // request, and VERB gets its table but no root request because no settings are registered,
    // which counts as off.
    const Case cases[] = {
        { "NOUN", true, { kSmart, kNoun, kRoot } },
        { "NPRO", false, { kSmart, kNoun } },
        { "ADJF", true, { kSmart, kAdjective, kRoot } },
        { "VERB", std::nullopt, { kSmart, kVerb } },
        { "ADVB", true, { kSmart, kRoot } },
        { "CONJ", false, { kSmart } },
    };
    answerTables();
    for (const Case &c : cases) {
        // Takes away the settings of the previous case first, so the case without settings really
        // finds none.
        fw::Container::instance().remove<StudySettingsController>({}, true);
        if (c.rootSetting)
            registerStudySettings(*c.rootSetting);
        MorphologyService::forgetAnswers(); // a new answer for the same word
        // Forgets the requests of the previous case; pathsAsked would otherwise return them too.
        morph->clearRequests();
        morph->on("GET", kSmart, Response::json(200, smartBody(QStringLiteral(u"слово"), QString::fromLatin1(c.pos))));
        // The manager is reused, so the old analysis is cleared and cannot satisfy the checks for
        // this case.
        manager.clearMorphologyAnalysis();
        runTask(manager.analyzeMorphology(morphEntry(QStringLiteral(u"слово"))));
        EXPECT_EQ(pathsAsked(), c.paths) << c.pos;
        EXPECT_FALSE(manager.isAnalyzing()) << c.pos;
        ASSERT_TRUE(manager.morphologyAnalysis()) << c.pos;
        // The root result is there exactly in the cases that expect the root path.
        EXPECT_EQ(bool(manager.rootAspectAnalysis()), c.paths.contains(kRoot)) << c.pos;
        for (const Request &r : morph->requests()) {
            EXPECT_EQ(r.queryValue(QStringLiteral("word")), QStringLiteral(u"слово"));
            // The part of speech decides which path is asked but is not sent along as a parameter.
            EXPECT_FALSE(r.query().hasQueryItem(QStringLiteral("pos")));
        }
    }
}

TEST_F(DictionaryMorphologyManagerTest, AFetchedTableReplacesTheOneSentWithTheAnalysis)
{
    // This analysis brings a noun table of its own, marked "старый", while the table path answers
    // "новый". The normal form therefore shows which of the two was kept.
    const QByteArray withTable = R"({"noun_declension":{"normal_form":"старый","cells":[{"case":"nomn","form":"с"}]}})";
    morph->on("GET", kSmart, Response::json(200, smartBody(QStringLiteral(u"дом"), QStringLiteral("NOUN"), withTable)));
    answerTables();
    runTask(manager.analyzeMorphology(morphEntry(QStringLiteral(u"дом"))));
    ASSERT_TRUE(manager.morphologyAnalysis());
    const auto first = manager.morphologyAnalysis();
    EXPECT_EQ(first->analysis.comprehensiveChanges.nounDeclension->normalForm, QStringLiteral(u"новый"));
    EXPECT_EQ(first->primaryPos, QStringLiteral("NOUN"));

    // A failed table leaves the analysis as the server sent it.
    morph->on("GET", kNoun, Response::json(500, "{}"));
    manager.clearMorphologyAnalysis();
    runTask(manager.analyzeMorphology(morphEntry(QStringLiteral(u"дом"))));
    ASSERT_TRUE(manager.morphologyAnalysis());
    EXPECT_EQ(manager.morphologyAnalysis()->analysis.comprehensiveChanges.nounDeclension->normalForm,
        QStringLiteral(u"старый"));
    // The second run publishes an analysis of its own, different from the one kept from the first
    // run.
    EXPECT_NE(manager.morphologyAnalysis(), first);
}

TEST_F(DictionaryMorphologyManagerTest, APronounGetsTheBuiltInTableWhenTheServerFailsTheDeclension)
{
    // The analysis arrives without a noun table and the table request fails, so the "я" below can
    // come from neither reply.
    morph->on("GET", kSmart, Response::json(200, smartBody(QStringLiteral(u"меня"), QStringLiteral("NPRO"))));
    morph->on("GET", kNoun, Response::json(500, "{}"));
    runTask(manager.analyzeMorphology(morphEntry(QStringLiteral(u"меня"))));
    ASSERT_TRUE(manager.morphologyAnalysis());
    const auto &noun = manager.morphologyAnalysis()->analysis.comprehensiveChanges.nounDeclension;
    ASSERT_TRUE(noun);
    EXPECT_EQ(noun->normalForm, QStringLiteral(u"я"));
    EXPECT_EQ(noun->pos, QStringLiteral("NPRO"));
}

TEST_F(DictionaryMorphologyManagerTest, RefusesEntriesWithoutOneRerororWordBeforeAnyRequest)
{
    struct Case {
        std::optional<DictionaryData> entry;
        const char16_t *toast;
    };
    // A missing entry and one with both forms empty have nothing to analyse. Two spaces are not
    // empty, so that entry gets the other message. Mixed scripts, digits and a second word are
    // refused as well.
    const Case cases[] = {
        { std::nullopt, u"暂无可分析的俄语单词" },
        { morphEntry(QString(), QString()), u"暂无可分析的俄语单词" },
        { morphEntry(QStringLiteral("hello")), u"仅支持对俄语单词进行形态学分析" },
        { morphEntry(QStringLiteral(u"два слова")), u"仅支持对俄语单词进行形态学分析" },
        { morphEntry(QStringLiteral(u"домa")), u"仅支持对俄语单词进行形态学分析" }, // Latin "a"
        { morphEntry(QStringLiteral(u"дом1")), u"仅支持对俄语单词进行形态学分析" },
        { morphEntry(QStringLiteral(u"  ")), u"仅支持对俄语单词进行形态学分析" },
    };
    for (const Case &c : cases) {
        runTask(manager.analyzeMorphology(c.entry));
        // The whole list is compared, so a second message for the same entry would fail here.
        EXPECT_EQ(takeToasts(), QStringList{ QString::fromUtf16(c.toast) });
        EXPECT_FALSE(manager.isAnalyzing());
    }
    EXPECT_EQ(morph->requestCount(), 0);

    // Hyphens and ё pass; an empty `reroror` falls back to the original form.
    morph->on("GET", kSmart, Response::json(200, smartBody(QStringLiteral("x"), QStringLiteral("CONJ"))));
    // The entry " ёж " is sent without its spaces, and "Ёлка" keeps its capital letter.
    for (const DictionaryData &ok : { morphEntry(QStringLiteral(u"кто-то")), morphEntry(QStringLiteral(u" ёж ")),
             morphEntry(QString(), QStringLiteral(u"Ёлка")) })
        runTask(manager.analyzeMorphology(ok));
    // One request per word: CONJ has no table, and no study settings are registered to allow a
    // root request.
    EXPECT_EQ(morph->requestCount(), 3);
    EXPECT_EQ(morph->requests().at(1).queryValue(QStringLiteral("word")), QStringLiteral(u"ёж"));
    EXPECT_EQ(morph->requests().at(2).queryValue(QStringLiteral("word")), QStringLiteral(u"Ёлка"));
}

TEST_F(DictionaryMorphologyManagerTest, AFailedSmartAnalysisStopsThePipeline)
{
    morph->on("GET", kSmart, Response::json(503, "{}"));
    runTask(manager.analyzeMorphology(morphEntry(QStringLiteral(u"дом"))));
    EXPECT_FALSE(manager.morphologyAnalysis());
    EXPECT_FALSE(manager.isAnalyzing());
    // Neither a table nor a root request follows, since both depend on the analysis that failed.
    EXPECT_EQ(pathsAsked(), QStringList{ kSmart });
    EXPECT_EQ(takeToasts(), QStringList{ QStringLiteral(u"形态学分析服务暂时不可用") });
}

TEST_F(DictionaryMorphologyManagerTest, AnOlderRunsLateRepliesAreDropped)
{
    // Root analysis is on, so an older run that went on by mistake would show up as extra
    // requests.
    registerStudySettings(true);
    morph->onHandler("GET", kSmart, [](const Request &r) {
        const QString word = r.queryValue(QStringLiteral("word"));
        Response answer = Response::json(200, smartBody(word, QStringLiteral("NOUN")));
        // "дом" answers 300 ms late and "кот" at once, so the run started first finishes last.
        return word == QStringLiteral(u"дом") ? answer.withDelay(300) : answer;
    });
    // The table repeats the word it was asked for, which shows whose table ended up in the
    // analysis.
    morph->onHandler("GET", kNoun, [](const Request &r) {
        return Response::json(200,
            QStringLiteral(R"({"normal_form":"%1","cells":[{"case":"nomn","form":"x"}]})")
                .arg(r.queryValue(QStringLiteral("word")))
                .toUtf8());
    });
    morph->on("GET", kRoot, Response::json(200, R"({"input":"кот","root_analysis":[]})"));

    auto slowDone = std::make_shared<bool>(false);
    // The lambda captures nothing: the manager, the word and the flag are parameters, so the
    // coroutine frame holds its own copies. The shared flag also stays valid if the run outlasts
    // the test body.
    auto run = [](DictionaryMorphologyManager *m, QString word, std::shared_ptr<bool> done) -> QCoro::Task<> {
        auto task = m->analyzeMorphology(morphEntry(word));
        co_await std::move(task);
        *done = true;
    };
    fw::fireAndForget(run(&manager, QStringLiteral(u"дом"), slowDone), QStringLiteral("slow run"));
    // The slow request must have reached the server before the second run starts, so that the two
    // really overlap.
    ASSERT_TRUE(morph->waitForRequests(1));
    EXPECT_TRUE(manager.isAnalyzing());
    runTask(manager.analyzeMorphology(morphEntry(QStringLiteral(u"кот"))));
    // The flag follows the newest run and is already down while the older one still waits for its
    // reply.
    EXPECT_FALSE(manager.isAnalyzing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return *slowDone; }));
    // A few more turns of the event loop after the older run ended give a late change the chance
    // to show itself.
    testsupport::spinEvents(20);

    ASSERT_TRUE(manager.morphologyAnalysis());
    EXPECT_EQ(manager.morphologyAnalysis()->input, QStringLiteral(u"кот"));
    EXPECT_EQ(
        manager.morphologyAnalysis()->analysis.comprehensiveChanges.nounDeclension->normalForm, QStringLiteral(u"кот"));
    EXPECT_FALSE(manager.isAnalyzing());
    // The older run stopped at its smart analysis: no table or root request for it.
    int domRequests = 0;
    for (const Request &r : morph->requests())
        domRequests += r.queryValue(QStringLiteral("word")) == QStringLiteral(u"дом") ? 1 : 0;
    // That single request is the smart analysis with which the older run began.
    EXPECT_EQ(domRequests, 1);
}

TEST_F(DictionaryMorphologyManagerTest, ClearingDropsARunStillOnItsWay)
{
    // The delay keeps the reply out long enough for the clear to come between the request and its
    // answer.
    morph->on(
        "GET", kSmart, Response::json(200, smartBody(QStringLiteral(u"дом"), QStringLiteral("ADVB"))).withDelay(200));
    auto done = std::make_shared<bool>(false);
    auto run = [](DictionaryMorphologyManager *m, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        auto task = m->analyzeMorphology(morphEntry(QStringLiteral(u"дом")));
        co_await std::move(task);
        *flag = true;
    };
    fw::fireAndForget(run(&manager, done), QStringLiteral("cleared run"));
    ASSERT_TRUE(morph->waitForRequests(1));
    manager.clearMorphologyAnalysis();
    // Clearing ends the busy state at once, although the request is still open.
    EXPECT_FALSE(manager.isAnalyzing());
    // Waits until the cleared run has really finished. Checking earlier would prove nothing, as
    // its reply could still arrive and fill the analysis.
    ASSERT_TRUE(testsupport::waitUntil([&] { return *done; }));
    EXPECT_FALSE(manager.morphologyAnalysis());
    EXPECT_FALSE(manager.isAnalyzing());
}

TEST_F(DictionaryMorphologyManagerTest, SpellCheckTrimsAndSkipsBlankWords)
{
    // Blank text gives an empty result without asking the server.
    EXPECT_FALSE(runTask(manager.checkSpelling(QStringLiteral("   "))));
    EXPECT_EQ(morph->requestCount(), 0);
    // Suggestions may be plain strings or objects with a "word" or a "suggestion" member. The
    // number and the null are skipped, so five entries give "a", "b" and "c" in their original
    // order.
    morph->on("GET", QStringLiteral("/api/morph/spell-check"),
        Response::json(200, R"({"suggestions":["a",{"word":"b"},{"suggestion":"c"},5,null]})"));
    const auto result = runTask(manager.checkSpelling(QStringLiteral(u" делаю ")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->suggestions, (QStringList{ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    EXPECT_EQ(morph->lastRequest().queryValue(QStringLiteral("word")), QStringLiteral(u"делаю"));
}

} // namespace
