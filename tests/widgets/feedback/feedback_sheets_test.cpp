// The word and wordbook feedback sheets: the reports they build, what they send, and the
// submit button's guard against a second request.
#include "support/app_harness.h"

#include "base/api/feedback_api_service.h"
#include "base/http_utils.h"
#include "config/api.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"
#include "global/secure_token_store.h"
#include "global/user_manager.h"
#include "support/fake_server.h"
#include "widgets/feedback/feedback_choice_chip.h"
#include "widgets/feedback/feedback_submit_button.h"
#include "widgets/feedback/feedback_text_area.h"
#include "widgets/feedback/word_feedback_bottom_sheet.h"
#include "widgets/feedback/wordbook_feedback_bottom_sheet.h"
#include "widgets/toasts/toast_bar.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using testsupport::FakeServer;
using testsupport::Response;

namespace {

// An answer that counts as success: success is true and the code is 2000. SuccessRuleOfTheAnswer
// tries the variations.
const QByteArray kOk = R"({"success":true,"code":2000,"message":"ok","data":{"objectId":"f1"}})";

// Reads the last request only, so a test that must rule out extra requests also checks the count.
Json sentBody(const FakeServer &server)
{
    return Json::parse(server.lastRequest().body.toStdString());
}

} // namespace

// Each test starts with fresh singletons, a known user, a fake server and a bare window for the
// sheets to open in. What SetUp resets is reset again at teardown, so neither an earlier nor a
// later test shares its state.
class FeedbackSheetTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        // The container and the user manager outlive a single test, so they are emptied before
        // anything here fills them.
        fw::Container::instance().reset();
        UserManager::resetInstance();
        startPrefs();
        atTearDown([] {
            fw::Container::instance().reset();
            UserManager::resetInstance();
        });
        // The user has a nickname on purpose: the report's username is still expected to be null,
        // which would prove little with a user who had no name.
        UserManager::instance().userInfo.set(UserInfoBean{ .userId = QStringLiteral("u1"),
            .nickname = QStringLiteral("anna"),
            .inviteCode = QStringLiteral("ZV2024") });
        SecureTokenStore::resetInstance();
        // An environment variable belongs to the whole process, so it is removed together with the
        // store. Left set, it would reach the tests that run afterwards.
        atTearDown([] {
            SecureTokenStore::resetInstance();
            qunsetenv("ZORVIK_TOKEN_STORE");
        });
        useOfflineProbe();
        useFakeServer();
        showBareWindow(QSize(1280, 720));
    }

    // Takes the modal layer's top content after one turn of the event loop. The result is null
    // when another kind of sheet, or none, is on top, so callers assert it before use.
    template <class Sheet>
    Sheet *openSheet()
    {
        testsupport::spinEvents(0);
        return qobject_cast<Sheet *>(window->modalLayer()->topContent());
    }

    // WordSheetSendsTheReportOnceAndCloses builds its expected report from these same values, so a
    // change here has to be made there too.
    WordFeedbackBottomSheet *openWordSheet()
    {
        WordFeedbackBottomSheet::show(QStringLiteral("книга"), QVariant(42), QStringLiteral("书"),
                                      QStringLiteral("kníga"), {{QStringLiteral("学习模式"), QStringLiteral("复习")}});
        return openSheet<WordFeedbackBottomSheet>();
    }

    void shot(const QString &name) { screenshot(QStringLiteral("feedback"), name, nullptr, 50); }
};

