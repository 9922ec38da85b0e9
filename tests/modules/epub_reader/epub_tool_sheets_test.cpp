/*
 * Drives the EPUB reader's translation, grammar and read-aloud sheets and its follow-reading
 * dialog in a shown window, with fakes in place of the server, the speech player and the
 * evaluation engine. The fixture registers default answers first; a test then opens a book, calls
 * the reader controller and picks up the resulting sheet from the top of the modal layer. Some
 * tests replace an answer with a delayed one, so that a loading state lasts long enough to be
 * looked at. Sheets, requests and toasts arrive on later turns of the event loop, so a step waits
 * for its condition before the next one relies on it. Request counts add up within a test unless
 * they are cleared.
 */
#include "epub_ui_fixture.h"

#include "base/http_utils.h"
#include "design/design_tokens.h"
#include "framework/platform/fake_engine_channel.h"
#include "global/services/follow_reading_api.h"
#include "global/services/speech_eval_plugin.h"
#include "modules/epub_reader/widgets/epub_reader_tool_sheets.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/text_check/text_check_controller.h"
#include "modules/text_check/widgets/text_check_cards.h"
#include "modules/translate/services/translate_api_service.h"
#include "modules/translate/translate_controller.h"
#include "support/doubles/fake_speech.h"
#include "support/fake_server.h"
#include "widgets/learning/follow_reading_dialog.h"
#include "widgets/progress_spinner.h"
#include "widgets/toasts/app_snackbar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using testsupport::Response;
using testsupport::runTask;
using Json = nlohmann::ordered_json;

