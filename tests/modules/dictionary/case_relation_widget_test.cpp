/*
 * Checks when the case relation cards ask the server and when they show something. The simple card
 * loads its own data, so those tests count requests on a fake server and wait for loading to end
 * before looking at card(). The dictionary card sends nothing in its test; it redraws from values
 * set on the controller, after a short spin of the event loop. In both, a null card() means that
 * nothing is displayed, which is not the same as having no result.
 */
#include "modules/dictionary/dictionary_fixture.h"

#include "global/services/study_settings_controller.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "support/http_answers.h"

namespace {

using testsupport::Response;

// One case with one example is enough for a card to appear; the empty translation shows that a
// missing one does not prevent it.
const QByteArray kRelationAnswer
    = R"({"success":true,"code":2000,"message":"","data":[{"caseDescription":"四格","examples":[{"rerororExample":"Я вижу дом","chineseTranslation":""}]}]})";

class CaseRelationCardTest : public testsupport::DictionaryTest {
protected:
    // Counts since the last clearRequests(), so a test that reuses the server clears it before
    // each new card.
    int asked() const { return server->requestCount("POST", DictionaryService::caseRelationPath); }
};

TEST_F(CaseRelationCardTest, SimpleCardAsksForVerbsAndHidesWhenTheSettingIsOff)
{
    server->on("POST", DictionaryService::caseRelationPath, Response::json(kRelationAnswer));
    struct Case {
        const char *pos;
        bool asks;
    };
    // Verbs are recognised by a Chinese or an abbreviated label, and an empty part of speech
    // counts as possibly a verb. "adverb" contains "verb" and must still be refused, so a plain
    // substring match would fail here.
    const Case cases[] = { { "动词", true }, { "vt.", true }, { "", true }, { "名词", false }, { "adverb", false } };
    for (const Case &c : cases) {
        server->clearRequests();
        CaseRelationSimpleWidget card(QStringLiteral(u"видеть"),
            *c.pos ? std::optional<QString>(QString::fromUtf8(c.pos)) : std::optional<QString>(QStringLiteral("verb")));
        // The empty case is built as a verb first and then given the word again with an empty part
        // of speech, so this row goes through setWord as well as the constructor.
        if (!*c.pos)
            card.setWord(QStringLiteral(u"видеть"), QString());
        card.show();
        // Where a request is expected, this waits until it has been sent and loading is over.
        // Otherwise the wait can end at once, and the 20 ms spin below gives an unwanted request
        // time to show up.
        testsupport::waitUntil([&] { return !card.isLoading() && (asked() > 0 || !c.asks); }, 3000);
        testsupport::spinEvents(20);
        EXPECT_EQ(asked() > 0, c.asks) << c.pos;
        EXPECT_EQ(card.card() != nullptr, c.asks) << c.pos;
    }

    auto &settings
        = fw::Container::instance().put<StudySettingsController>(std::make_unique<StudySettingsController>());
    // Switched off only after the loop, whose cards need the setting on.
    settings.isCaseRelationEnabled.set(false);
    server->clearRequests();
    CaseRelationSimpleWidget hidden(QStringLiteral(u"видеть"), QStringLiteral(u"动词"));
    hidden.show();
    // The setting hides the card but does not stop the request: one is still sent and its result
    // kept, while nothing is drawn.
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked() == 1 && !hidden.isLoading(); }));
    EXPECT_TRUE(hidden.hasResult());
    EXPECT_EQ(hidden.card(), nullptr);
}

TEST_F(CaseRelationCardTest, SimpleCardDropsTheAnswerForAnEarlierWord)
{
    // Answers depend on the word: "видеть" gets a full result after 300 ms, other words an empty
    // one at once. The second request is therefore answered first and the first word's answer
    // comes last, the order that could overwrite newer data.
    server->onHandler("POST", DictionaryService::caseRelationPath, [](const testsupport::Request &r) {
        const std::string word = Json::parse(r.body.toStdString()).value("rerororWord", "");
        Response answer
            = Response::json(word == "видеть" ? kRelationAnswer
                                              : QByteArray(R"({"success":true,"code":2000,"message":"","data":null})"));
        return word == "видеть" ? answer.withDelay(300) : answer;
    });
    // Created before the card so that it counts both answers, including the one the card ignores.
    testsupport::HttpAnswers answers;
    CaseRelationSimpleWidget card(QStringLiteral(u"видеть"), QStringLiteral(u"动词"));
    card.show();
    // Makes sure the first request is under way before the word changes; otherwise there would be
    // no late answer to drop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return card.isLoading(); }));
    card.setWord(QStringLiteral(u"дать"), QStringLiteral(u"动词"));
    ASSERT_TRUE(answers.waitFor(DictionaryService::caseRelationPath, 2)) << "the late answer arrived";
    EXPECT_FALSE(card.isLoading());
    ASSERT_TRUE(card.hasResult());
    // The second word has no data, so a card here could come only from the late answer to the
    // first word.
    EXPECT_EQ(card.card(), nullptr);
}

TEST_F(CaseRelationCardTest, DictionaryCardFollowsTheController)
{
    DictionaryController &c = controller();
    CaseRelationWidget card;
    EXPECT_EQ(card.card(), nullptr);
    // Loading alone is enough to show the card, before there is a result.
    c.isLoadingCaseRelation.set(true);
    testsupport::spinEvents(10);
    EXPECT_NE(card.card(), nullptr);
    c.isLoadingCaseRelation.set(false);
    // An empty result hides the card again, so the word without case relations leaves no empty
    // frame behind.
    c.caseRelationResult.set(std::make_shared<const CaseRelationResult>());
    testsupport::spinEvents(10);
    EXPECT_EQ(card.card(), nullptr);
    // Each row carries its own caseDescription beside the example, a flat list unlike the nested
    // answer used at the top.
    c.caseRelationResult.set(std::make_shared<const CaseRelationResult>(CaseRelationResult::fromJson(Json::array(
        { Json({ { "caseDescription", "四格" }, { "rerororExample", "Я вижу" }, { "chineseTranslation", "" } }) }))));
    testsupport::spinEvents(10);
    ASSERT_NE(card.card(), nullptr);
    // Found by object name, which shows that the card holds real content and not just the loading
    // view seen earlier.
    EXPECT_NE(card.card()->findChild<QWidget *>(QStringLiteral("caseDescription")), nullptr);
}

} // namespace