// Compares whole strings, so the headings, the blank lines and the final newline are all part of
// the contract.
TEST_F(FeedbackSheetTest, WordReportGoldenTexts)
{
    // The entries are a sequence and not a map: the report must list them in this order. Values
    // may be strings or numbers, and the 3 is printed as plain text.
    const WordFeedbackBottomSheet::AdditionalInfo context = {{QStringLiteral("学习模式"), QStringLiteral("新学")},
                                                             {QStringLiteral("学习阶段"), 3},
                                                             {QStringLiteral("词书"), QStringLiteral("旅游俄语")}};
    // The description comes with spaces around it and a newline at its end, and has to appear
    // trimmed. The identifier is a string here and a number in openWordSheet(), since it travels
    // as a QVariant.
    EXPECT_EQ(WordFeedbackBottomSheet::buildReport(QStringLiteral("книга"), QVariant(QStringLiteral("w-17")),
                                                   QStringLiteral("书"), QStringLiteral("kníga"),
                                                   QStringLiteral("读音错误"), QStringLiteral("  重音应在第二个音节 \n"),
                                                   context),
              QStringLiteral("【单词数据错误反馈】\n"
                             "单词：книга\n"
                             "单词ID：w-17\n"
                             "翻译：书\n"
                             "读音：kníga\n"
                             "\n"
                             "【错误类型】\n"
                             "读音错误\n"
                             "\n"
                             "【详细说明】\n"
                             "重音应在第二个音节\n"
                             "\n"
                             "【附加信息】\n"
                             "学习模式: 新学\n"
                             "学习阶段: 3\n"
                             "词书: 旅游俄语\n"));
    // Without identifier, translation, pronunciation and context.
    EXPECT_EQ(WordFeedbackBottomSheet::buildReport(QStringLiteral("дом"), std::nullopt, std::nullopt, std::nullopt,
                                                   QStringLiteral("其他错误"), QStringLiteral("说明"), {}),
              QStringLiteral("【单词数据错误反馈】\n单词：дом\n\n【错误类型】\n其他错误\n\n【详细说明】\n说明\n"));
    // The wordbook report has a single section, and its text is trimmed in the same way.
    EXPECT_EQ(WordbookFeedbackBottomSheet::buildReport(QStringLiteral("  商务俄语词汇\n")),
              QStringLiteral("【词书建议反馈】\n\n【建议内容】\n商务俄语词汇\n"));
}

