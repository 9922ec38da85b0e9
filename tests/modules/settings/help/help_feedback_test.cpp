/*
 * Drives the help centre, the feedback form and the feedback progress page through their widgets,
 * against a scripted server. The tests open a page by route or click, spin the event loop so that
 * layout, theme changes and replies take effect, then read back widgets, toasts and recorded
 * requests. The form and the progress page share one FeedbackController from the container, so its
 * list and input texts carry over between them within a test. Creating that controller starts the
 * first list request, which is why the tests that read the list script the server's answer before
 * opening either page.
 */
#include "modules/mine/profile/profile_fixture.h"

#include "base/api/feedback_api_service.h"
#include "modules/settings/help/feedback/feedback_controller.h"
#include "modules/settings/help/feedback/feedback_page.h"
#include "modules/settings/help/feedback/feedback_progress_page.h"
#include "modules/settings/help/help_center_controller.h"
#include "modules/webview/web_view_page.h"
#include "support/layout_probe.h"

#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/slim_scroll_bar_style.h"
#include "design/palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>

namespace {

const QString kCreate = QStringLiteral("/api/feedback");
const QString kMine = QStringLiteral("/api/feedback/my");

// Builds a successful list reply with one entry per status, numbered from 1. The status is passed
// on exactly as given, and the comparison for its description is case-sensitive: {"completed",
// "Pending"} gives f1 described as 已完成 and f2 described as 待处理. An empty list gives an empty data
// array, which is still a success.
QByteArray listAnswer(const QStringList &statuses)
{
    Json data = Json::array();
    int n = 0;
    for (const QString &status : statuses) {
        Json item = Json::object();
        // The increment happens here, before the content and the reply use n, so all three agree
        // on the entry's number.
        item["objectId"] = "f" + std::to_string(++n);
        item["content"] = "第" + std::to_string(n) + "条反馈：单词发音偶尔无法播放，切换网络后恢复。";
        item["status"] = status.toStdString();
        item["statusDescription"] = status == QLatin1String("completed") ? "已完成"
            : status == QLatin1String("processing")                      ? "处理中"
                                                                         : "待处理";
        item["createdAt"] = "2024-03-05T08:07:00Z";
        // Only the first entry has a reply. The others carry an empty string rather than no field,
        // which lets a test check that an empty reply draws no box.
        item["adminReply"] = n == 1 ? Json("感谢反馈，我们已修复该问题。") : Json("");
        data.push_back(item);
    }
    Json body = Json::object();
    body["success"] = true;
    body["code"] = 0;
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

class HelpFeedbackTest : public ProfileAreaTest {
protected:
    void TearDown() override
    {
        // The opener is static and outlives the page, and a test may install a lambda that refers
        // to its own local variables. It is reset before the base class tears down so that no
        // later test calls into a finished one.
        HelpCenterPage::setUrlOpener({});
        ProfileAreaTest::TearDown();
    }
    // Returns null if another page ended up on top, so callers assert the result before they use
    // it.
    HelpCenterPage *openHelp()
    {
        push(Routes::help);
        return currentPage<HelpCenterPage>();
    }
};

} // namespace

TEST_F(HelpFeedbackTest, TheHelpCentreListsItsQuestionsAndFollowsTheWindowShape)
{
    window->resize(1280, 720);
    HelpCenterPage *page = openHelp();
    ASSERT_TRUE(page);
    testsupport::spinEvents(10);
    const QList<HelpFaqItem> faqs = find<HelpCenterController>().faqs.value();
    // An ASSERT, because the lines below index into the list and would read out of range on a
    // shorter one.
    ASSERT_EQ(faqs.size(), 16);
    EXPECT_EQ(faqs.first().questionText, QStringLiteral("如何登录和注册？"));
    EXPECT_EQ(faqs.at(1).answerText.count(QLatin1Char('\n')), 3) << "four lines";
    EXPECT_EQ(faqs.last().answerText,
        QStringLiteral(
            "发送邮件至 support@zorvik.app，我们会尽快回复。也可以加入QQ群或关注小红书、抖音、B站主页获取最新信息。"));
    ASSERT_EQ(page->faqTiles().size(), 16);
    for (QAbstractButton *tile : page->faqTiles())
        EXPECT_FALSE(tile->isChecked()) << "all collapsed";
    QTest::mouseClick(page->faqTiles().at(1), Qt::LeftButton);
    EXPECT_TRUE(page->faqTiles().at(1)->isChecked());
    EXPECT_FALSE(page->faqTiles().at(0)->isChecked()) << "tiles open independently";
    // A theme switch rebuilds the page: the opened question stays open, with its answer shown.
    setDark(true);
    testsupport::spinEvents(10);
    // The tiles are fetched anew through the page after the rebuild. Pointers kept from before the
    // switch could belong to deleted widgets.
    ASSERT_EQ(page->faqTiles().size(), 16);
    EXPECT_TRUE(page->faqTiles().at(1)->isChecked());
    // isVisibleTo asks whether the answer would show if the page did, so the check does not depend
    // on the window being on screen.
    EXPECT_TRUE(page->faqTiles().at(1)->findChild<QLabel *>(QStringLiteral("faqAnswer"))->isVisibleTo(page));
    EXPECT_FALSE(page->faqTiles().at(0)->isChecked());
    setDark(false);
    testsupport::spinEvents(10);
    EXPECT_TRUE(page->isTwoPane());
    render(QStringLiteral("help_centre_wide"));

    // Each row holds width, height, whether two panes are expected, and the column margin. The
    // margin is compared only for the one-column shapes: 700 x 900 expects 32 and 500 x 400
    // expects 20, while the 1280 row checks just the switch back to two panes.
    const std::tuple<int, int, bool, int> shapes[]
        = { { 700, 900, false, 32 }, { 500, 400, false, 20 }, { 1280, 720, true, 32 } };
    for (const auto &[w, h, twoPane, margin] : shapes) {
        window->resize(w, h);
        testsupport::spinEvents(10);
        EXPECT_EQ(page->isTwoPane(), twoPane) << w << "x" << h;
        if (!twoPane)
            EXPECT_EQ(page->columnMargin(), margin) << w << "x" << h;
    }
    window->resize(420, 820);
    testsupport::spinEvents(10);
    render(QStringLiteral("help_centre_narrow"));
}

TEST_F(HelpFeedbackTest, TheTwoPanesDividerAndScrollBarsFollowTheTheme)
{
    window->resize(1280, 720);
    HelpCenterPage *page = openHelp();
    ASSERT_TRUE(page);
    testsupport::spinEvents(10);
    ASSERT_TRUE(page->isTwoPane());
    // Ending on light means the second pass is a real switch back from dark, so a colour left over
    // from the dark build would show up.
    for (const bool dark : { true, false }) {
        setDark(dark);
        testsupport::spinEvents(10);
        // Looked up inside the loop because the theme switch replaces the divider along with the
        // panes.
        const auto *divider = page->findChild<QWidget *>(QStringLiteral("helpPaneDivider"));
        ASSERT_TRUE(divider) << dark;
        EXPECT_TRUE(divider->styleSheet().contains(DividerLine::css(dark)))
            << "rebuilt in the theme " << dark << ": " << divider->styleSheet().toStdString();
        const QList<QScrollArea *> panes = page->findChildren<QScrollArea *>();
        ASSERT_EQ(panes.size(), 2) << "old panes are gone after the rebuild";
        for (QScrollArea *pane : panes) {
            // The app's slim bars paint their handle in the bar's placeholder-text colour: both bars
            // must carry the theme's, not the one they were first polished with.
            EXPECT_EQ(pane->verticalScrollBar()->palette().color(QPalette::PlaceholderText),
                QApplication::palette().color(QPalette::PlaceholderText))
                << dark;
        }
        render(dark ? QStringLiteral("help_centre_wide_dark") : QStringLiteral("help_centre_wide_light"));
    }
}

// With the style the app installs at start, every scroll bar of the help centre is the kit's slim
// bar, in both themes, one pane or two.
TEST_F(HelpFeedbackTest, TheScrollBarsAreTheKitsSlimBarsAsInTheApp)
{
    // Only the name is kept, not the style object: QApplication owns its style and may delete it
    // when another is set. The teardown therefore creates a fresh style by name, and captures the
    // name by value because it runs after this body has returned.
    const QString baseStyle = QApplication::style()->name();
    SlimScrollBarStyle::install();
    atTearDown([baseStyle] { QApplication::setStyle(QStyleFactory::create(baseStyle)); });
    // Without this guard the checks below could run against the wrong application style.
    ASSERT_TRUE(qobject_cast<SlimScrollBarStyle *>(QApplication::style()));
    HelpCenterPage *page = openHelp();
    ASSERT_TRUE(page);
    // The two widths lie on either side of the 1280 used below: 700 expects one pane and 1400
    // expects two.
    for (const int width : { 700, 1400 }) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(testing::Message() << width << (dark ? " dark" : " light"));
            window->resize(width, 800);
            setDark(dark);
            testsupport::spinEvents(10);
            const QList<QScrollArea *> panes = page->findChildren<QScrollArea *>();
            ASSERT_EQ(panes.size(), width >= 1280 ? 2 : 1);
            for (QScrollArea *pane : panes) {
                // A pane's own style sheet wraps the app style; it must leave the bars to it.
                QScrollBar *bar = pane->verticalScrollBar();
                EXPECT_FALSE(bar->styleSheet().contains(QStringLiteral("QScrollBar")));
                // Asks the bar's own style and not the application's, since a style sheet on the
                // pane can put a wrapping style between them.
                EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar),
                    SlimScrollBarStyle::extent);
                // A bar is shown only when its pane's content overflows, so the real width is
                // checked just for those that are.
                if (bar->isVisible()) {
                    EXPECT_EQ(bar->width(), SlimScrollBarStyle::extent);
                }
            }
            render(QStringLiteral("help_centre_app_style_%1_%2").arg(width).arg(dark ? "dark" : "light"));
        }
    }
}

