/*
 * Checks how the morphology analysis controller turns one typed Russian word into requests,
 * results and copyable text. A run first asks for the smart analysis, reads the part of speech
 * from the answer and picks the table requests that follow from it. The tests script the server's
 * answers, run the controller's tasks, then compare the recorded request paths, the result
 * properties and the toasts. The service can keep answers between runs, so the test that gives one
 * word several parts of speech clears them before each row.
 */
#include "global/services/morphology/morphology_service.h"
#include "modules/morphology/word_tools_fixture.h"

#include "modules/morphology/morphology_analysis_controller.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using testsupport::Response;
using MaStep = MorphologyAnalysisController::Step;

// These are compared as whole strings with the paths the server recorded. Nouns and pronouns share
// the declension path, so only the pos value in the query tells their requests apart.
const QString kMaSmart = QStringLiteral("/api/morph/smart-analysis");
const QString kMaNoun = QStringLiteral("/api/morph/declension");
const QString kMaAdjective = QStringLiteral("/api/morph/adjective-declension");
const QString kMaVerb = QStringLiteral("/api/morph/verb-conjugation");
const QString kMaRoot = QStringLiteral("/api/morph/root-aspect-analysis");
const QString kMaChanges = QStringLiteral("/api/morph/comprehensive-changes");

// Builds a smart analysis answer. The three-argument arg() fills all places in one pass, so a
// percent sign in the word is not taken for a later place. Nothing is escaped: word and pos must
// hold no quotes or backslashes, and changes must be valid JSON itself because it goes in
// unquoted. An empty pos leads the controller to the comprehensive changes request.
QByteArray maSmartBody(const QString &word, const QString &pos, const QByteArray &changes = "{}")
{
    return QStringLiteral(
        R"({"input":"%1","primary_pos":"%2","is_known":true,"analysis":{"comprehensive_changes":%3}})")
        .arg(word, pos, QString::fromUtf8(changes))
        .toUtf8();
}

class MorphologyAnalysisControllerTest : public testsupport::WordToolsTest {
protected:
    // Gives every table path a good answer, whichever step a test expects. A request the
    // controller should not send would then succeed quietly, so the tests find it in the list of
    // paths and not through an error toast.
    void answerTables()
    {
        morph->on("GET", kMaNoun,
            Response::json(
                R"({"input":"x","normal_form":"стол","pos":"NOUN","cells":[{"case":"nomn","number":"sing","form":"стол"}]})"));
        morph->on(
            "GET", kMaAdjective, Response::json(R"({"normal_form":"новый","cells":[{"case":"nomn","form":"новый"}]})"));
        // The form is spelled unlike any form in the smart answers. If it turns up in the copied
        // text, the text was built from this separate request.
        morph->on("GET", kMaVerb,
            Response::json(
                R"({"normal_form":"делать","cells":[{"tense":"pres","person":"1per","form":"ДЕЛАЮ-ОТДЕЛЬНО"}]})"));
        morph->on("GET", kMaRoot, Response::json(R"({"input":"делать","root_analysis":[{"root":"дел"}]})"));
        morph->on("GET", kMaChanges, Response::json(R"({"input":"x","normal_form":"x","pos":"?"})"));
    }
    // Goes through updateQuery first because analyze() takes no word: it works on the query the
    // controller has stored.
    void analyze(const QString &word)
    {
        controller.updateQuery(word);
        runTask(controller.analyze());
    }
    // Keeps the order of arrival and any repeats, so comparing with an exact list also proves that
    // nothing extra was sent and that the smart analysis came first.
    QStringList pathsAsked() const
    {
        QStringList out;
        for (const testsupport::Request &r : morph->requests())
            out << r.path;
        return out;
    }

    MorphologyAnalysisController controller;
};

