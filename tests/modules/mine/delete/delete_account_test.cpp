/*
 * Drives the account deletion pages as a user would and checks the report that comes out. One
 * helper walks through the steps by clicking choices and filling fields, testing on the way when
 * the next button is enabled. The report builder is tested separately with answers set by index,
 * and both routes must produce the same golden text. The two page tests then submit: acceptance
 * leads to sign-in, refusal leaves the user signed in on the page.
 */
#include "modules/mine/profile/profile_fixture.h"

#include "modules/mine/delete/delete_account_answers.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>

namespace {

// Fixes device, version and platform so the report text is predictable. E-mail and nickname vary
// because an empty one drops its line from the report.
DeleteAccountReporter reporter(QString email, QString nickname)
{
    return {QStringLiteral("u-9"), std::move(email), std::move(nickname), QStringLiteral("Unknown Device"), QStringLiteral("1.0.0"),
            QStringLiteral("unknown")};
}

class DeleteAccountTest : public ProfileAreaTest {
protected:
    // The result is null if the pushed route did not lead to a deletion page, so callers assert on
    // it. The pointer is borrowed from the navigator.
    DeleteAccountFlowPage *openFlow()
    {
        push(Routes::deleteAccountFlow);
        return currentPage<DeleteAccountFlowPage>();
    }

    /// Clicks the choice of the current step whose text is `text`.
    static void choose(DeleteAccountFlowPage *page, const QString &text)
    {
        // The search is limited to the card of the current step, so a choice from another step
        // counts as not found.
        for (QAbstractButton *b : page->stepCard()->findChildren<QAbstractButton *>()) {
            if (b->text() == text) {
                // A Qt check box or radio button ignores clicks beyond its text, so the click goes
                // 6 pixels from the left edge rather than to the centre of a wide row.
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                return;
            }
        }
        // Records the failure but does not stop the walk, so a caller has to ask `HasFailure`
        // before relying on the result.
        ADD_FAILURE() << "no choice " << text.toStdString();
    }
    static void next(DeleteAccountFlowPage *page)
    {
        // Pending updates are handled before the click, since a disabled button would ignore it.
        // The second turn lets the following step appear before its choices are searched.
        testsupport::spinEvents(0);
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        testsupport::spinEvents(0);
    }

    /// Walks the fourteen steps with the answers of the golden report below.
    void walk(DeleteAccountFlowPage *page)
    {
        choose(page, QStringLiteral("我已知悉：注销后账户及其数据将被清除且不可恢复"));
        choose(page, QStringLiteral("我已备份重要资料（学习记录、已购内容等）"));
        EXPECT_FALSE(page->nextButton()->isEnabled()) << "all three are needed";
        choose(page, QStringLiteral("我理解本次操作不可逆且可能影响后续权益"));
        next(page);
        choose(page, QStringLiteral("功能不符合预期/体验不佳"));
        EXPECT_FALSE(page->nextButton()->isEnabled());
        choose(page, QStringLiteral("我确认上述原因属实且为本人意愿"));
        next(page);
        choose(page, QStringLiteral("发音不准确/语音质量差"));
        choose(page, QStringLiteral("加载速度慢"));
        // Three reasons are ticked and the second is then clicked again, leaving the first and
        // third. The report must list just those two.
        choose(page, QStringLiteral("功能太少，无法满足学习需求"));
        choose(page, QStringLiteral("加载速度慢")); // unticked again
        next(page);
        EXPECT_FALSE(page->nextButton()->isEnabled());
        choose(page, QStringLiteral("3个月 - 6个月"));
        next(page);
        choose(page, QStringLiteral("进度统计"));
        choose(page, QStringLiteral("听力训练"));
        next(page);
        auto *problem = page->stepCard()->findChild<QPlainTextEdit *>(QStringLiteral("problemDescription"));
        auto *error = page->stepCard()->findChild<QLabel *>(QStringLiteral("problemError"));
        ASSERT_TRUE(problem && error);
        // `isVisibleTo` asks whether the label would show if the page did, so the answer does not
        // depend on the window itself being on screen.
        EXPECT_TRUE(error->isVisibleTo(page)) << "the error shows as soon as the step opens empty";
        // Spaces alone do not count as a description. The next text has spaces around it, is
        // accepted, and appears in the report without them.
        problem->setPlainText(QStringLiteral("   "));
        EXPECT_FALSE(page->nextButton()->isEnabled());
        problem->setPlainText(QStringLiteral("  例句发音太快 "));
        EXPECT_FALSE(error->isVisibleTo(page));
        next(page);
        choose(page, QStringLiteral("是，但问题未解决"));
        next(page);
        choose(page, QStringLiteral("不确定，看改进情况"));
        next(page);
        auto *identity = page->stepCard()->findChild<QLineEdit *>(QStringLiteral("identityConfirmation"));
        ASSERT_TRUE(identity);
        // The phrase must match exactly inside: a space between its characters is refused, while
        // spaces around it are ignored.
        identity->setText(QStringLiteral("确认注 销"));
        EXPECT_FALSE(page->nextButton()->isEnabled());
        identity->setText(QStringLiteral(" 确认注销 "));
        EXPECT_TRUE(page->nextButton()->isEnabled());
        next(page);
        choose(page, QStringLiteral("我知晓：注销完成后不可找回，数据无法恢复"));
        choose(page, QStringLiteral("我知晓：在7个工作日处理期间重新登录将取消注销申请"));
        next(page);
        // The slider value is the score itself: 2 is printed as "2.0 / 5.0". Left alone, it would
        // be the default of 3.0.
        page->stepCard()->findChild<QSlider *>()->setValue(2);
        page->stepCard()->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral(" 希望增加离线模式 "));
        next(page);
        // The twelfth step asks for nothing, so the walk passes it without an answer.
        next(page);
        choose(page, QStringLiteral("我已阅读并同意上述冷静期安排"));
        next(page);
        // Steps count from 0, so 13 is the fourteenth. Here the next button becomes the submit
        // button, with its own text and icon.
        EXPECT_EQ(page->currentStep(), 13);
        EXPECT_EQ(page->nextButton()->text(), QStringLiteral("提交注销申请"));
        EXPECT_FALSE(page->nextButton()->icon().isNull());
        choose(page, QStringLiteral("我确认已知悉所有风险与后果"));
        choose(page, QStringLiteral("我确认本次操作为本人自愿且最终决定"));
    }
};