namespace {

const QString kTranslatePath = QStringLiteral("/api/ai/translate");
const QString kCheckPath = QStringLiteral("/api/text-check/check");

// Wraps a payload in the success shape the API clients expect: a payload of {"a":1} becomes
// {"success":true,"code":2000,"message":"ok","data":{"a":1}}.
QByteArray envelope(const Json &data)
{
    return QByteArray::fromStdString(
        Json::object({ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", data } }).dump());
}

// The answer names ru and zh whatever the request asked for. A test that expects another language
// therefore proves that it came from the text or the picker, not from this answer.
QByteArray translation(const QString &text)
{
    return envelope(Json::object({ { "translatedText", text.toStdString() }, { "fromCache", false },
        { "sourceLanguage", "ru" }, { "targetLanguage", "zh" } }));
}

// Only the overall score varies. The rest is fixed at one grammar error, no spelling errors and
// one suggestion, so the result has both filled and empty parts to show.
QByteArray grade(double overall)
{
    // Json::array is spelled out because a bare brace list can be taken for an object or for a
    // copy of its single element.
    Json g = Json::array({ Json::object({ { "errorText", "мир" }, { "correction", "мира" }, { "description", "Падеж" },
        { "errorType", "grammar" } }) });
    return envelope(Json::object({ { "overallScore", overall }, { "grammarScore", 80 }, { "spellingScore", 95 },
        { "grammarErrors", g }, { "spellingErrors", Json::array() }, { "overallComment", "Хорошо" },
        { "correctedText", "Привет, мира" }, { "suggestions", Json::array({ "Читайте больше" }) } }));
}

// Adds canned answers, a fake speech player and a fake engine channel to the reader fixture. The
// engine is set up before the reader exists, whereas the speech player can only be handed over
// once open() has created the reader's controller.
class EpubToolSheetsTest : public EpubUiFixture {
protected:
    void SetUp() override
    {
        // Must come first: it prepares the data root, the manual clock and the services on which
        // the fake server and the engine are then placed.
        EpubUiFixture::SetUp();
        useFakeServer();
        server->on("POST", kCheckPath, Response::json(200, grade(86)));
        server->on("POST", kTranslatePath, Response::json(200, translation(QStringLiteral("你好，世界"))));
        server->on("POST", FollowReadingApi::savePath, Response::json(200, R"({"success":true,"code":2000})"));
        engine = std::make_shared<fw::FakeEngineChannel>();
        // Dropping the old instance first means the channel goes to a new plugin that holds no
        // state from an earlier test.
        SpeechEvalPlugin::resetInstance();
        SpeechEvalPlugin::instance().setChannel(engine);
        atTearDown([] { SpeechEvalPlugin::resetInstance(); });
        // The container is shared by the whole process, so API services left in it would still be
        // there for the next test.
        atTearDown([] {
            fw::Container &c = fw::Container::instance();
            c.remove<TranslateApiService>({}, true);
            c.remove<TextCheckApiService>({}, true);
        });
    }

    // Shows a book of one chapter with six paragraphs. The size counts only while there is no
    // window, because openReader() reuses an existing one; a test that wants another size must
    // reset the window first.
    void open(QSize size = QSize(700, 900))
    {
        openReader(storedBook(1, 6), size);
        // The controller is registered by the reader's route, so this cannot move above
        // openReader(). It must also come before a test starts reading aloud.
        reader()->setSpeechPlayback(speech);
    }

    // Gives null when nothing is open or when another kind of sheet lies on top. Waiting for a
    // non-null result thus also waits until a picker above the sheet has gone.
    template <class Sheet> Sheet *top() const { return qobject_cast<Sheet *>(window->modalLayer()->topContent()); }

    FollowReadingDialog *dialog() const { return top<FollowReadingDialog>(); }

    // GoogleTest builds a new fixture object for each test, so every test gets its own player.
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    // Shared with the plugin, so that a test can set the score to come and read back the settings
    // a recording was started with.
    std::shared_ptr<fw::FakeEngineChannel> engine;
};

// Opens the sheet twice with the same text. The server's count adds up, so 1 and then 2 requests
// mean one check per opening, neither repeated by a resize nor answered from the first result.
TEST_F(EpubToolSheetsTest, TheGrammarSheetChecksOncePerOpeningAndDropsItsControllerWhenClosed)
{
    open();
    for (int opening = 1; opening <= 2; ++opening) {
        reader()->openTextCheckDrawer(QStringLiteral("Привет, мир"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return top<EpubReaderTextCheckBottomSheet>() != nullptr; }));
        EpubReaderTextCheckBottomSheet *sheet = top<EpubReaderTextCheckBottomSheet>();
        EXPECT_TRUE(fw::Container::instance().isRegistered<TextCheckController>(QStringLiteral("epub_reader")));
        EXPECT_FALSE(fw::Container::instance().isRegistered<TextCheckController>()) << "no untagged registration";
        ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->cards()->hasResult(); }));
        // The window changes size several times: still one request for this opening.
        for (int w : { 760, 820, 700 }) {
            window->resize(w, 900);
            // Lets the layout react to this width before the next one; otherwise several resizes
            // could collapse into one.
            testsupport::spinEvents(5);
        }
        // Gives a surplus request time to reach the server, since a count taken at once could miss
        // it.
        testsupport::spinEvents(20);
        EXPECT_EQ(server->requestCount("POST", kCheckPath), opening);
        EXPECT_GE(sheet->cards()->cards().size(), 5);
        sheet->closeButton()->click();
        // Closing completes on the event loop, and the tagged controller has to be gone before the
        // next pass opens a new sheet.
        testsupport::spinEvents(10);
        EXPECT_FALSE(fw::Container::instance().isRegistered<TextCheckController>(QStringLiteral("epub_reader")));
    }
    const Json body = Json::parse(server->requests("POST", kCheckPath).last().body.toStdString());
    EXPECT_EQ(body.dump().find("Привет, мир") != std::string::npos, true);
}

