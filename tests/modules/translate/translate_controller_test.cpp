/*
 * Exercises the translate controller through the real services and a test server: input checks,
 * the translate request, the state the page reads, and the grammar check that follows a
 * translation into ru. A test puts text into the source controller, runs executeTranslate() to its
 * end and then compares flags, texts and toasts. The grammar check is not part of that wait, so
 * tests that need its outcome wait for it separately. Answers registered on the server stay in
 * force until replaced, and request counts add up over a whole test.
 */
#include "modules/text_check/text_tools_fixture.h"

#include "modules/translate/translate_controller.h"
#include "support/http_answers.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace {

using testsupport::Response;

const QString kTcTrPath = QStringLiteral("/api/ai/translate");
const QString kTcGrammarPath = QStringLiteral("/api/text-check/check");
const QString kTcLimit = QStringLiteral("输入文本超出字数限制（最多 500 个单词）");

// A complete success body for the translate path. The languages inside stay zh and ru even where a
// test translates another way, so tests check the pair in the request or the controller instead.
QByteArray tcTranslation(const QString &text, bool fromCache = false)
{
    Json d = Json::object({ { "translatedText", toStdString(text) }, { "fromCache", fromCache },
        { "sourceLanguage", "zh" }, { "targetLanguage", "ru" } });
    return QByteArray::fromStdString(
        Json::object({ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", d } }).dump());
}

// Builds a grammar answer with the given number of identical errors; 0 gives an empty list. The
// two texts are fixed and need not match what was sent for checking.
QByteArray tcGrade(double overall, int errors)
{
    Json g = Json::array();
    for (int i = 0; i < errors; ++i)
        g.push_back(Json::object({ { "errorText", "a" }, { "correction", "b" } }));
    Json d = Json::object({ { "originalText", "Привет" }, { "correctedText", "Привет!" }, { "overallScore", overall },
        { "grammarErrors", g } });
    return QByteArray::fromStdString(
        Json::object({ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", d } }).dump());
}

// Joins with single spaces and adds none at the ends, so the result equals its own trimmed form.
// The limit test relies on this when it compares the sent text.
QString tcWords(int n)
{
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << QStringLiteral("слово");
    return words.join(QLatin1Char(' '));
}

class TranslateControllerTest : public testsupport::TextToolsTest {
protected:
    void SetUp() override
    {
        TextToolsTest::SetUp();
        controller = std::make_unique<TranslateController>();
        controller->onInit();
        // Destroys the controller as a teardown step and not with the fixture's members later.
        // Resetting an empty pointer does nothing, so a test may delete the controller itself.
        atTearDown([this] { controller.reset(); });
    }
    void type(const QString &text) { controller->sourceTextController.setText(text); }
    // Returns when the translation is over; a grammar check it started may still be running then.
    void translate() { runTask(controller->executeTranslate()); }
    int translateRequests() const { return server->requestCount("POST", kTcTrPath); }
    int grammarRequests() const { return server->requestCount("POST", kTcGrammarPath); }

    std::unique_ptr<TranslateController> controller;
};

} // namespace

TEST_F(TranslateControllerTest, WordsAreRunsBetweenWhiteSpace)
{
    // Separators include the no-break space U+00A0 and the ideographic space U+3000, which is why
    // the sixth text has 4 words. Chinese without spaces is one word however long it is, and a
    // dash standing alone counts, so "Да — нет" has 3.
    const std::vector<std::pair<QString, int>> cases{
        { QStringLiteral("a  b   c"), 3 },
        { QString(), 0 },
        { QStringLiteral(" \n\t\u3000 "), 0 },
        { QStringLiteral("  Привет   мир  "), 2 },
        { QStringLiteral("这是一段很长的中文没有空格"), 1 },
        { QStringLiteral("один\u00A0два\u3000три\nчетыре"), 4 },
        { QStringLiteral("Да — нет"), 3 },
    };
    for (const auto &[text, words] : cases) {
        type(text);
        EXPECT_EQ(controller->wordCount(), words) << text.toStdString();
        // "Empty" means no words, so text made up of white space alone is empty too.
        EXPECT_EQ(controller->isSourceTextEmpty(), words == 0) << text.toStdString();
    }
}

TEST_F(TranslateControllerTest, BadInputIsRefusedInOrderAndSendsNothing)
{
    struct Case {
        QString text;
        QString source;
        QString target;
        QString warning;
    };
    // The third row breaks two rules at once, and the source language is the one reported. The
    // other rows each single out one check; "ZH" fails because codes are case-sensitive.
    const std::vector<Case> cases{
        { QStringLiteral("  \n "), "zh", "ru", QStringLiteral("请输入要翻译的文本") },
        { QStringLiteral("hello"), "en", "ru", QStringLiteral("源语言代码不支持") },
        { QStringLiteral("hello"), "en", "xx", QStringLiteral("源语言代码不支持") },
        { QStringLiteral("你好"), "zh", "ZH", QStringLiteral("目标语言代码不支持") },
        { QStringLiteral("你好"), "ru", "ru", QStringLiteral("源语言和目标语言不能相同") },
        { tcWords(501), "ru", "zh", kTcLimit },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        nextCase();
        type(c.text);
        // Sets the values directly, because setSourceLanguage() and setTargetLanguage() swap the
        // sides when both would be equal, and the ru/ru row could not be built with them.
        controller->sourceLanguage.set(c.source);
        controller->targetLanguage.set(c.target);
        translate();
        // Compares the whole list, so a second warning for the same input would fail.
        EXPECT_EQ(newToasts(), QStringList{ c.warning });
        EXPECT_FALSE(controller->isTranslating());
        EXPECT_FALSE(controller->showResult());
    }
    EXPECT_EQ(translateRequests(), 0);
}

TEST_F(TranslateControllerTest, FiveHundredWordsAreSentAndOneMoreIsNot)
{
    server->on("POST", kTcTrPath, Response::json(tcTranslation(QStringLiteral("很多词"))));
    // The controller starts with zh to ru, so choosing ru as the source swaps the sides. That is
    // why the request below has zh as its target without a call that sets it.
    controller->setSourceLanguage(QStringLiteral("ru"));
    // The white space around the 500 words must neither count towards the limit nor be sent.
    type(QStringLiteral("  ") + tcWords(500) + QStringLiteral("\n"));
    EXPECT_EQ(controller->wordCount(), 500);
    translate();
    ASSERT_EQ(translateRequests(), 1);
    const Json sent = Json::parse(server->lastRequest().body.toStdString());
    EXPECT_EQ(toQString(sent["sourceText"].get<std::string>()), tcWords(500)) << "trimmed";
    EXPECT_EQ(sent["sourceLanguage"], "ru");
    EXPECT_EQ(sent["targetLanguage"], "zh");
    nextCase();
    type(tcWords(501));
    translate();
    EXPECT_EQ(newToasts(), QStringList{ kTcLimit });
    // Still the 1 from the first text: the limit is checked before a request goes out.
    EXPECT_EQ(translateRequests(), 1);
}

TEST_F(TranslateControllerTest, AResultIntoRerororIsAppliedThenGradedOnceTranslatingIsOver)
{
    // The trailing space is deliberate: it must reach both the result text and the grammar
    // request.
    server->on("POST", kTcTrPath, Response::json(tcTranslation(QStringLiteral("Привет, мир "), true)));
    server->on("POST", kTcGrammarPath, Response::json(tcGrade(88, 2)));
    // Notes isTranslating() each time a grammar check begins. The expected single false proves two
    // things: the check started once, and the translating flag had been cleared by then.
    std::vector<bool> translatingWhenGradingStarted;
    controller->isGrammarChecking.subscribe(controller.get(), [this, &translatingWhenGradingStarted](bool checking) {
        if (checking)
            translatingWhenGradingStarted.push_back(controller->isTranslating());
    });
    type(QStringLiteral("你好，世界"));
    translate();
    EXPECT_FALSE(controller->isTranslating());
    EXPECT_TRUE(controller->showResult());
    ASSERT_TRUE(controller->translationResult());
    EXPECT_EQ(controller->translatedTextController.text(), QStringLiteral("Привет, мир "));
    EXPECT_TRUE(controller->isFromCache());
    EXPECT_FALSE(controller->isTranslatedTextEmpty());
    // Reading the toasts before the wait leaves the last check of this test with only those shown
    // during the grammar check.
    EXPECT_EQ(newToasts(), QStringList{ QStringLiteral("翻译完成") });

    // executeTranslate() has already returned, so the grammar result has to be waited for by
    // running events.
    ASSERT_TRUE(testsupport::waitUntil([this] { return controller->showGrammarResult(); }));
    EXPECT_EQ(translatingWhenGradingStarted, std::vector<bool>{ false });
    EXPECT_FALSE(controller->isGrammarChecking());
    ASSERT_TRUE(controller->grammarCheckResult());
    EXPECT_DOUBLE_EQ(controller->grammarCheckResult()->overallScore, 88);
    ASSERT_EQ(grammarRequests(), 1);
    EXPECT_EQ(server->requests("POST", kTcGrammarPath).first().body.toStdString(), R"({"rerororText":"Привет, мир "})")
        << "the translation as it came, untrimmed";
    EXPECT_TRUE(newToasts().isEmpty()) << "the grammar check shows no toast of its own";
}

TEST_F(TranslateControllerTest, ANewTranslationRetiresTheEarlierGrammarResult)
{
    server->on("POST", kTcGrammarPath, Response::json(tcGrade(70, 0)));
    server->on("POST", kTcTrPath, Response::json(tcTranslation(QStringLiteral("Да"))));
    type(QStringLiteral("是"));
    translate();
    ASSERT_TRUE(testsupport::waitUntil([this] { return controller->showGrammarResult(); }));

    // Into Polish: no check follows, and the Reroror card must not stay under the new result.
    server->on("POST", kTcTrPath, Response::json(tcTranslation(QStringLiteral("Tak"))));
    controller->setTargetLanguage(QStringLiteral("pl"));
    translate();
    // There is no event to wait for when nothing should happen, so this gives a check started by
    // mistake the time to show up.
    testsupport::spinEvents(50);
    EXPECT_TRUE(controller->showResult());
    EXPECT_FALSE(controller->showGrammarResult());
    EXPECT_FALSE(controller->grammarCheckResult());
    EXPECT_EQ(grammarRequests(), 1);

    // A slow check of an earlier translation cannot land on a later one.
    server->on("POST", kTcGrammarPath, Response::json(tcGrade(10, 0)).withDelay(300));
    controller->setTargetLanguage(QStringLiteral("ru"));
    translate();
    // Waits until the request has reached the server, so the check is really running when the next
    // translation retires it. The count is 2 because the translation into Polish sent none.
    ASSERT_TRUE(testsupport::waitUntil([this] { return grammarRequests() == 2; }));
    EXPECT_TRUE(controller->isGrammarChecking());
    // With zh to ru in place, choosing zh as the target already swaps the sides; the next line
    // names the source that is then set. No check follows a translation into zh, so a grammar
    // result seen later could only come from the old one.
    controller->setTargetLanguage(QStringLiteral("zh"));
    controller->setSourceLanguage(QStringLiteral("ru"));
    translate();
    // Looked at before the late answer is waited for: the new translation itself has to end the
    // checking state.
    EXPECT_FALSE(controller->isGrammarChecking());
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the late answer arrived";
    EXPECT_FALSE(controller->grammarCheckResult()) << "the late answer was dropped";
    EXPECT_FALSE(controller->isGrammarChecking());
}

TEST_F(TranslateControllerTest, FailuresShowOneToastAndLeaveNoResult)
{
    struct Case {
        const char *name;
        Response answer;
        QStringList toasts;
    };
    // For the 2xx answers the service shows the toast, and the controller must not add another.
    // For the server error and the missing answer the service shows none, so the controller has to
    // display the message from the response.
    const std::vector<Case> cases{
        { "refused by the server", Response::json(R"({"success":false,"code":5001,"message":"今日额度已用完"})"),
            { QStringLiteral("今日额度已用完") } },
        { "success without data", Response::json(R"({"success":true,"code":2000,"message":"无结果"})"),
            { QStringLiteral("无结果") } },
        { "refused without a message", Response::json(R"({"success":false,"code":1})"),
            { QStringLiteral("翻译失败") } },
        // The service's own toast is the one message.
        { "empty answer", Response::json(QByteArray()), { QStringLiteral("翻译失败: 响应数据为空") } },
        { "server error", Response::json(500, "{}"), { QStringLiteral("服务器繁忙，请稍后重试") } },
        // No answer at all: the app's network text, not "Can not connect to server. Reason: ...".
        { "no answer", Response::closeWithoutAnswer(), { QStringLiteral("网络连接异常，请稍后重试") } },
    };
    // Typed once for all cases: a failure leaves the input in place, otherwise the second case
    // would get the warning for empty text.
    type(QStringLiteral("你好"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        server->on("POST", kTcTrPath, c.answer);
        translate();
        // Equality of the lists catches both a missing toast and a doubled one.
        EXPECT_EQ(newToasts(), c.toasts);
        EXPECT_FALSE(controller->isTranslating());
        EXPECT_FALSE(controller->showResult());
        EXPECT_FALSE(controller->translationResult());
    }
    // The target is ru throughout, so a failed translation is the only reason why no check is
    // sent.
    EXPECT_EQ(grammarRequests(), 0);
}

TEST_F(TranslateControllerTest, AControllerClosedDuringARequestChangesNothing)
{
    server->on("POST", kTcTrPath, Response::json(tcTranslation(QStringLiteral("Привет"))).withDelay(200));
    type(QStringLiteral("你好"));
    // The task is kept and not run to its end, so the controller can be closed halfway. The
    // translating flag is set before the first wait, as the next line requires.
    auto running = controller->executeTranslate();
    ASSERT_TRUE(controller->isTranslating());
    // Closes the controller without deleting it, so its state can still be read after the answer
    // has come.
    controller->onClose();
    runTask(std::move(running));
    EXPECT_TRUE(newToasts().isEmpty());
    // After closing, not even the flag is reset: the rest of the task must write nothing to the
    // controller.
    EXPECT_TRUE(controller->isTranslating()) << "left as it was";
    EXPECT_FALSE(controller->showResult());
    EXPECT_TRUE(controller->translatedTextController.text().isEmpty());
    testsupport::spinEvents(50);
    EXPECT_EQ(grammarRequests(), 0);

    // Deleted outright while the answer is on its way: the answer lands on nothing.
    nextCase();
    controller = std::make_unique<TranslateController>();
    controller->onInit();
    type(QStringLiteral("你好"));
    // This task outlives its controller. Once the answer arrives it has to find out that the
    // controller is gone before it uses any member, or it would read freed memory.
    auto orphan = controller->executeTranslate();
    controller->onClose();
    controller.reset();
    runTask(std::move(orphan));
    // With the controller deleted, toasts are the only trace left to check.
    EXPECT_TRUE(newToasts().isEmpty());
}

TEST_F(TranslateControllerTest, LanguageChoicesNeverLeaveBothSidesEqual)
{
    // source tells which side the user picks, code what is picked; before and after hold the
    // source language first, then the target.
    struct Case {
        bool source;
        QString code;
        QString before[2];
        QString after[2];
    };
    // Picking the language of the other side swaps the two: zh/uk with uk chosen as source becomes
    // uk/zh, so the rule is not tied to zh and ru. Only the row that turns zh/ru into pl/ru
    // replaces one side and leaves the other alone.
    const std::vector<Case> cases{
        { true, "ru", { "zh", "ru" }, { "ru", "zh" } },
        { true, "zh", { "ru", "zh" }, { "zh", "ru" } },
        { true, "uk", { "zh", "uk" }, { "uk", "zh" } },
        { true, "pl", { "zh", "ru" }, { "pl", "ru" } },
        { false, "zh", { "zh", "ru" }, { "ru", "zh" } },
        { false, "ru", { "ru", "zh" }, { "zh", "ru" } },
        { false, "pl", { "pl", "ru" }, { "ru", "pl" } },
    };
    for (const Case &c : cases) {
        // The starting pair is set directly, so that the setter under test is the only place where
        // a swap can happen.
        controller->sourceLanguage.set(c.before[0]);
        controller->targetLanguage.set(c.before[1]);
        if (c.source)
            controller->setSourceLanguage(c.code);
        else
            controller->setTargetLanguage(c.code);
        EXPECT_EQ(controller->sourceLanguage(), c.after[0]) << c.code.toStdString();
        EXPECT_EQ(controller->targetLanguage(), c.after[1]) << c.code.toStdString();
    }
}

TEST_F(TranslateControllerTest, SwapExchangesLanguagesAndTextsButKeepsTheResult)
{
    server->on("POST", kTcTrPath, Response::json(tcTranslation(QStringLiteral("Привет"))));
    server->on("POST", kTcGrammarPath, Response::json(tcGrade(95, 0)));
    type(QStringLiteral("你好"));
    translate();
    ASSERT_TRUE(testsupport::waitUntil([this] { return controller->showGrammarResult(); }));
    // Both texts change sides along with the languages, and the word count then follows the new
    // source text "Привет". The result and grammar flags are not touched, so both cards stay
    // visible.
    controller->swapLanguages();
    EXPECT_EQ(controller->sourceLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(controller->targetLanguage(), QStringLiteral("zh"));
    EXPECT_EQ(controller->sourceTextController.text(), QStringLiteral("Привет"));
    EXPECT_EQ(controller->translatedTextController.text(), QStringLiteral("你好"));
    EXPECT_EQ(controller->wordCount(), 1);
    EXPECT_TRUE(controller->showResult());
    EXPECT_TRUE(controller->showGrammarResult());

    // The toast of the finished translation has not been read yet, and nextCase() has to keep it
    // out of the list compared below.
    nextCase();
    controller->executeClearInput();
    EXPECT_TRUE(controller->sourceTextController.text().isEmpty());
    EXPECT_TRUE(controller->translatedTextController.text().isEmpty());
    EXPECT_FALSE(controller->showResult());
    EXPECT_FALSE(controller->showGrammarResult());
    EXPECT_EQ(controller->wordCount(), 0);
    EXPECT_EQ(controller->sourceLanguage(), QStringLiteral("ru")) << "languages stay";
    EXPECT_EQ(newToasts(), QStringList{ QStringLiteral("已清空") });
    // Starts a new case, since the second clearing shows the same text as the first and must be
    // counted by itself.
    nextCase();
    controller->executeClearInput();
    EXPECT_EQ(newToasts(), QStringList{ QStringLiteral("已清空") }) << "also with nothing entered";
}

TEST_F(TranslateControllerTest, LongPastesEmojiAndLoneSurrogatesNeitherHangNorBreakTheRequest)
{
    // Both answers are needed: the default target is ru, so a successful translation here goes on
    // to a grammar check.
    server->on("POST", kTcTrPath, Response::json(tcTranslation(QStringLiteral("ок"))));
    server->on("POST", kTcGrammarPath, Response::json(tcGrade(90, 0)));
    // 10,000 characters of Chinese are one word: sent.
    type(QString(10000, QChar(u'字')));
    EXPECT_EQ(controller->wordCount(), 1);
    translate();
    EXPECT_EQ(translateRequests(), 1);
    // 10,000 characters in 5,000 words: refused before anything goes out.
    nextCase();
    type(QStringLiteral("я ").repeated(5000));
    EXPECT_EQ(controller->wordCount(), 5000);
    translate();
    EXPECT_EQ(newToasts(), QStringList{ kTcLimit });
    EXPECT_EQ(translateRequests(), 1);
    // Emoji (a joined family) and an unpaired surrogate still make valid JSON.
    for (const QString &text :
        { QStringLiteral("我们 👨‍👩‍👧 一家"), QStringLiteral("半个") + QChar(0xD83D) }) {
        nextCase();
        type(text);
        translate();
        const QByteArray sent = server->lastRequest().body;
        // Checks validity and nothing more. A lone surrogate has no valid UTF-8 form, so it cannot
        // go out as it is; what takes its place is left open.
        EXPECT_TRUE(Json::accept(sent.toStdString())) << sent.toStdString();
    }
    // One from the long Chinese text, none from the 5,000 words, two from this loop.
    EXPECT_EQ(translateRequests(), 3);
}

TEST_F(TranslateControllerTest, AGrammarCheckWithoutItsClientOnlyLogs)
{
    // With the service gone from the container, the grammar check cannot get its client. It must
    // catch that itself, clear its checking flag and report it in the log alone.
    fw::Container::instance().remove<TextCheckApiService>({}, true);
    LogCapture log(TranslateController::logTag);
    // Called directly, without a translation first, so the checks below concern the grammar step
    // alone.
    runTask(controller->executeGrammarCheck(QStringLiteral("Привет")));
    EXPECT_FALSE(controller->isGrammarChecking());
    EXPECT_FALSE(controller->showGrammarResult());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("语法分析异常: ")), 1);
    EXPECT_TRUE(newToasts().isEmpty());
    runTask(controller->executeGrammarCheck(QStringLiteral(" \n ")));
    // The 1 comes from the first call, which logged its start before it failed. The call with
    // blank text has to return before that line.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("开始语法分析")), 1) << "blank text: nothing happens";
}