// Needs no fixture: _stepFor is static and maps a tag to a step without a server or any stored
// state.
TEST(MorphologyAnalysisRouting, TheFirstTestThatHoldsPicksTheNextStep)
{
    struct Case {
        const char16_t *tag;
        MaStep step;
    };
    // Each row pins one tag to one step. An empty tag and an unrecognised one such as xyz both end
    // at comprehensive, while UNKN is matched and ends at nonDeclinable.
    const Case cases[] = {
        { u"NOUN", MaStep::declension },
        { u"名词", MaStep::declension },
        { u"ADJF", MaStep::adjectiveDeclension },
        { u"COMP", MaStep::adjectiveDeclension },
        { u"INFN", MaStep::verbConjugation },
        { u"PRTF", MaStep::verbConjugation },
        { u"GRND", MaStep::verbConjugation },
        { u"NPRO", MaStep::pronounDeclension },
        // The pronoun test runs before the non-declinable one.
        { u"ADVPRO", MaStep::pronounDeclension },
        { u"ADVB", MaStep::nonDeclinable },
        { u"NUMR", MaStep::nonDeclinable },
        { u"PREP", MaStep::nonDeclinable },
        { u"UNKN", MaStep::nonDeclinable },
        // Single capitals count anywhere in a tag.
        { u"Hx", MaStep::nonDeclinable },
        { u"Zz", MaStep::nonDeclinable },
        { u"", MaStep::comprehensive },
        { u"xyz", MaStep::comprehensive },
        // Case-sensitive: a lower-case tag is no noun.
        { u"noun", MaStep::comprehensive },
    };
    for (const Case &c : cases)
        EXPECT_EQ(MorphologyAnalysisController::_stepFor(QString::fromUtf16(c.tag)), c.step)
            << QString::fromUtf16(c.tag).toStdString();
}

// One word runs through every kind of part of speech. A verb needs two further requests, the
// conjugation and then the root analysis; ADVB and NUMR stop after the smart analysis; an empty
// tag asks for the comprehensive changes instead.
TEST_F(MorphologyAnalysisControllerTest, EachPartOfSpeechAsksForItsOwnTablesOnly)
{
    answerTables();
    struct Case {
        const char *pos;
        QStringList paths;
        const char *sentPos; // the "pos" of the declension request, when one is sent
    };
    const Case cases[] = {
        { "NOUN", { kMaSmart, kMaNoun }, "NOUN" },
        { "ADJF", { kMaSmart, kMaAdjective }, nullptr },
        { "INFN", { kMaSmart, kMaVerb, kMaRoot }, nullptr },
        { "NPRO", { kMaSmart, kMaNoun }, "NPRO" },
        { "ADVPRO", { kMaSmart, kMaNoun }, "ADVPRO" },
        { "ADVB", { kMaSmart }, nullptr },
        { "NUMR", { kMaSmart }, nullptr },
        { "", { kMaSmart, kMaChanges }, nullptr },
    };
    for (const Case &c : cases) {
        MorphologyService::forgetAnswers(); // a new answer for the same word
        // The path list must hold this row's requests alone, or the paths of earlier rows would be
        // compared too.
        morph->clearRequests();
        morph->on("GET", kMaSmart, Response::json(maSmartBody(QStringLiteral(u"слово"), QString::fromLatin1(c.pos))));
        analyze(QStringLiteral(u"слово"));
        EXPECT_EQ(pathsAsked(), c.paths) << c.pos;
        // In the rows with a sentPos the declension request is the last one sent, so lastRequest()
        // is the one whose pos counts. The tag is passed on unchanged, so ADVPRO is not shortened
        // to NPRO.
        if (c.sentPos)
            EXPECT_EQ(morph->lastRequest().queryValue(QStringLiteral("pos")), QString::fromLatin1(c.sentPos)) << c.pos;
        EXPECT_TRUE(controller.smartAnalysisResult()) << c.pos;
        EXPECT_FALSE(controller.isAnalyzing()) << c.pos;
        for (const testsupport::Request &r : morph->requests())
            EXPECT_EQ(r.queryValue(QStringLiteral("language")), QStringLiteral("ru"));
    }
    EXPECT_EQ(toasts(QStringLiteral(u"失败")), 0) << "no step failed";
}