// Follows one translate sheet from its waiting state to its result, then checks the frame, the
// copy action and the language picker that opens from it.
TEST_F(EpubToolSheetsTest, TheSheetsFrameTheRingWhileTranslatingAndTheCopySnackbar)
{
    open();
    // Held back, so the sheet shows its translating state meanwhile.
    server->on("POST", kTranslatePath, Response::json(200, translation(QStringLiteral("你好"))).withDelay(400));
    reader()->openTranslateDrawer(QStringLiteral("Привет"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return top<EpubReaderTranslateBottomSheet>() != nullptr; }));
    EpubReaderTranslateBottomSheet *sheet = top<EpubReaderTranslateBottomSheet>();
    // No button is pressed here: opening the sheet with a text starts the translation by itself.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->controller()->isTranslating(); }));
    // The controller's state changes before the widgets do, so the sheet gets a few turns to
    // rebuild.
    testsupport::spinEvents(5);
    EXPECT_TRUE(sheet->translateRing()->isVisible()) << "a ring, not a label, while translating";
    EXPECT_TRUE(sheet->translateRing()->isSpinning());
    EXPECT_EQ(sheet->translateRing()->size(), QSize(20, 20));
    EXPECT_TRUE(sheet->translateButton()->text().isEmpty());
    EXPECT_FALSE(sheet->translateButton()->isEnabled());
    const QRect ring = sheet->translateRing()->geometry();
    // The tolerance covers integer rounding. QRect::center() of a 20 px ring starting at 40 is (40
    // + 59) / 2 = 49, while half of a 100 px button is 50.
    EXPECT_NEAR(ring.center().x(), sheet->translateButton()->width() / 2, 2) << "centred in the button";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->resultText().isEmpty(); }));
    EXPECT_FALSE(sheet->translateRing()->isVisible());
    EXPECT_EQ(sheet->translateButton()->text(), QStringLiteral("翻译"));
    EXPECT_TRUE(sheet->translateButton()->isEnabled());

    // The frame: top corners of 16 and a 40 × 4 drag bar 16 below the top edge.
    EXPECT_EQ(sheet->look().cornerRadius, 16);
    EXPECT_TRUE(sheet->look().topBorder);
    ASSERT_NE(sheet->dragBar(), nullptr);
    EXPECT_EQ(sheet->dragBar()->size(), QSize(40, 4));
    EXPECT_EQ(sheet->dragBar()->geometry().top(), 16);
    const QImage shot(screenshot(QStringLiteral("epub_reader"), QStringLiteral("translate_sheet_frame")));
    // Reading pixels from an image that failed to load would make the corner check meaningless.
    ASSERT_FALSE(shot.isNull());
    // The corner is round: just inside the top-left corner lies the barrier, not the sheet.
    const QPoint corner = sheet->mapTo(window.get(), QPoint(2, 2));
    // With a radius of 16 the arc's centre is at (16, 16). The point (2, 2) lies about 19.8 away
    // from it and so outside the sheet, while (20, 20) is past the rounded part. Both are mapped
    // to the window because the picture shows the whole window.
    const QPoint inside = sheet->mapTo(window.get(), QPoint(20, 20));
    EXPECT_NE(shot.pixel(corner), shot.pixel(inside));

    // "复制结果": the clipboard and a 1 s snackbar, no toast.
    const QStringList toastsBefore = toastMessages();
    ASSERT_TRUE(sheet->pressResultAction(QStringLiteral("复制结果")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("你好"));
    testsupport::spinEvents(5);
    AppSnackbar *bar = nullptr;
    // Searches the window's whole widget tree by message, so a snackbar with another text does not
    // count.
    for (AppSnackbar *b : window->findChildren<AppSnackbar *>())
        if (b->options().message == QStringLiteral("翻译结果已复制"))
            bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->options().durationMs, 1000);
    EXPECT_EQ(bar->options().colour, DesignTokens::primary());
    // Comparing the number of toasts catches an extra one whatever its wording.
    EXPECT_EQ(toastMessages().size(), toastsBefore.size());

    // The picker: the same frame without the border.
    sheet->targetLanguageButton()->click();
    // The cast accepts any EpubSheetFrame, so the object name is what tells that the picker is on
    // top.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto *picker = qobject_cast<EpubSheetFrame *>(window->modalLayer()->topContent());
        return picker && picker->objectName() == QStringLiteral("EpubLanguagePicker");
    }));
    auto *picker = qobject_cast<EpubSheetFrame *>(window->modalLayer()->topContent());
    EXPECT_EQ(picker->look().cornerRadius, 16);
    EXPECT_FALSE(picker->look().topBorder);
    EXPECT_EQ(picker->dragBar()->size(), QSize(40, 4));
    window->modalLayer()->dismissAll();
}