TEST_F(HelpFeedbackTest, HelpAboutAndFeedbackFitA700PxWindowInBothThemes)
{
    window->resize(700, 800);
    HelpCenterPage *help = openHelp();
    ASSERT_TRUE(help);
    // One page to measure: its name goes into traces and picture names, and open brings it to the
    // front and returns it, or null on failure.
    struct Screen {
        const char *name;
        std::function<QWidget *()> open;
    };
    // The feedback entry clicks an action on the help page, so help must be the current page when
    // that entry opens. The end of the loop restores this.
    const Screen screens[] = {
        { "help_centre", [help] { return static_cast<QWidget *>(help); } },
        { "feedback",
            [help]() -> QWidget * {
                QTest::mouseClick(help->feedbackAction(), Qt::LeftButton);
                testsupport::spinEvents(10);
                return currentPage<FeedbackPage>();
            } },
        { "about",
            []() -> QWidget * {
                push(Routes::about);
                return currentPage<AboutPage>();
            } },
    };
    for (const Screen &s : screens) {
        QWidget *page = s.open();
        ASSERT_TRUE(page) << s.name;
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(testing::Message() << s.name << (dark ? " dark" : " light"));
            setDark(dark);
            testsupport::spinEvents(10);
            // The probe returns a list of the widgets that are cut off; an empty list means the
            // page fits the width.
            EXPECT_EQ(testsupport::widgetsCutAtTheRight(page), QStringList());
            // The feedback form was built in the light theme: its texts take the new one.
            for (QLabel *label : page->findChildren<QLabel *>()) {
                if (label->text() == QStringLiteral("您的声音很重要") || label->text() == QStringLiteral("反馈类型"))
                    EXPECT_EQ(label->palette().color(QPalette::WindowText), DesignTokens::mainText(dark))
                        << label->text().toStdString();
            }
            render(QStringLiteral("%1_700_%2").arg(QString::fromLatin1(s.name), dark ? "dark" : "light"));
        }
        // Back to light before the next page is opened, so that each page is built in light and
        // meets dark as a change while it is open.
        setDark(false);
        // The help page is the base for the other screens and must stay on the stack; only pages
        // opened above it are left with back.
        if (page != help) {
            nav().back();
            testsupport::spinEvents(10);
        }
    }
}