TEST_F(MorphologyAnalysisControllerTest, AVerbCopiesItsSmartTextThenTheRootText)
{
    answerTables();
    // Both cells share tense and person and differ in number alone. The text groups by tense and
    // person, so they end up on one line as "pres (1per): делаю, делаем".
    const QByteArray changes = R"({"verb_conjugation":{"normal_form":"делать","pos":"INFN","aspect":"impf",
        "cells":[{"tense":"pres","person":"1per","number":"sing","form":"делаю"},
                 {"tense":"pres","person":"1per","number":"plur","form":"делаем"}]}})";
    morph->on("GET", kMaSmart, Response::json(maSmartBody(QStringLiteral(u"делать"), QStringLiteral("INFN"), changes)));
    morph->on("GET", kMaRoot, Response::json(R"({"input":"делать","is_known":true,"root_analysis":[
        {"word":"делать","normal_form":"делать","pos":"INFN","root":"дел","stem":"дела","aspect":"impf",
         "aspect_pair":{"aspect":"perf","word":"сделать"},"grammemes":["INFN","impf"]}]})"));
    analyze(QStringLiteral(u"делать"));
    ASSERT_TRUE(controller.verbConjugationResult());
    ASSERT_TRUE(controller.rootAspectAnalysisResult());

    // The smart part ends with an empty line and the root part is joined on with two more line
    // breaks, which makes three empty lines between them. Aspect codes are translated, impf to
    // 未完成体 and perf to 完成体, while tense, person and part of speech keep their codes.
    const QString expected = QStringLiteral(u"=== 形态学分析结果 ===\n输入: делать\n主要词性: INFN\n是否已知: 是\n\n"
                                            u"动词变位:\n原形: делать\n词性: INFN\n\npres (1per): делаю, делаем\n\n"
                                            u"\n\n"
                                            u"=== 词根和动词体分析 ===\n输入: делать\n是否已知: 是\n\n"
                                            u"单词: делать\n原形: делать\n词性: INFN\n词根: дел\n词干: дела\n"
                                            u"动词体: 未完成体\n配对体: 完成体 - сделать\n语法特征: INFN, impf\n\n");
    EXPECT_EQ(controller.resultText(), expected);
    EXPECT_FALSE(controller.resultText().contains(QStringLiteral(u"ДЕЛАЮ-ОТДЕЛЬНО")))
        << "the separately fetched conjugation is not copied";
    // The clipboard is shared by the whole process. Emptying it first makes sure the text found
    // afterwards was put there by copyResult().
    QGuiApplication::clipboard()->clear();
    runTask(controller.copyResult());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_EQ(toasts(QStringLiteral(u"已复制到剪贴板")), 1);
}

TEST_F(MorphologyAnalysisControllerTest, TextFormsGroupCellsInTheOrderOfTheirFirstCell)
{
    DeclensionResult noun;
    noun.normalForm = QStringLiteral(u"стол");
    noun.pos = QStringLiteral("NOUN");
    // Leaves the gender unset, as noun cells need none; the adjective case below adds it by hand.
    const auto cell = [](const char *c, const char *n, const char16_t *form) {
        DeclensionCell d;
        d.grammaticalCase = QString::fromLatin1(c);
        d.number = QString::fromLatin1(n);
        d.form = QString::fromUtf16(form);
        return d;
    };
    // The fourth cell repeats the case and number of the first, so стол2 joins the first line as
    // "nomn (sing): стол, стол2" although two other groups began in between.
    noun.cells = { cell("nomn", "sing", u"стол"), cell("nomn", "plur", u"столы"), cell("gent", "sing", u"стола"),
        cell("nomn", "sing", u"стол2") };
    EXPECT_EQ(MorphologyAnalysisController::_formatDeclensionResult(noun),
        QStringLiteral(
            u"原形: стол\n词性: NOUN\n\nnomn (sing): стол, стол2\nnomn (plur): столы\ngent (sing): стола\n"));

    AdjectiveDeclensionResult adjective;
    adjective.normalForm = QStringLiteral(u"новый");
    // This cell has a form but no case, number or gender. It still gets a line, with the labels
    // left empty: " (, ): новые".
    DeclensionCell plain;
    plain.form = QStringLiteral(u"новые");
    DeclensionCell gendered = cell("nomn", "sing", u"новый");
    gendered.gender = QStringLiteral("masc");
    adjective.cells = { gendered, plain };
    EXPECT_EQ(MorphologyAnalysisController::_formatAdjectiveDeclensionResult(adjective),
        QStringLiteral(u"原形: новый\n词性: \n\nnomn (sing, masc): новый\n (, ): новые\n"));

    VerbConjugationResult verb;
    ConjugationCell bare;
    bare.form = QStringLiteral(u"делай");
    ConjugationCell formless;
    formless.tense = QStringLiteral("past");
    verb.cells = { bare, formless };
    EXPECT_EQ(MorphologyAnalysisController::_formatVerbConjugationResult(verb),
        QStringLiteral(u"原形: \n词性: \n\n (): делай\n"))
        << "a cell without tense and person makes the line with empty labels; one without a form adds nothing";

    // The combined text puts its own heading before the noun text and two line breaks after it.
    // The heading says я and NPRO while the nested table keeps its own стол and NOUN, so the two
    // sets of fields are not mixed.
    ComprehensiveChangesResult changes;
    changes.normalForm = QStringLiteral(u"я");
    changes.pos = QStringLiteral("NPRO");
    changes.nounDeclension = noun;
    EXPECT_EQ(MorphologyAnalysisController::_formatComprehensiveChangesResult(changes),
        QStringLiteral(u"原形: я\n词性: NPRO\n\n") + MorphologyAnalysisController::_formatDeclensionResult(noun)
            + QStringLiteral("\n\n"));
}