// Takes one sheet through a change of target language, then opens a second one. The translate
// requests add up over both: 1 for the first opening, 2 after the picker and 3 after the second
// sheet.
TEST_F(EpubToolSheetsTest, ASecondTranslateSheetShowsNoOldResult)
{
    open();
    reader()->openTranslateDrawer(QStringLiteral("Привет, мир"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return top<EpubReaderTranslateBottomSheet>() != nullptr; }));
    EpubReaderTranslateBottomSheet *sheet = top<EpubReaderTranslateBottomSheet>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->resultText().isEmpty(); }));
    EXPECT_EQ(sheet->resultText(), QStringLiteral("你好，世界"));
    EXPECT_EQ(sheet->controller()->sourceLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(sheet->controller()->targetLanguage(), QStringLiteral("zh"));
    // With Chinese as the target the result offers playback as well as copying; the Ukrainian
    // result further down has no playback.
    EXPECT_EQ(sheet->resultActions(), QStringList({ QStringLiteral("播放发音"), QStringLiteral("复制结果") }));
    EXPECT_EQ(sheet->sourceLanguageName(), QStringLiteral("俄语"));
    EXPECT_EQ(sheet->targetLanguageName(), QStringLiteral("中文"));

    // A new target language from the picker translates again; Ukrainian offers only the copy.
    sheet->targetLanguageButton()->click();
    QPushButton *ukrainian = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Matches the end of the label, so text in front of the language name does no harm. Hidden
        // buttons are skipped because the user could not press them.
        for (QPushButton *b : window->modalLayer()->findChildren<QPushButton *>())
            if (b->text().endsWith(QStringLiteral("乌克兰语")) && b->isVisible())
                ukrainian = b;
        return ukrainian != nullptr;
    }));
    ukrainian->click();
    // This only shows that the request has arrived. The answer is awaited separately below, before
    // the actions are compared.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kTranslatePath) == 2; }));
    // Comparing pointers shows that the picker has closed and that the same sheet is back, not a
    // new one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return top<EpubReaderTranslateBottomSheet>() == sheet; }));
    // The canned answer still says zh, so this name can only come from the choice in the picker.
    EXPECT_EQ(sheet->targetLanguageName(), QStringLiteral("乌克兰语"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->controller()->isTranslating(); }));
    testsupport::spinEvents(5);
    EXPECT_EQ(sheet->resultActions(), QStringList({ QStringLiteral("复制结果") }));
    window->modalLayer()->dismissAll(); // a tap outside, not the close button
    testsupport::spinEvents(10);
    // Dismissing from outside must drop the controller just as the close button does, or the next
    // sheet could find the old result in it.
    EXPECT_FALSE(fw::Container::instance().isRegistered<TranslateController>(QStringLiteral("epub_reader")));

    // The second sheet's answer is held back: what shows meanwhile is no old result.
    server->on("POST", kTranslatePath, Response::json(200, translation(QStringLiteral("第二"))).withDelay(300));
    reader()->openTranslateDrawer(QStringLiteral("你好"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return top<EpubReaderTranslateBottomSheet>() != nullptr; }));
    // The pointer must be fetched again, as the old one belongs to the dismissed sheet.
    sheet = top<EpubReaderTranslateBottomSheet>();
    testsupport::spinEvents(5);
    EXPECT_TRUE(sheet->resultText().isEmpty());
    // Read while the answer is still held back, and that answer will say ru, so zh was derived
    // from the Chinese text itself.
    EXPECT_EQ(sheet->controller()->sourceLanguage(), QStringLiteral("zh"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->resultText().isEmpty(); }));
    EXPECT_EQ(sheet->resultText(), QStringLiteral("第二"));
    EXPECT_EQ(server->requestCount("POST", kTranslatePath), 3);
    window->modalLayer()->dismissAll();
}