// The full report, shared by the builder test and the page test. Blocks are separated by an empty
// line, several choices are joined with "、", and the text ends with a line break, so changing any
// of these means changing this constant.
const QString goldenReport = QStringLiteral("【账号注销申请】\n"
                                            "\n"
                                            "【用户信息】\n"
                                            "用户ID：u-9\n"
                                            "用户邮箱：li@qq.com\n"
                                            "用户昵称：小李\n"
                                            "\n"
                                            "【注销主要原因】\n"
                                            "功能不符合预期/体验不佳\n"
                                            "\n"
                                            "【详细原因】\n"
                                            "发音不准确/语音质量差、功能太少，无法满足学习需求\n"
                                            "\n"
                                            "【使用时长】\n"
                                            "3个月 - 6个月\n"
                                            "\n"
                                            "【最不满意的功能】\n"
                                            "进度统计、听力训练\n"
                                            "\n"
                                            "【具体问题描述】\n"
                                            "例句发音太快\n"
                                            "\n"
                                            "【是否联系过客服】\n"
                                            "是，但问题未解决\n"
                                            "\n"
                                            "【是否愿意接受改进邀请】\n"
                                            "不确定，看改进情况\n"
                                            "\n"
                                            "【满意度评分】\n"
                                            "2.0 / 5.0\n"
                                            "\n"
                                            "【其他反馈】\n"
                                            "希望增加离线模式\n"
                                            "\n"
                                            "【设备信息】\n"
                                            "设备型号：Unknown Device\n"
                                            "应用版本：1.0.0\n"
                                            "平台：unknown\n");

} // namespace

TEST(DeleteAccountReport, GoldenTexts)
{
    // The same answers that `walk` gives, written as list positions counted from 0. Reordering a
    // list of choices changes what these numbers mean and shows up as a different report.
    DeleteAccountAnswers full;
    full.mainReason = 2;
    DeleteAccountAnswers::toggle(full.detailedReasons, 5, true);
    DeleteAccountAnswers::toggle(full.detailedReasons, 9, true);
    DeleteAccountAnswers::toggle(full.detailedReasons, 0, true);
    // Position 9 is ticked and then removed, leaving 5 and 0, which give the two reasons in the
    // golden text.
    DeleteAccountAnswers::toggle(full.detailedReasons, 9, false);
    full.usageDuration = 3;
    full.leastSatisfyingFeatures = {7, 2};
    full.problemDescription = QStringLiteral("  例句发音太快 ");
    full.contactedSupport = 0;
    full.improvementInvitation = 1;
    full.satisfaction = 2;
    full.otherFeedback = QStringLiteral(" 希望增加离线模式 ");

    // Default answers, nothing chosen. Single choices still print their block with "未选择" and the
    // score prints as 3.0, while the empty lists and texts drop their blocks, headings included.
    DeleteAccountAnswers bare;
    const QString bareReport = QStringLiteral("【账号注销申请】\n\n【用户信息】\n用户ID：u-9\n\n【注销主要原因】\n未选择\n\n"
                                              "【使用时长】\n未选择\n\n【是否联系过客服】\n未选择\n\n【是否愿意接受改进邀请】\n未选择\n\n"
                                              "【满意度评分】\n3.0 / 5.0\n\n【设备信息】\n设备型号：Unknown Device\n"
                                              "应用版本：1.0.0\n平台：unknown\n");
    struct Case {
        const char *name;
        DeleteAccountAnswers answers;
        DeleteAccountReporter who;
        QString report;
    };
    const Case cases[] = {
        {"every block", full, reporter(QStringLiteral("li@qq.com"), QStringLiteral("小李")), goldenReport},
        {"nothing optional, no e-mail or nickname", bare, reporter(QString(), QString()), bareReport},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeleteAccountReport::build(c.answers, c.who), c.report) << c.name;
}