TEST_F(HelpFeedbackTest, TheSupportMailAndTheCommunityLinks)
{
    HelpCenterPage *page = openHelp();
    ASSERT_TRUE(page);
    QUrl asked;
    // Records the address and answers false, as a system without a mail program would. That drives
    // the page into its failure toast without starting anything outside the test.
    HelpCenterPage::setUrlOpener([&asked](const QUrl &url) {
        asked = url;
        return false;
    });
    page->_launchSupportEmail();
    EXPECT_EQ(asked.toString(), QStringLiteral("mailto:support@zorvik.app"));
    EXPECT_EQ(takeToasts(), QStringList{ QStringLiteral("提示: 无法打开邮箱应用") });
    // The group link does not go through the opener set above: it opens a web view page inside the
    // app, whose title and address are checked instead.
    find<HelpCenterController>().openQQGroup();
    testsupport::spinEvents(10);
    auto *web = currentPage<WebViewPage>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->title, QStringLiteral("QQ群"));
    EXPECT_EQ(web->url, QStringLiteral("https://qm.qq.com/q/zorvik"));
}

TEST_F(HelpFeedbackTest, AFeedbackIsCreatedAndListedThroughOneSharedController)
{
    signIn({ .userId = QStringLiteral("u-1"), .nickname = QStringLiteral("小李") });
    // The first request, made when the controller is created, gets an empty list. The second, made
    // after the submission, gets five entries, two of them with statuses that the overview does
    // not count.
    server->onSequence("GET", kMine,
        { testsupport::Response::json(listAnswer({})),
            testsupport::Response::json(listAnswer({ QStringLiteral("completed"), QStringLiteral("Pending"),
                QStringLiteral("pending"), QStringLiteral("processing"), QStringLiteral("rejected") })) });
    // The delay holds the reply back so that the submission is still open when the second one is
    // tried.
    server->on("POST", kCreate,
        testsupport::Response::json(R"({"success":true,"code":2000,"data":{"objectId":"f9","status":"pending"}})")
            .withDelay(30));
    HelpCenterPage *help = openHelp();
    ASSERT_TRUE(help);
    QTest::mouseClick(help->feedbackAction(), Qt::LeftButton);
    testsupport::spinEvents(10);
    auto *form = currentPage<FeedbackPage>();
    ASSERT_TRUE(form);
    FeedbackController &c = find<FeedbackController>();
    // The first load has to finish before requests are counted, and before the submission triggers
    // its own reload.
    ASSERT_TRUE(testsupport::waitUntil([&c] { return !c.isLoading.value(); }));
    EXPECT_EQ(server->requestCount("GET", kMine), 1) << "the list loads once when the controller is made";

    // Text made only of spaces counts as empty: the user gets a warning and no request is sent.
    form->contentInput()->setPlainText(QStringLiteral("   "));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    testsupport::spinEvents(0);
    EXPECT_EQ(takeToasts(), QStringList{ QStringLiteral("警告: 请填写反馈内容") });
    EXPECT_EQ(server->requestCount("POST", kCreate), 0);

    // The third chip is the one sent as "bug" in the body checked below.
    QTest::mouseClick(form->chips().at(2), Qt::LeftButton);
    form->contentInput()->setPlainText(QStringLiteral("  听力训练页面偶尔卡住  "));
    form->contactInput()->setText(QStringLiteral(" 138 0000 "));
    render(QStringLiteral("feedback_form"));
    // Both calls are made before either task is waited for, which imitates a double tap. The
    // second is waited for first, while the first still has its delayed reply ahead.
    auto first = c.submitFeedback();
    auto second = c.submitFeedback();
    runTask(std::move(second));
    runTask(std::move(first));
    testsupport::spinEvents(10);
    ASSERT_EQ(server->requestCount("POST", kCreate), 1) << "a second tap during a submission sends nothing";
    // The whole body is compared as text, so key order counts too. Outer spaces are trimmed but
    // inner ones stay: " 138 0000 " is sent as "138 0000". The user name is the nickname given at
    // sign-in.
    EXPECT_EQ(bodyOf(server->requests("POST", kCreate).first()).dump(),
        R"({"content":"听力训练页面偶尔卡住","category":"bug","contactInfo":"138 0000","username":"小李","device":"Unknown Device","version":"1.0.0"})");
    EXPECT_EQ(server->requestCount("GET", kMine), 2) << "the list is reloaded after the submission";
    EXPECT_TRUE(c.contentController.text().isEmpty());
    EXPECT_TRUE(form->contactInput()->text().isEmpty());
    EXPECT_FALSE(c.selectedCategory.value());
    EXPECT_TRUE(takeToasts().contains(QStringLiteral("成功: 反馈提交成功，我们会尽快处理")));

    // The progress action belongs to the help page, so the form has to be left before it can be
    // clicked.
    nav().back();
    testsupport::spinEvents(0);
    QTest::mouseClick(help->progressAction(), Qt::LeftButton);
    testsupport::spinEvents(10);
    auto *progress = currentPage<FeedbackProgressPage>();
    ASSERT_TRUE(progress);
    EXPECT_EQ(server->requestCount("GET", kMine), 2) << "the shared controller is not reloaded by opening the list";
    // Of the five entries, only the exact lower-case pending, processing and completed are
    // counted, one each. All five still get a card, as the next check shows.
    EXPECT_EQ(progress->overviewCounts(), (QList<int>{ 1, 1, 1 }))
        << "\"Pending\" and \"rejected\" are counted nowhere";
    const QList<QWidget *> cards = progress->cards();
    ASSERT_EQ(cards.size(), 5);
    EXPECT_TRUE(cards.at(0)->findChild<QWidget *>(QStringLiteral("adminReply")));
    EXPECT_FALSE(cards.at(1)->findChild<QWidget *>(QStringLiteral("adminReply"))) << "an empty reply shows no box";
    // The time is shown to the minute: 2024-03-05T08:07:00Z becomes 2024-03-05 08:07.
    EXPECT_EQ(
        cards.at(0)->findChild<QLabel *>(QStringLiteral("createdAt"))->text(), QStringLiteral("2024-03-05 08:07"));
    render(QStringLiteral("feedback_progress"));
}