// Sets a client limit of 400 ms against an answer delayed by 5000 ms, so the check ends by timeout
// and not by a reply.
TEST_F(EpubToolSheetsTest, AServerThatNeverAnswersEndsInTheToolboxErrorAndTheSheetStillCloses)
{
    open();
    HttpUtils::instance().setTimeoutMs(400);
    // The limit sits in a shared instance and would otherwise shorten the requests of later tests.
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    server->on("POST", kCheckPath, Response::json(200, grade(86)).withDelay(5000));
    reader()->openTextCheckDrawer(QStringLiteral("Привет, мир"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return top<EpubReaderTextCheckBottomSheet>() != nullptr; }));
    EpubReaderTextCheckBottomSheet *sheet = top<EpubReaderTextCheckBottomSheet>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->loadingShown(); }));
    // Taken before the timeout, so the growth seen below belongs to the failure.
    const QStringList before = toastMessages();
    // The client's limit runs on the app clock.
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return sheet->controller() && !sheet->controller()->isChecking(); }, 4000, 20));
    EXPECT_GT(toastMessages().size(), before.size()) << "the toolbox reported the failure";
    EXPECT_FALSE(sheet->cards()->hasResult());
    EXPECT_EQ(server->requestCount("POST", kCheckPath), 1) << "no request loop";
    sheet->closeButton()->click();
    testsupport::spinEvents(10);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
}

// Checks that the sheet and the speech are tied together: starting to read opens the sheet, and
// closing the sheet stops the reading.
TEST_F(EpubToolSheetsTest, TheReadAloudSheetFollowsTheSpeechAndStopsItWhenClosed)
{
    open();
    // A long item keeps the speech going, so that it ends through the close button and not by
    // itself.
    speech->itemMs = 10000;
    // Not awaited, because the task lasts as long as the reading and the test needs to act in the
    // meantime.
    fw::fireAndForget(reader()->speakSelectedText(QStringLiteral("Привет, мир")), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return reader()->isSpeaking(); }));
    testsupport::spinEvents(5);
    auto *sheet = top<EpubReaderTtsBottomSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(reader()->ttsSheetOpen);
    ASSERT_TRUE(sheet->highlightedRange());
    // The whole text is marked: 6 letters, a comma, a space and 3 letters make 11, with the end
    // exclusive.
    EXPECT_EQ(*sheet->highlightedRange(), std::make_pair(0, 11));
    EXPECT_TRUE(sheet->actionButton()->text().contains(QStringLiteral("停止朗读")));
    // A second read-aloud opens no second sheet.
    fw::fireAndForget(reader()->speakSelectedText(QStringLiteral("Привет")), QStringLiteral("test"));
    testsupport::spinEvents(10);
    EXPECT_EQ(window->modalLayer()->openCount(), 1);
    // Counted only now, because replacing the first reading by the second may have involved a stop
    // of its own.
    const int stops = speech->stopCalls;
    sheet = top<EpubReaderTtsBottomSheet>();
    sheet->closeButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !reader()->isSpeaking(); }));
    EXPECT_EQ(speech->stopCalls, stops + 1) << "one stop";
    EXPECT_TRUE(testsupport::waitUntil([&] { return !reader()->ttsSheetOpen; }));
    EXPECT_FALSE(window->modalLayer()->hasOpen());
}