TEST_F(MorphologyAnalysisControllerTest, InputThatIsNotOneCyrillicWordSendsNothing)
{
    // A good run comes first so that there is a result which the refused inputs could wrongly
    // clear.
    morph->on("GET", kMaSmart, Response::json(maSmartBody(QStringLiteral(u"дом"), QStringLiteral("NOUN"))));
    analyze(QStringLiteral(u"дом"));
    ASSERT_TRUE(controller.smartAnalysisResult());
    const auto kept = controller.smartAnalysisResult();
    morph->clearRequests();

    struct Case {
        const char16_t *query;
        const char16_t *toast;
    };
    // Input that is empty or blank gets the request to type a word. The rest share the second
    // message: a Russian word with a question mark, Latin letters, a mix of both, and two Russian
    // words.
    const Case cases[] = {
        { u"", u"请输入俄语单词" },
        { u"   ", u"请输入俄语单词" },
        { u"что?", u"仅支持俄语单词分析，标点符号将被自动过滤" },
        { u"hello", u"仅支持俄语单词分析，标点符号将被自动过滤" },
        { u"дом hello", u"仅支持俄语单词分析，标点符号将被自动过滤" },
        { u"два слова", u"仅支持俄语单词分析，标点符号将被自动过滤" },
    };
    for (const Case &c : cases) {
        // Several rows expect the same message, so the count must rise by exactly one from its
        // value before the call.
        const int before = toasts(QString::fromUtf16(c.toast));
        analyze(QString::fromUtf16(c.query));
        EXPECT_EQ(toasts(QString::fromUtf16(c.toast)), before + 1) << QString::fromUtf16(c.query).toStdString();
        nextCase();
    }
    EXPECT_EQ(morph->requestCount(), 0);
    EXPECT_EQ(controller.smartAnalysisResult(), kept) << "the results stay as they were";

    // The outer spaces are gone as soon as updateQuery() returns, before any analysis starts. The
    // count of one below relies on clearRequests() having dropped the request for дом.
    controller.updateQuery(QStringLiteral(u"  кто-то  "));
    EXPECT_EQ(controller.query(), QStringLiteral(u"кто-то"));
    runTask(controller.analyze());
    EXPECT_EQ(morphRequests(kMaSmart), 1) << "a hyphenated word is one word";
}

TEST_F(MorphologyAnalysisControllerTest, ABrokenSmartAnswerEndsWithNoResultAndOneToast)
{
    struct Case {
        const char *name;
        Response response;
    };
    // The rows go from transport to content: an error status, answers without a body, a body that
    // is not JSON, then valid JSON of the wrong shape. The last two put a number where the tag
    // text belongs and a string where the list of readings belongs.
    const Case cases[] = {
        { "500", Response::json(500, R"({"error":"boom"})") },
        { "204", Response::text(204, "") },
        { "empty body", Response::text(200, "") },
        { "not json", Response::text(200, "<html>oops") },
        { "json array", Response::json(R"([{"input":"дом"}])") },
        { "wrong kind", Response::json(R"({"input":"дом","primary_pos":5})") },
        { "wrong kind deep", Response::json(R"({"input":"дом","analysis":{"pos_tagging":{"pos_tags":"x"}}})") },
    };
    for (const Case &c : cases) {
        morph->on("GET", kMaSmart, c.response);
        analyze(QStringLiteral(u"дом"));
        // The service's own toast is the one message; the page adds no second one.
        const QStringList shown = takeToastsFromWindow(false);
        EXPECT_EQ(shown.size(), 1) << c.name << ": " << shown.join('|').toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral(u"智能分析失败"))) << c.name;
        // A half-read answer must not survive either: in the "wrong kind" rows the input field is
        // fine, yet no result is kept.
        EXPECT_FALSE(controller.hasAnyResult()) << c.name;
        EXPECT_FALSE(controller.isAnalyzing()) << c.name;
        nextCase();
    }
    // Counted after the loop, so it covers all rows together.
    EXPECT_EQ(morphRequests(kMaNoun), 0) << "no table without a smart analysis";
}