TEST_F(DeleteAccountTest, AnAcceptedRequestSignsOutAndShowsTheSignIn)
{
    signIn({.userId = QStringLiteral("u-9"), .email = QStringLiteral("li@qq.com"), .nickname = QStringLiteral("小李")});
    server->on("POST", QStringLiteral("/api/feedback"), testsupport::Response::json(R"({"success":true,"code":0,"data":{"objectId":"f1"}})"));
    DeleteAccountFlowPage *page = openFlow();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->backButton()->isEnabled());
    walk(page);
    // Failures inside `walk` do not end this test by themselves; going on from a half-finished
    // form would only add misleading errors.
    if (HasFailure())
        return;
    // Going back from step 13 leads to 12, whose agreement was ticked earlier. That it can proceed
    // at once shows that the ticks are kept when the step is shown again.
    page->goBack();
    EXPECT_EQ(page->currentStep(), 12);
    EXPECT_TRUE(page->canProceed()) << "answers survive moving back";
    page->goForward();
    render(QStringLiteral("delete_account_last_step"));
    next(page);
    ASSERT_TRUE(server->waitForRequests(1));
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::login; }));
    const Json body = bodyOf(server->requests("POST", QStringLiteral("/api/feedback")).first());
    // The text sent after clicking through the page equals the one built from indexes, which ties
    // the visible choices to their positions in the report.
    EXPECT_EQ(toQString(body["content"].get<std::string>()), goldenReport);
    EXPECT_EQ(body["category"], "other");
    EXPECT_EQ(body["contactInfo"], "li@qq.com");
    EXPECT_EQ(body["username"], "小李");
    EXPECT_TRUE(testsupport::waitUntil([] { return !AuthService::to().isLoggedInValue(); }));
    // Sign-in is the single route left, so there is no way back into the form of an account that
    // has signed out.
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::login});
    const QStringList toasts = takeToasts();
    // The prefix "成功: " is part of the recorded toast and shows its kind, so a correct text shown
    // as an error would not match.
    EXPECT_TRUE(toasts.contains(QStringLiteral("成功: 你的账号将在7个工作日内完成注销。在此期间重新登录将自动取消注销申请。"))) << toasts.join('|').toStdString();
}

TEST_F(DeleteAccountTest, ARefusedOrFailedRequestKeepsTheUserSignedIn)
{
    signIn({.userId = QStringLiteral("u-9"), .nickname = QStringLiteral("小李")});
    const QList<testsupport::Response> failures = {
        testsupport::Response::json(R"({"success":false,"code":5001,"message":"服务繁忙"})"),
        testsupport::Response::json(500, R"({"success":false})"),
    };
    for (const auto &failure : failures) {
        server->on("POST", QStringLiteral("/api/feedback"), failure);
        // Without this, the request of the first pass would satisfy `waitForRequests(1)` in the
        // second before its own request had arrived.
        server->clearRequests();
        DeleteAccountFlowPage *page = openFlow();
        ASSERT_TRUE(page);
        // The form is filled in again on every pass, because each pass pushes a page that starts
        // at the first step.
        walk(page);
        next(page);
        ASSERT_TRUE(server->waitForRequests(1));
        testsupport::waitUntil([page] { return !page->isSubmitting(); });
        EXPECT_EQ(nav().currentRoute(), Routes::deleteAccountFlow);
        EXPECT_TRUE(AuthService::to().isLoggedInValue());
        // The stored user is checked besides the login state, so data wiped from storage too early
        // would be noticed.
        EXPECT_EQ(storedUser().userId, QStringLiteral("u-9"));
        EXPECT_EQ(toQString(bodyOf(server->lastRequest())["contactInfo"].get<std::string>()), QStringLiteral("u-9"))
            << "no e-mail: the id is the contact";
        const QStringList toasts = takeToasts();
        EXPECT_TRUE(toasts.contains(QStringLiteral("错误: 注销申请提交失败，账号未注销，请稍后重试"))) << toasts.join('|').toStdString();
        // The promise of deletion within 7 working days must not appear in any toast after a
        // refusal, whatever its prefix.
        EXPECT_FALSE(toasts.join('|').contains(QStringLiteral("7个工作日内完成注销")));
        EXPECT_TRUE(page->nextButton()->isEnabled()) << "the user may try again";
        // Leaves the form so that the next pass does not stack a second one on top; the event turn
        // lets the page go before `openFlow` pushes again.
        nav().back();
        testsupport::spinEvents(0);
    }
}