// Runs four engine answers through the same recording. A score is saved only when the answer has
// an overall value; an answer that cannot be read gives an error result, and one that merely lacks
// the overall value gives a result without error or save.
TEST_F(EpubToolSheetsTest, FollowReadingSavesTheEngineScoreUnderTheReader)
{
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return reader()->isEngineReady(); }));
    const struct {
        const char *name;
        QString score;
        int saves;
        bool failed;
    } cases[] = {
        { "a full score",
            QStringLiteral(
                R"({"result":{"overall":87.6,"pronunciation":90,"fluency":80,"completeness":100,"prosody":70}})"),
            1, false },
        { "no result object", QStringLiteral(R"({"overall":87})"), 0, true },
        { "not JSON", QStringLiteral("<<<"), 0, true },
        { "no overall: shown, not saved", QStringLiteral(R"({"result":{"pronunciation":90}})"), 0, false },
    };
    for (const auto &c : cases) {
        // Makes the number of saves below count for this case alone.
        server->clearRequests();
        engine->scoreAfterStop = c.score;
        // The blanks around the text are deliberate: the saved wordText below must come without
        // them. The task is left running while the dialog is open.
        fw::fireAndForget(reader()->openFollowReadingDialog(QStringLiteral(" Привет, мир ")), QStringLiteral("test"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return dialog() != nullptr; })) << c.name;
        runTask(reader()->startFollowReadingRecording());
        EXPECT_TRUE(reader()->isRecording()) << c.name;
        EXPECT_TRUE(engine->startSettings().last().contains(QStringLiteral("sent.eval.ru")));
        runTask(reader()->stopFollowReadingRecording());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !reader()->isEvaluating(); })) << c.name;
        // A saved score's toast comes after the save has been answered.
        if (c.saves > 0)
            EXPECT_TRUE(testsupport::waitUntil([&] {
                // 87.6 is shown as 87, so the score is cut and not rounded to 88.
                return toastMessages().contains(QStringLiteral("评测完成，得分: 87"));
            })) << c.name;
        // For the cases without a save, this leaves time for an unwanted one to arrive before the
        // count.
        testsupport::spinEvents(30);
        ASSERT_TRUE(reader()->followReadingResult()) << c.name;
        EXPECT_EQ(reader()->followReadingResult()->hasError, c.failed) << c.name;
        // Only the start of the message is compared, since what follows depends on the parse
        // failure.
        if (c.failed)
            EXPECT_TRUE(reader()->followReadingResult()->errorMessage.value_or(QString()).startsWith(
                QStringLiteral("解析结果失败: ")))
                << c.name;
        const QList<testsupport::Request> saves = server->requests("POST", FollowReadingApi::savePath);
        EXPECT_EQ(saves.size(), c.saves) << c.name;
        // Guards the index: the count above is an EXPECT, so the test goes on even when no request
        // came.
        if (!saves.isEmpty()) {
            const Json body = Json::parse(saves[0].body.toStdString());
            EXPECT_EQ(body.value("learningMode", ""), "epub_reader");
            EXPECT_EQ(body.value("wordText", ""), "Привет, мир");
        }
        window->modalLayer()->dismissAll();
        // The next case opens its dialog on the same reader, so the text and result of this one
        // have to be cleared first.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !reader()->followReadingText; })) << c.name;
        EXPECT_FALSE(reader()->followReadingResult()) << "closing clears the result";
    }
}

TEST_F(EpubToolSheetsTest, WithoutAnEngineRecordingSaysSo)
{
    // Discards the plugin that SetUp gave the fake channel. It has to happen before open(), as the
    // reader gets its engine ready after opening.
    SpeechEvalPlugin::resetInstance();
    open();
    // Gives the engine a chance to become ready, so that the check below does not pass merely by
    // being early.
    testsupport::spinEvents(20);
    ASSERT_FALSE(reader()->isEngineReady());
    runTask(reader()->startFollowReadingRecording());
    EXPECT_FALSE(reader()->isRecording());
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("SDK未初始化，请稍后再试")); }));
}

// Feeds the tools blanks, emoji and an overlong text, and checks that each refusal happens in the
// app before a request is sent.
TEST_F(EpubToolSheetsTest, BadSelectionsGetTheirMessagesAndSendNoLoop)
{
    open();
    // Only blanks: a warning each, no sheet, no request.
    const struct {
        std::function<void(const QString &)> action;
        QString warning;
    } blanks[] = {
        { [this](const QString &t) { reader()->openTranslateDrawer(t); }, QStringLiteral("请先选择要翻译的文本") },
        { [this](const QString &t) { reader()->openTextCheckDrawer(t); }, QStringLiteral("请先选择要检查的文本") },
        { [this](const QString &t) { runTask(reader()->openFollowReadingDialog(t)); },
            QStringLiteral("请先选择要跟读的文本") },
    };
    for (const auto &b : blanks) {
        // Mixes an ideographic space with ASCII blanks; Qt counts U+3000 as white space too, so
        // trimming leaves nothing.
        b.action(QStringLiteral(" \u3000\n\t"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(b.warning); }))
            << b.warning.toStdString();
        EXPECT_FALSE(window->modalLayer()->hasOpen());
    }
    // Counts requests to every path, so it covers all three actions at once.
    EXPECT_EQ(server->requestCount(), 0);

    // Emoji only: the grammar check refuses it locally; the translation goes out once.
    reader()->openTextCheckDrawer(QStringLiteral("😀👍"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return top<EpubReaderTextCheckBottomSheet>() != nullptr; }));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return toastMessages().contains(QStringLiteral("只能输入俄语文本和标点符号，不支持其他语言或表情符号"));
    }));
    EXPECT_EQ(server->requestCount("POST", kCheckPath), 0);
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(5);

    // 10,000 characters: past the word limit, no request; read aloud for at most 60 s.
    const QString huge = QStringLiteral("слово ").repeated(1700).left(10000);
    // The word has 6 characters with its blank, so 1700 copies make 10200, cut to 10000. That
    // leaves 1666 whole words and the piece "слов", well over the limit of 1000.
    reader()->openTextCheckDrawer(huge);
    ASSERT_TRUE(testsupport::waitUntil([&] { return top<EpubReaderTextCheckBottomSheet>() != nullptr; }));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return toastMessages().contains(QStringLiteral("输入文本超出字数限制（最多 1000 个单词）")); }));
    testsupport::spinEvents(20);
    EXPECT_EQ(server->requestCount("POST", kCheckPath), 0);
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(5);
    // Twice the 60 s limit, so the reading can only end because the reader stops waiting.
    speech->itemMs = 120000;
    fw::fireAndForget(reader()->speakSelectedText(huge), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return reader()->isSpeaking(); }));
    // The cut text ends inside a word, so trimming removes nothing and all 10000 characters must
    // reach the player.
    EXPECT_EQ(speech->spoken.last().text.size(), huge.trimmed().size());
    // One second short of the limit: the reader must still be speaking here and stop soon after.
    clock->clock.advance(59000);
    testsupport::spinEvents(10);
    EXPECT_TRUE(reader()->isSpeaking());
    EXPECT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !reader()->isSpeaking(); }, 5000, 100))
        << "the wait ends at 60 s";
    window->modalLayer()->dismissAll();
}