// The two conditions are enforced in different places: the button follows the error type alone,
// while submit() itself checks the description.
TEST_F(FeedbackSheetTest, WordSheetSubmitNeedsATypeAndADescription)
{
    WordFeedbackBottomSheet *sheet = openWordSheet();
    ASSERT_TRUE(sheet);
    shot(QStringLiteral("word_sheet"));
    FeedbackSubmitButton *submit = sheet->submitButton();
    EXPECT_FALSE(submit->isEnabled());
    ASSERT_EQ(sheet->chips().size(), 7);
    // The button becomes enabled although the description is still empty, so an enabled button
    // does not mean that the form is complete.
    sheet->chips()[1]->click();
    EXPECT_EQ(sheet->selectedErrorType(), QStringLiteral("读音错误"));
    EXPECT_TRUE(submit->isEnabled());
    sheet->chips()[3]->click(); // another chip replaces the choice
    EXPECT_EQ(sheet->selectedErrorType(), QStringLiteral("例句错误"));
    EXPECT_FALSE(sheet->chips()[1]->isChecked());
    sheet->chips()[3]->click(); // deselecting clears it
    // The selected type is an optional: clicking the chosen chip again leaves it without a value
    // and disables the button.
    EXPECT_FALSE(sheet->selectedErrorType());
    EXPECT_FALSE(submit->isEnabled());

    // A description of spaces and a newline counts as empty. submit() is called directly, so this
    // tests its own check and not the state of the button.
    sheet->selectErrorType(QStringLiteral("翻译错误"));
    sheet->descriptionField()->setText(QStringLiteral("   \n  "));
    runTask(sheet->submit());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("请填写详细说明")));
    // The check has to come before the network call: the toast is shown and nothing reaches the
    // server.
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(FeedbackSheetTest, WordSheetSendsTheReportOnceAndCloses)
{
    // The delay holds the first request open, so the busy state can be seen and the repeated
    // attempts below fall within it.
    server->on("POST", FeedbackApiService::path, Response::json(kOk).withDelay(300));
    WordFeedbackBottomSheet *sheet = openWordSheet();
    ASSERT_TRUE(sheet);
    // Turns null when the sheet is destroyed, which is how the test learns that it has closed. The
    // raw sheet pointer must not be used after that.
    QPointer<WordFeedbackBottomSheet> alive(sheet);
    sheet->selectErrorType(QStringLiteral("翻译错误"));
    sheet->descriptionField()->setText(QStringLiteral("应译为“书本”"));

    sheet->submitButton()->click();
    // Checked straight after the click with no event loop turn between: the guard must be up
    // before submit() first suspends, or a quick second click would get through.
    EXPECT_TRUE(sheet->isSubmitting());
    EXPECT_FALSE(sheet->submitButton()->isEnabled());
    EXPECT_TRUE(sheet->submitButton()->isBusy());
    shot(QStringLiteral("word_sheet_submitting"));
    sheet->submitButton()->click();              // disabled: ignored
    fw::fireAndForget(sheet->submit(), "test"); // and the guard behind it
    ASSERT_TRUE(testsupport::waitUntil([&] { return !alive; }));
    // Leaves time after the close for a stray second request to arrive, so that the count of one
    // means something.
    testsupport::spinEvents(400);
    EXPECT_EQ(server->requestCount("POST", FeedbackApiService::path), 1);

    const Json body = sentBody(*server);
    // Pins the number of fields, so one added to or dropped from the request fails here even if it
    // is not among those checked below.
    EXPECT_EQ(body.size(), 6u);
    EXPECT_EQ(body["category"], "word_error");
    EXPECT_TRUE(body["contactInfo"].is_null());
    EXPECT_TRUE(body["username"].is_null());
    // Compared with a fresh buildReport() call on the same input, so this covers what the sheet
    // passes on. The wording itself is pinned by WordReportGoldenTexts.
    EXPECT_EQ(toQString(body["content"].get<std::string>()),
              WordFeedbackBottomSheet::buildReport(QStringLiteral("книга"), QVariant(42), QStringLiteral("书"),
                                                   QStringLiteral("kníga"), QStringLiteral("翻译错误"),
                                                   QStringLiteral("应译为“书本”"),
                                                   {{QStringLiteral("学习模式"), QStringLiteral("复习")}}));
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("感谢您的反馈，我们会尽快处理")));
    EXPECT_TRUE(fw::Container::instance().isRegistered<FeedbackApiService>());
}