TEST_F(HelpFeedbackTest, FailedCallsShowTheAppsMessagesAndKeepWhatWasThere)
{
    signIn({ .userId = QStringLiteral("u-1") });
    // One good entry is loaded first, so that the failures below have something to preserve.
    server->on("GET", kMine, testsupport::Response::json(listAnswer({ QStringLiteral("pending") })));
    HelpCenterPage::_openFeedbackProgressPage();
    testsupport::spinEvents(10);
    FeedbackController &c = find<FeedbackController>();
    ASSERT_TRUE(testsupport::waitUntil([&c] { return !c.isLoading.value(); }));
    ASSERT_EQ(c.myFeedbacks.size(), 1);
    // Empties the toast list, so the exact comparisons in the loops see only the message of the
    // call under test.
    takeToasts();
    struct Case {
        testsupport::Response answer;
        QString toast;
    };
    // Covers an entry with a field of the wrong type, a reply without data, a refusal with a
    // message, a server error, a dropped connection and an empty body. Replies that cannot be read
    // as a list get the general text, while a refusal adds its own message after the colon: "维护中"
    // gives "获取反馈列表失败: 维护中".
    const Case lists[] = {
        { testsupport::Response::json(R"({"success":true,"code":0,"data":[{"userId":7}]})"),
            QStringLiteral("错误: 获取反馈列表失败，请稍后重试") },
        { testsupport::Response::json(R"({"success":true,"code":0,"extra":"x"})"),
            QStringLiteral("错误: 获取反馈列表失败，请稍后重试") },
        { testsupport::Response::json(R"({"success":false,"code":5000,"message":"维护中"})"),
            QStringLiteral("错误: 获取反馈列表失败: 维护中") },
        // A server error reads as one, not as the network.
        { testsupport::Response::json(500, R"({})"), QStringLiteral("错误: 获取反馈列表失败: 服务器繁忙，请稍后重试") },
        { testsupport::Response::closeWithoutAnswer(),
            QStringLiteral("错误: 获取反馈列表失败: 网络连接异常，请稍后重试") },
        { testsupport::Response::text(""), QStringLiteral("错误: 获取反馈列表失败: 响应数据为空") },
    };
    for (const Case &k : lists) {
        server->on("GET", kMine, k.answer);
        run(c.loadMyFeedbacks());
        EXPECT_EQ(takeToasts(), QStringList{ k.toast });
        EXPECT_EQ(c.myFeedbacks.size(), 1) << "the previous list stays";
    }
    // The success flag decides, not the code: 2000 with success false is still a failure, and with
    // an empty message the toast ends after the colon. A bare success without a code fails as
    // well, and a body that is not JSON gets the general text.
    const Case creates[] = {
        { testsupport::Response::json(R"({"success":false,"code":2000,"message":""})"),
            QStringLiteral("错误: 提交反馈失败: ") },
        { testsupport::Response::json(R"({"success":true})"), QStringLiteral("错误: 提交反馈失败: ") },
        { testsupport::Response::text("oops"), QStringLiteral("错误: 提交反馈失败，请稍后重试") },
        { testsupport::Response::json(500, R"({})"), QStringLiteral("错误: 提交反馈失败: 服务器繁忙，请稍后重试") },
        { testsupport::Response::closeWithoutAnswer(), QStringLiteral("错误: 提交反馈失败: 网络连接异常，请稍后重试") },
    };
    for (const Case &k : creates) {
        server->on("POST", kCreate, k.answer);
        // The text is set on the controller directly, since the progress page is open here and not
        // the form.
        c.contentController.setText(QStringLiteral("保留我"));
        run(c.submitFeedback());
        EXPECT_EQ(takeToasts(), QStringList{ k.toast });
        EXPECT_EQ(c.contentController.text(), QStringLiteral("保留我")) << "a failed submission keeps the form";
        // The busy flag has to drop after a failure too, so that the next attempt can be sent.
        EXPECT_FALSE(c.isSubmitting.value());
    }
    // Calls the service without the controller, to show that a refusal reaches the caller as an
    // answer with its message intact. It is the controller that turns such an answer into a toast.
    server->on("POST", kCreate, testsupport::Response::json(R"({"success":false,"code":5001,"message":"满了"})"));
    const auto answer
        = runTask(find<FeedbackApiService>().createFeedback(FeedbackCreateRequest{ QStringLiteral("x") }));
    ASSERT_TRUE(answer) << "a failed envelope is handed back, not null";
    EXPECT_FALSE(answer->isSuccess());
    EXPECT_EQ(answer->message, QStringLiteral("满了"));
}