TEST_F(MorphologyAnalysisControllerTest, APronounFallsBackToTheBuiltInTableAndChangesFillTwoResults)
{
    morph->on("GET", kMaSmart, Response::json(maSmartBody(QStringLiteral(u"меня"), QStringLiteral("NPRO"))));
    // The declension path keeps failing for the rest of this test. The first two runs therefore
    // differ in the word and its part of speech, not in what the server does.
    morph->on("GET", kMaNoun, Response::json(500, R"({"error":"down"})"));
    analyze(QStringLiteral(u"меня"));
    ASSERT_TRUE(controller.declensionResult());
    EXPECT_EQ(controller.declensionResult()->normalForm, QStringLiteral(u"я"));
    EXPECT_EQ(toasts(QStringLiteral(u"变格分析失败")), 0);

    // The table of я from the first run must also disappear here, or the page would show a
    // pronoun's forms beside стол.
    morph->on("GET", kMaSmart, Response::json(maSmartBody(QStringLiteral(u"стол"), QStringLiteral("NOUN"))));
    analyze(QStringLiteral(u"стол"));
    EXPECT_FALSE(controller.declensionResult()) << "a noun gets no pronoun table";
    EXPECT_TRUE(controller.smartAnalysisResult()) << "the smart result stays";
    EXPECT_EQ(toasts(QStringLiteral(u"变格分析失败")), 1);
    nextCase();

    // With an empty part of speech the controller asks for the comprehensive changes, and the noun
    // table inside that one answer fills a second result.
    morph->on("GET", kMaSmart, Response::json(maSmartBody(QStringLiteral(u"оно"), QString())));
    morph->on("GET", kMaChanges, Response::json(R"({"input":"оно","normal_form":"оно","pos":"NPRO",
        "noun_declension":{"normal_form":"оно","cells":[{"case":"nomn","number":"sing","form":"оно"}]}})"));
    analyze(QStringLiteral(u"оно"));
    ASSERT_TRUE(controller.comprehensiveChangesResult());
    ASSERT_TRUE(controller.declensionResult()) << "the changes' noun table is the declension result too";
    EXPECT_EQ(controller.declensionResult()->cells.size(), 1);
}

TEST_F(MorphologyAnalysisControllerTest, AnOlderRunsLateRepliesAreDropped)
{
    answerTables();
    // The handler picks the delay by word: 400 ms for медленно and 50 ms for the other. The run
    // started first is thus answered last.
    morph->onHandler("GET", kMaSmart, [](const testsupport::Request &r) {
        const QString word = r.queryValue(QStringLiteral("word"));
        const Response answer = Response::json(maSmartBody(word, QStringLiteral("NOUN")));
        return word == QStringLiteral(u"медленно") ? answer.withDelay(400) : answer.withDelay(50);
    });
    controller.updateQuery(QStringLiteral(u"медленно"));
    auto first = controller.analyze();
    // The first request has to reach the server before the query changes, otherwise there might be
    // no late reply to drop.
    ASSERT_TRUE(morph->waitForRequests(1));
    controller.updateQuery(QStringLiteral(u"быстро"));
    auto second = controller.analyze();
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.isReady(); }));
    EXPECT_FALSE(first.isReady()) << "the slow run is still on its way";
    EXPECT_FALSE(controller.isAnalyzing()) << "the flag belongs to the newest run";
    ASSERT_TRUE(controller.smartAnalysisResult());
    EXPECT_EQ(controller.smartAnalysisResult()->input, QStringLiteral(u"быстро"));

    // Waits for the older run to finish as well. Its reply has arrived by then, and the checks
    // after this show that it changed neither the result nor the flag.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isReady(); }));
    EXPECT_EQ(controller.smartAnalysisResult()->input, QStringLiteral(u"быстро"));
    EXPECT_FALSE(controller.isAnalyzing());
    EXPECT_EQ(morphRequests(kMaNoun), 1) << "the dropped run asks for no table";
}

TEST_F(MorphologyAnalysisControllerTest, CopyWithNothingToCopySaysSo)
{
    // A known text on the clipboard shows whether the refused copy touched it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    runTask(controller.copyResult());
    EXPECT_EQ(toasts(QStringLiteral(u"没有可复制的内容")), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    DeclensionResult noun;
    noun.normalForm = QStringLiteral(u"стол");
    // Sets the result directly, without a run, which gives a state with a table but no smart
    // analysis. The text is then the bare table, without the heading of the smart part.
    controller.declensionResult.set(std::make_shared<const DeclensionResult>(noun));
    EXPECT_EQ(controller.resultText(), MorphologyAnalysisController::_formatDeclensionResult(noun))
        << "without a smart analysis the first table present is copied";
}

} // namespace
