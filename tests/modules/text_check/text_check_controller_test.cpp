/*
 * Exercises the text check controller without a page: a test sets the text, runs the check to its
 * end against a scripted answer, and reads the controller's state and the new toasts. Input is
 * judged locally first, and a refused text never reaches the server. An accepted one sets the
 * result, the flag that shows it and the running flag. The remaining tests cover clearing, a
 * controller that closes or dies during a check, and the colour of the score.
 */
#include "modules/text_check/text_tools_fixture.h"

#include "design/palette.h"
#include "modules/text_check/text_check_controller.h"

#include <memory>
#include <vector>

namespace {

using testsupport::Response;

const QString kTccPath = QStringLiteral("/api/text-check/check");
const QString kTccLimit = QStringLiteral("输入文本超出字数限制（最多 1000 个单词）");
const QString kTccInvalid = QStringLiteral("只能输入俄语文本和标点符号，不支持其他语言或表情符号");

// Builds the smallest useful answer. Texts, partial scores and suggestions are left out and read
// as defaults, and the grammar entries carry no errorType, so counting them as grammar relies on
// the default type.
QByteArray tccResult(double overall, int grammar, int spelling)
{
    Json g = Json::array();
    for (int i = 0; i < grammar; ++i)
        g.push_back(Json::object({ { "errorText", "a" }, { "correction", "b" } }));
    Json s = Json::array();
    for (int i = 0; i < spelling; ++i)
        s.push_back(Json::object({ { "errorText", "c" }, { "errorType", "spelling" } }));
    Json d = Json::object({ { "overallScore", overall }, { "grammarErrors", g }, { "spellingErrors", s } });
    return QByteArray::fromStdString(
        Json::object({ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", d } }).dump());
}

// tccWords(3) gives "да да да": the trimming takes off the last blank, so n words have n - 1
// blanks between them.
QString tccWords(int n)
{
    return QStringLiteral("да ").repeated(n).trimmed();
}

class TextCheckControllerTest : public testsupport::TextToolsTest {
protected:
    // The base class goes first, then the controller is created and initialised by hand, as no
    // page does it here. Its release is registered with atTearDown, so it goes during the
    // fixture's teardown and not later with the members.
    void SetUp() override
    {
        TextToolsTest::SetUp();
        controller = std::make_unique<TextCheckController>();
        controller->onInit();
        atTearDown([this] { controller.reset(); });
    }
    void type(const QString &text) { controller->textController.setText(text); }
    void check() { runTask(controller->executeCheckText()); }
    // Counts all check requests of the test so far, not just those since the last step.
    int requests() const { return server->requestCount("POST", kTccPath); }

    std::unique_ptr<TextCheckController> controller;
};

} // namespace

TEST_F(TextCheckControllerTest, OnlyRerororLatinSpaceAndTheListedPunctuationPass)
{
    // Near misses matter most here. Three full stops pass but the single ellipsis character does
    // not, «» pass but curly quotes do not, and an ordinary blank passes but a no-break space does
    // not. Digits, the Ukrainian ї, a combining accent, an é and a lone surrogate are refused too,
    // while plain Latin letters pass.
    const std::vector<std::pair<QString, bool>> cases{
        { QStringLiteral("Я учусь, а ты?"), true },
        { QStringLiteral("Hello, мир! Ёлка и ёж."), true },
        { QStringLiteral("Он сказал: «Да» — и ушёл..."), true },
        { QStringLiteral("(тест) 'а' \"б\" - в – г;\r\n\tд"), true },
        { QStringLiteral("В 2024 году"), false },
        { QStringLiteral("Ну…"), false },
        { QStringLiteral("“Да”"), false },
        { QStringLiteral("Київ"), false },
        { QStringLiteral("заме́чание"), false },
        { QStringLiteral("да\u00A0нет"), false },
        { QStringLiteral("привет 😀"), false },
        { QStringLiteral("да") + QChar(0xDC00), false },
        { QStringLiteral("你好"), false },
        { QStringLiteral("café"), false },
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(TextCheckController::_isValidRerororText(text), valid) << text.toStdString();
}

TEST_F(TextCheckControllerTest, RefusedInputWarnsInOrderAndSendsNothing)
{
    // The order is empty, then characters, then length. The third text breaks both later rules and
    // gets the character warning; 1001 clean words get the limit. Blanks and newlines alone count
    // as empty.
    const std::vector<std::pair<QString, QString>> cases{
        { QStringLiteral("  \n\n  "), QStringLiteral("请输入要检查的俄语文本") },
        { QStringLiteral("В 2024 году"), kTccInvalid },
        { QStringLiteral("да 你好 ") + tccWords(1200), kTccInvalid },
        { tccWords(1001), kTccLimit },
        { QStringLiteral("😀").repeated(5000), kTccInvalid },
    };
    for (const auto &[text, warning] : cases) {
        SCOPED_TRACE(warning.toStdString());
        // Two neighbouring cases expect the same warning, so they have to be set apart for the
        // second toast to appear.
        nextCase();
        type(text);
        check();
        EXPECT_EQ(newToasts(), QStringList{ warning });
        EXPECT_FALSE(controller->isChecking());
    }
    EXPECT_EQ(requests(), 0);
}

TEST_F(TextCheckControllerTest, ThousandWordsAreSentTrimmedAndASpacedDashIsAWord)
{
    type(QStringLiteral("Да — нет"));
    // Words are split at white space, so the dash standing alone counts as the third.
    EXPECT_EQ(controller->wordCount(), 3);
    server->on("POST", kTccPath, Response::json(tccResult(91, 0, 0)));
    // Exactly 1000 words are still accepted. The surrounding newline and blanks neither add to the
    // count nor reach the server.
    type(QStringLiteral("\n ") + tccWords(1000) + QStringLiteral("  "));
    EXPECT_EQ(controller->wordCount(), 1000);
    check();
    ASSERT_EQ(requests(), 1);
    const Json sent = Json::parse(server->lastRequest().body.toStdString());
    EXPECT_EQ(toQString(sent["rerororText"].get<std::string>()), tccWords(1000));
}

TEST_F(TextCheckControllerTest, ASuccessfulCheckShowsItsResultUntilCleared)
{
    // 79.6 lies just under the 80 band, so the colour below has to be amber although the score
    // rounds to 80. The list lengths 2 and 1 give the 3 in the log line.
    server->on("POST", kTccPath, Response::json(tccResult(79.6, 2, 1)));
    type(QStringLiteral("Я учусь русский язык."));
    LogCapture log(TextCheckController::logTag);
    check();
    EXPECT_FALSE(controller->isChecking());
    EXPECT_TRUE(controller->showResult());
    ASSERT_TRUE(controller->checkResult());
    EXPECT_EQ(newToasts(), QStringList{ QStringLiteral("文本检查完成") });
    EXPECT_EQ(log.countContaining(QStringLiteral("检查完成，错误数量: 3")), 1);
    const QMap<QString, int> stats = controller->getErrorStatistics();
    EXPECT_EQ(stats.value(QStringLiteral("grammar")), 2);
    EXPECT_EQ(stats.value(QStringLiteral("spelling")), 1);
    EXPECT_EQ(controller->getScoreColor(), QColor::fromRgba(Palette::amber500));

    type(QStringLiteral("Другой текст"));
    EXPECT_TRUE(controller->showResult()) << "editing keeps the result";
    nextCase();
    controller->executeClearInput();
    EXPECT_FALSE(controller->showResult());
    EXPECT_FALSE(controller->checkResult());
    EXPECT_TRUE(controller->textController.text().isEmpty());
    EXPECT_EQ(controller->wordCount(), 0);
    EXPECT_EQ(newToasts(), QStringList{ QStringLiteral("已清空") });
    // QMap::value() returns 0 for a missing key, so this holds whether the cleared statistics are
    // empty or list zeros.
    EXPECT_EQ(controller->getErrorStatistics().value(QStringLiteral("grammar")), 0);
}

TEST_F(TextCheckControllerTest, FailuresShowOneToastAndHideTheResult)
{
    struct Case {
        const char *name;
        Response answer;
        QStringList toasts;
    };
    // A 2xx refusal is already toasted by the service, while a 400 or 500 is left to the
    // controller. Comparing the whole list makes sure that the two never both speak.
    const std::vector<Case> cases{
        { "refused", Response::json(R"({"success":false,"code":5003,"message":"文本无法识别"})"),
            { QStringLiteral("文本无法识别") } },
        { "success without data", Response::json(R"({"success":true,"code":2000,"message":"没有数据"})"),
            { QStringLiteral("没有数据") } },
        { "refused without a message", Response::json(R"({"success":false})"), { QStringLiteral("文本检查失败") } },
        // The service's own toast is the one message.
        { "empty answer", Response::json(QByteArray()), { QStringLiteral("文本检查失败: 响应数据为空") } },
        { "400 envelope", Response::json(400, R"({"success":false,"code":4001,"message":"文本过长"})"),
            { QStringLiteral("文本过长") } },
        { "500", Response::json(500, "{}"), { QStringLiteral("服务器繁忙，请稍后重试") } },
    };
    // Starts with a success, so that the first failure has a shown result to take away.
    server->on("POST", kTccPath, Response::json(tccResult(95, 0, 0)));
    type(QStringLiteral("Привет"));
    check();
    ASSERT_TRUE(controller->showResult());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        server->on("POST", kTccPath, c.answer);
        check();
        EXPECT_EQ(newToasts(), c.toasts);
        EXPECT_FALSE(controller->isChecking());
        EXPECT_FALSE(controller->showResult());
        EXPECT_FALSE(controller->checkResult());
    }
}

TEST_F(TextCheckControllerTest, ACheckOutlivingItsControllerShowsAndTouchesNothing)
{
    // The delay holds the answer back until after onClose(), so the check resumes on a closed
    // controller.
    server->on("POST", kTccPath, Response::json(tccResult(95, 0, 0)).withDelay(200));
    type(QStringLiteral("Привет"));
    auto running = controller->executeCheckText();
    ASSERT_TRUE(controller->isChecking());
    controller->onClose();
    runTask(std::move(running));
    EXPECT_TRUE(newToasts().isEmpty());
    EXPECT_FALSE(controller->showResult());
    EXPECT_FALSE(controller->checkResult());
    // The running flag stays set because the resumed check writes nothing after closing, not even
    // its own clean-up.
    EXPECT_TRUE(controller->isChecking()) << "left as it was";

    nextCase();
    controller = std::make_unique<TextCheckController>();
    controller->onInit();
    type(QStringLiteral("Привет"));
    auto orphan = controller->executeCheckText();
    controller->onClose();
    // This time the object itself is gone before the answer arrives, so the resumed check must not
    // reach for any of its members.
    controller.reset();
    runTask(std::move(orphan));
    EXPECT_TRUE(newToasts().isEmpty());
}

TEST_F(TextCheckControllerTest, TheScoreColourFollowsTheBands)
{
    EXPECT_EQ(controller->getScoreColor(), QColor::fromRgba(Palette::red500)) << "no result";
    // The lower bounds 90, 80, 70 and 60 belong to their bands. 89.9 and 59.99 fall into the lower
    // one, which shows that the score is not rounded first.
    const std::vector<std::pair<double, QRgb>> bands{ { 90, Palette::green500 }, { 89.9, Palette::lightGreen500 },
        { 80, Palette::lightGreen500 }, { 70, Palette::amber500 }, { 60, Palette::orange500 },
        { 59.99, Palette::red500 }, { 0, Palette::red500 } };
    for (const auto &[score, colour] : bands) {
        TextCheckData data;
        data.overallScore = score;
        // Sets the result directly, so no request is needed to reach a given score.
        controller->checkResult.set(data);
        EXPECT_EQ(controller->getScoreColor(), QColor::fromRgba(colour)) << score;
    }
}