// Takes three pictures for each of two themes and two widths, twelve in all. The suffix, such as
// 700_light, keeps them from overwriting each other.
TEST_F(EpubToolSheetsTest, ScreenshotsOfTheThreeToolSheets)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        for (int width : { 700, 1400 }) {
            const QString suffix = QStringLiteral("%1_%2").arg(width).arg(dark ? "dark" : "light");
            open(QSize(width, 900));
            reader()->openTranslateDrawer(QStringLiteral("Привет, мир"));
            // Waits for the result as well as the sheet, or the picture could show the loading
            // state.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                auto *s = top<EpubReaderTranslateBottomSheet>();
                return s && !s->resultText().isEmpty();
            }));
            screenshot(QStringLiteral("epub_reader"), QStringLiteral("translate_sheet_") + suffix);
            window->modalLayer()->dismissAll();
            testsupport::spinEvents(5);

            reader()->openTextCheckDrawer(QStringLiteral("Привет, мир"));
            ASSERT_TRUE(testsupport::waitUntil([&] {
                auto *s = top<EpubReaderTextCheckBottomSheet>();
                return s && s->cards()->hasResult();
            }));
            screenshot(QStringLiteral("epub_reader"), QStringLiteral("grammar_sheet_") + suffix);
            window->modalLayer()->dismissAll();
            testsupport::spinEvents(5);

            speech->itemMs = 60000;
            fw::fireAndForget(
                reader()->speakSelectedText(QStringLiteral("Привет, мир! Как дела?")), QStringLiteral("shot"));
            ASSERT_TRUE(
                testsupport::waitUntil([&] { return top<EpubReaderTtsBottomSheet>() && reader()->isSpeaking(); }));
            // Sets the highlight by hand, so that the picture does not depend on how far the
            // speech has got. 0 to 11 marks "Привет, мир" and leaves the rest of the text
            // unmarked.
            reader()->ttsHighlightStart.set(0);
            reader()->ttsHighlightEnd.set(11);
            testsupport::spinEvents(5);
            screenshot(QStringLiteral("epub_reader"), QStringLiteral("tts_sheet_") + suffix);
            EXPECT_EQ(*top<EpubReaderTtsBottomSheet>()->highlightedRange(), std::make_pair(0, 11));
            window->modalLayer()->dismissAll();
            testsupport::spinEvents(5);
            // Leaves the reader's route before the window goes. Without the reset that follows,
            // openReader() would keep the old window and ignore the next width.
            replaceAll(QStringLiteral("/blank"));
            window.reset();
            testsupport::spinEvents(0);
        }
    }
}

} // namespace