TEST_F(FeedbackSheetTest, SuccessRuleOfTheAnswer)
{
    struct Case {
        const char *name;
        Response response;
        bool succeeds;
    };
    // In these cases success takes an HTTP success status, a JSON object, success set to true and
    // a code of 0 or 2000. Data is not required: the first two cases have none. Code 4001 fails
    // even though success is true.
    const std::vector<Case> cases = {
        {"code 0", Response::json(R"({"success":true,"code":0})"), true},
        {"code 2000 without data", Response::json(R"({"success":true,"code":2000})"), true},
        {"other code", Response::json(R"({"success":true,"code":4001,"message":"重复提交"})"), false},
        {"success false", Response::json(R"({"success":false,"code":2000})"), false},
        {"HTTP 500", Response::json(500, R"({"success":false})"), false},
        {"not an object", Response::json("[1,2]"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round sets the answer for the same path again, and the latest one has to be the one
        // in force.
        server->on("POST", FeedbackApiService::path, c.response);
        WordFeedbackBottomSheet *sheet = openWordSheet();
        ASSERT_TRUE(sheet);
        QPointer<WordFeedbackBottomSheet> alive(sheet);
        sheet->selectErrorType(QStringLiteral("其他错误"));
        sheet->descriptionField()->setText(QStringLiteral("说明"));
        runTask(sheet->submit());
        testsupport::spinEvents(0);
        // A destroyed sheet stands for success and a living one for failure. For example, code
        // 4001 must leave alive set.
        EXPECT_EQ(alive.isNull(), c.succeeds);
        if (!c.succeeds) {
            // The sheet stays with its input and can be sent again.
            EXPECT_EQ(sheet->descriptionField()->text(), QStringLiteral("说明"));
            EXPECT_FALSE(sheet->isSubmitting());
            EXPECT_TRUE(sheet->submitButton()->isEnabled());
            // A failed sheet stays open, so it is removed here. Otherwise it would still lie under
            // the sheet of the next case.
            window->modalLayer()->dismissAll();
            testsupport::spinEvents(0);
        }
    }
}

TEST_F(FeedbackSheetTest, WordbookSheetSendsTheTrimmedSuggestionAndContact)
{
    // The delay keeps the first request pending while the button is clicked a second time.
    server->on("POST", FeedbackApiService::path, Response::json(kOk).withDelay(200));
    struct Case {
        QString contact;
        // Without a value the body must carry contactInfo as JSON null, not as an empty string.
        std::optional<std::string> sent;
    };
    const std::vector<Case> cases = {{QStringLiteral("   "), std::nullopt},
                                     {QStringLiteral(" anna@example.com "), "anna@example.com"}};
    for (const Case &c : cases) {
        // Makes the request count below apply to this round only. Without it the second round
        // would see two.
        server->clearRequests();
        WordbookFeedbackBottomSheet::show();
        WordbookFeedbackBottomSheet *sheet = openSheet<WordbookFeedbackBottomSheet>();
        ASSERT_TRUE(sheet);
        QPointer<WordbookFeedbackBottomSheet> alive(sheet);
        EXPECT_FALSE(sheet->submitButton()->isEnabled());
        // Here blank text keeps the button disabled, unlike in the word sheet, where a blank
        // description is only caught by submit().
        sheet->suggestionField()->setText(QStringLiteral("  "));
        EXPECT_FALSE(sheet->submitButton()->isEnabled());
        sheet->suggestionField()->setText(QStringLiteral(" 医学专业词汇 "));
        EXPECT_TRUE(sheet->submitButton()->isEnabled());
        sheet->contactField()->setText(c.contact);
        if (!c.sent)
            shot(QStringLiteral("wordbook_sheet"));
        QPlainTextEdit *editor = sheet->suggestionField()->editor();
        sheet->submitButton()->click();
        // Falls while the first request is on its way and must not send another, as the count of
        // one below shows.
        sheet->submitButton()->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !alive; }));
        EXPECT_EQ(server->requestCount(), 1);
        const Json body = sentBody(*server);
        EXPECT_EQ(body["category"], "suggestion");
        EXPECT_EQ(toQString(body["content"].get<std::string>()),
                  QStringLiteral("【词书建议反馈】\n\n【建议内容】\n医学专业词汇\n"));
        // The contact given with spaces around it is sent trimmed, and one made of spaces alone is
        // sent as null.
        if (c.sent)
            EXPECT_EQ(body["contactInfo"], *c.sent);
        else
            EXPECT_TRUE(body["contactInfo"].is_null());
        Q_UNUSED(editor);
    }
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("感谢您的建议，我们会认真考虑！")));
}

TEST_F(FeedbackSheetTest, TextAreaKeepsAtMostFiveHundredCharacters)
{
    WordbookFeedbackBottomSheet::show();
    WordbookFeedbackBottomSheet *sheet = openSheet<WordbookFeedbackBottomSheet>();
    ASSERT_TRUE(sheet);
    // The character is a single UTF-16 unit, so size() counts characters here: 800 go in, 500
    // stay. The limit applies to text set from code as well, not just to typing.
    sheet->suggestionField()->setText(QString(800, QChar(u'词')));
    EXPECT_EQ(sheet->suggestionField()->text().size(), 500);
    EXPECT_EQ(sheet->suggestionField()->counter()->text(), QStringLiteral("500/500"));
}
