// The developer tools page and its controller on the app's route table.
#include "devtools_fixture.h"

#include "design/design_tokens.h"
#include "global/services/holiday_egg_service.h"
#include "modules/dev/dev_log_page.h"
#include "modules/statistics/milestones/milestone_dialog_queue.h"
#include "modules/statistics/milestones/milestone_unlock_dialog.h"
#include "support/images.h"
#include "support/layout_probe.h"
#include "utils/file_utils.h"
#include "utils/sp_service.h"
#include "widgets/ex_image.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Writes a one-line file and gives it the wanted modification time. The flush comes before the
// time is set, because a buffered write at close would put the current time back.
QString writeAt(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("line\n");
    file.flush();
    EXPECT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    return path;
}

QString logDir()
{
    return QDir(FileUtils::getAppDirectory()).filePath(QStringLiteral("log"));
}

class DevPageTest : public DevToolsFixture { };

TEST_F(DevPageTest, ListsLogFilesNewestFirstAndClearingKeepsPreferencesAndToken)
{
    ASSERT_TRUE(QDir().mkpath(logDir()));
    // Named against their times, so a sort by name would fail.
    writeAt(logDir() + QStringLiteral("/01-01_00_00.txt"), QDateTime::currentDateTime().addDays(-1));
    writeAt(logDir() + QStringLiteral("/12-31_23_59.txt"), QDateTime::currentDateTime().addDays(-9));
    const QString appDir = FileUtils::getAppDirectory();
    // Entries that don't exist yet are created, so that finding them after the clearing proves
    // they were kept.
    for (const QString &kept : FileUtils::preservedEntries())
        if (!QFile::exists(appDir + QLatin1Char('/') + kept))
            writeAt(appDir + QLatin1Char('/') + kept, QDateTime::currentDateTime());

    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    // Three entries are expected: the two files written above and the log that this process itself
    // is writing.
    ASSERT_TRUE(pump([page] { return page->logEntryNames().size() == 3; }));
    const QStringList names = page->logEntryNames();
    // The file of this start is the newest.
    EXPECT_EQ(names[0], QFileInfo(LogWriteUtils::getIns().logFilePath()).fileName());
    EXPECT_EQ(names[1], QStringLiteral("01-01_00_00.txt"));
    EXPECT_EQ(names[2], QStringLiteral("12-31_23_59.txt"));

    // A tap opens the viewer on that file; a long press shares it.
    auto *entries = page->findChild<QWidget *>(QStringLiteral("devLogEntries"));
    ASSERT_NE(entries, nullptr);
    page->findChild<QAbstractButton *>(QStringLiteral("devLogHeader"))->click();
    settle();
    // Only direct children are taken, so labels nested deeper don't shift the indexes. The rows
    // follow the order of the names, which makes rows[2] the oldest file, 12-31_23_59.txt.
    QList<QLabel *> rows = entries->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 3);
    QTest::mousePress(rows[2], Qt::LeftButton);
    // The test clock is moved 10 ms past the long-press limit, so the press counts as long without
    // a real wait. Sharing has to come from the press, and the release that follows must not count
    // as a tap: the page checked below is still the tools page, not the viewer.
    clock->clock.advance(DevPage::longPressMs + 10);
    settle();
    QTest::mouseRelease(rows[2], Qt::LeftButton);
    ASSERT_TRUE(pump([this] { return !shared.isEmpty(); }));
    EXPECT_EQ(shared.first(), QStringList{ logDir() + QStringLiteral("/12-31_23_59.txt") });
    EXPECT_EQ(qobject_cast<DevPage *>(nav().currentPage()), page);

    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_TRUE(pump([] { return qobject_cast<DevLogPage *>(nav().currentPage()) != nullptr; }));
    EXPECT_EQ(
        qobject_cast<DevLogPage *>(nav().currentPage())->filePath(), logDir() + QStringLiteral("/01-01_00_00.txt"));
    ASSERT_TRUE(nav().back());
    ASSERT_TRUE(pump([page] { return nav().currentPage() == page; }));

    // Clearing removes the whole log directory, so the list row disappears with it. The preserved
    // entries stay, and the controller must have left its loading state by the end.
    ASSERT_TRUE(press(page, QStringLiteral("清除本地日志")));
    ASSERT_TRUE(pump([page] { return !page->hasLogRow(); }));
    EXPECT_FALSE(QFileInfo::exists(logDir()));
    for (const QString &kept : FileUtils::preservedEntries())
        EXPECT_TRUE(QFile::exists(appDir + QLatin1Char('/') + kept)) << kept.toStdString();
    EXPECT_FALSE(DevPage::controller().isLoading());
}

TEST_F(DevPageTest, ServerSwitchLastsForTheRunningProcessOnly)
{
    // A second local server stands for the development host. Its address is passed through the
    // environment before the page opens, since the port is not known beforehand.
    FakeServer dev;
    dev.on("GET", QStringLiteral("/api/ping"), Response::json(R"({"success":true,"code":2000,"data":true})"));
    qputenv("ZORVIK_DEV_BASE_URL", dev.baseUrl().toUtf8());
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    DevController &c = DevPage::controller();
    // The pair holds the local choice first and the remote one second, with exactly one of them
    // true.
    EXPECT_EQ(c.urlSelection(), (QList<bool>{ false, true }));
    EXPECT_EQ(page->hostText(), QStringLiteral("Host：") + Api::defaultBaseUrl());

    ASSERT_TRUE(press(page, QStringLiteral("本地Url")));
    EXPECT_EQ(Api::baseUrl, dev.baseUrl());
    EXPECT_EQ(c.urlSelection(), (QList<bool>{ true, false }));
    // Api::baseUrl changes with the press itself, but the label is only updated later by the event
    // loop, so it is waited for.
    ASSERT_TRUE(pump([page, &dev] { return page->hostText() == QStringLiteral("Host：") + dev.baseUrl(); }));
    EXPECT_TRUE(page->button(QStringLiteral("本地Url"))->isChecked());
    // A real request with a relative path shows that the HTTP client follows the switch, and not
    // just the variable and the label. The answer doesn't matter, only that the request reached
    // this server.
    auto reply = runTask(HttpUtils::instance().get<Json>(QStringLiteral("/api/ping")));
    Q_UNUSED(reply);
    EXPECT_EQ(dev.requestCount("GET", QStringLiteral("/api/ping")), 1);

    ASSERT_TRUE(press(page, QStringLiteral("RemoteUrl")));
    EXPECT_EQ(Api::baseUrl, Api::defaultBaseUrl());
    EXPECT_EQ(c.urlSelection(), (QList<bool>{ false, true }));
}

TEST_F(DevPageTest, ANewProcessTalksToProductionAfterASwitch)
{
    const QString probe
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("dev_server_switch_probe"));
    // Runs the helper program in a process of its own and returns what it prints. Each run gets
    // the same home directory, so a choice stored on disk by one run would be seen by the next.
    // The offscreen platform lets it run without a display.
    auto runProbe = [&](const QStringList &args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZORVIK_HOME"), home);
        env.insert(QStringLiteral("ZORVIK_DEV_BASE_URL"), QStringLiteral("https://dev.example.test"));
        env.insert(QStringLiteral("ZORVIK_API_BASE_URL"), QStringLiteral("https://prod.example.test"));
        process.setProcessEnvironment(env);
        process.start(probe, args);
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    // The preferences are closed first, because the child processes use the same home directory.
    prefs->close();
    // The first run switches and reports the development host with selection 1,0. The second
    // starts without arguments on the same home and must report production with 0,1, so the switch
    // left nothing behind.
    EXPECT_EQ(runProbe({ QStringLiteral("switch") }), QStringLiteral("base=https://dev.example.test selection=1,0"));
    EXPECT_EQ(runProbe({}), QStringLiteral("base=https://prod.example.test selection=0,1"));
}

TEST_F(DevPageTest, ForcingAHolidayMakesTheServiceReportIt)
{
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    HolidayEggService &holidays = HolidayEggService::to();
    auto *chips = page->findChild<QWidget *>(QStringLiteral("devHolidayChips"));
    ASSERT_NE(chips, nullptr);
    // isVisibleTo asks whether the chips would show if the page were shown, so the result doesn't
    // depend on the state of the window.
    EXPECT_FALSE(chips->isVisibleTo(page));

    page->findChild<QCheckBox *>(QStringLiteral("devHolidayDebug"))->click();
    EXPECT_TRUE(holidays.isDebugMode());
    EXPECT_TRUE(chips->isVisibleTo(page));

    struct Case {
        const char *chip;
        QRgb colour;
    };
    // Name and colour differ for each chip, while the greeting and the duration of 3000 ms are the
    // same test values for all three.
    const Case cases[] = { { "春节", 0xFFFF0000 }, { "情人节", 0xFF4CAF50 }, { "跨年", 0xFF1A237E } };
    for (const Case &c : cases) {
        ASSERT_TRUE(press(page, QString::fromUtf8(c.chip)));
        settle(2);
        const auto &current = holidays.currentHoliday();
        ASSERT_TRUE(current.has_value()) << c.chip;
        EXPECT_EQ(current->name, QString::fromUtf8(c.chip));
        EXPECT_EQ(current->color, c.colour);
        EXPECT_EQ(current->greeting, QStringLiteral("测试节日祝福语"));
        EXPECT_EQ(current->displayDuration, std::chrono::milliseconds(3000));
        EXPECT_TRUE(page->button(QString::fromUtf8(c.chip))->isChecked());
        EXPECT_FALSE(page->button(QStringLiteral("无"))->isChecked());
    }
    // A second press on the selected chip leaves it selected.
    ASSERT_TRUE(press(page, QStringLiteral("跨年")));
    EXPECT_EQ(holidays.currentHoliday()->name, QStringLiteral("跨年"));
    EXPECT_TRUE(page->button(QStringLiteral("跨年"))->isChecked());

    ASSERT_TRUE(press(page, QStringLiteral("无")));
    EXPECT_FALSE(holidays.overrideHoliday().has_value());
    // The button 无 removes only the override. If the test runs on a real holiday, the service
    // still reports that one and the button is expected to be unchecked; on any other day there is
    // no current holiday and it is checked. The comparison covers both.
    EXPECT_TRUE(page->button(QStringLiteral("无"))->isChecked() == !holidays.currentHoliday().has_value());
}

TEST_F(DevPageTest, UploadsThePickedImageToTheServer)
{
    FakeServer server;
    server.on("POST", QStringLiteral("/api/file/upload"),
        Response::json(R"({"success":true,"code":2000,"message":"ok","data":"https://cdn.zorvik.app/a/x.png"})"));
    Api::baseUrl = server.baseUrl();
    const QString picture = home + QStringLiteral("/picked.png");
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testsupport::pngBytes(Qt::blue, QSize(64, 48)));
    }
    // The picker is replaced by a coroutine that returns the prepared path at once, so no file
    // dialog opens.
    ImagePicker::setPickOverride([picture]() -> QCoro::Task<std::optional<QString>> { co_return picture; });
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);

    // Before any pick nothing is sent, and the user is told why.
    ASSERT_TRUE(press(page, QStringLiteral("上传图片")));
    settle();
    // The count without arguments covers requests of every kind, so nothing at all may have
    // reached the server.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("请先选择图片")));

    auto *image = page->findChild<QWidget *>(QStringLiteral("devAvatar"))->findChild<ExImage *>();
    ASSERT_NE(image, nullptr);
    QTest::mouseClick(image, Qt::LeftButton);
    ASSERT_TRUE(pump([&] { return DevPage::controller().pickedImage() == picture; }));

    // The upload is started through the controller and not through the button, because only the
    // controller call hands back the result to check.
    const ImgUrlBean bean = runTask(DevPage::controller().startUploadImg());
    EXPECT_TRUE(bean.isSuccess()) << bean.error.value_or(QString()).toStdString();
    ASSERT_EQ(server.requestCount("POST", QStringLiteral("/api/file/upload")), 1);
    // The body is searched for the PNG bytes and not compared as a whole, as an upload may wrap
    // them in further data. Finding them unchanged shows that the picture was not encoded again on
    // the way.
    EXPECT_TRUE(server.requests().first().body.contains(testsupport::pngBytes(Qt::blue, QSize(64, 48))));
}

TEST_F(DevPageTest, ClearPreferencesEmptiesTheStoreAndTheStoredSession)
{
    // The token is loaded, set and flushed first, so that there is a stored session for the
    // clearing to remove.
    runTask(SecureTokenStore::instance().load());
    SecureTokenStore::instance().setToken(QStringLiteral("token-u1-abcdefghijklmnop"));
    ASSERT_TRUE(runTask(SecureTokenStore::instance().flush()));
    runTask(prefs->setString(QStringLiteral("hasAgreedToTerms"), QStringLiteral("true")));
    runTask(prefs->setString(QStringLiteral("locale"), QStringLiteral("zh")));
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(press(page, QStringLiteral("清除本地sp存储数据")));
    ASSERT_TRUE(pump([this] { return !prefs->containsKey(QStringLiteral("locale")); }));
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("hasAgreedToTerms")));
    // The store is opened again from disk, because a key missing in memory alone would come back
    // at the next start.
    SpService &reopened = testsupport::reopenPrefs();
    EXPECT_FALSE(reopened.containsKey(QStringLiteral("locale")));
    EXPECT_FALSE(reopened.containsKey(QStringLiteral("hasAgreedToTerms")));
    // This flush runs while the token is still held in memory. The load further down must still
    // find nothing, so flushing after a clear may not write the held token back.
    ASSERT_TRUE(runTask(SecureTokenStore::instance().flush()));
    EXPECT_EQ(SecureTokenStore::instance().token(), QStringLiteral("token-u1-abcdefghijklmnop"))
        << "the running program keeps what it holds";
    // What the next start reads: no session, as on a first start.
    SecureTokenStore::resetInstance();
    // The new instance holds no token of its own, so what it returns after loading is what storage
    // contains.
    runTask(SecureTokenStore::instance().load());
    EXPECT_TRUE(SecureTokenStore::instance().token().isEmpty());
}

TEST_F(DevPageTest, MilestoneQueueShowsInOrderAndClearDropsTheWaitingOnes)
{
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(press(page, QStringLiteral("测试多个成就弹窗（队列）")));
    // Three dialogs are queued and shown one at a time: closing 七日坚持 brings up 百词达人, and the third
    // keeps waiting until the queue is cleared below.
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("已添加 3 个测试成就到队列")));
    ASSERT_TRUE(pump([] { return MilestoneUnlockDialog::current() != nullptr; }));
    EXPECT_EQ(MilestoneUnlockDialog::current()->milestone().title, QStringLiteral("七日坚持"));
    MilestoneUnlockDialog::current()->closeButton()->click();
    // The current dialog can be null between closing one and showing the next, so it is tested
    // before its title is read.
    ASSERT_TRUE(pump([] {
        return MilestoneUnlockDialog::current()
            && MilestoneUnlockDialog::current()->milestone().title == QStringLiteral("百词达人");
    }));
    // Back input does not dismiss an unlock dialog.
    EXPECT_TRUE(window->modalLayer()->handleBack());
    EXPECT_NE(MilestoneUnlockDialog::current(), nullptr);

    // Clearing drops only what is waiting. The dialog on screen stays and has to be closed by its
    // own button.
    ASSERT_TRUE(press(page, QStringLiteral("清空成就弹窗队列")));
    EXPECT_EQ(MilestoneDialogQueue::instance().pendingCount(), 0);
    MilestoneUnlockDialog::current()->closeButton()->click();
    // The pause leaves time for another dialog to appear, so its absence shows that the queue
    // really was empty.
    settle(200);
    EXPECT_EQ(MilestoneUnlockDialog::current(), nullptr);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
}

TEST_F(DevPageTest, IPv4LineSkipsLoopbackAndNonIPv4Addresses)
{
    struct Case {
        QList<DevController::NetworkInterfaceInfo> interfaces;
        QString expected;
    };
    const Case cases[] = {
        { { { QStringLiteral("lo"), { QHostAddress(QStringLiteral("127.0.0.1")) } } },
            QStringLiteral("未找到有效IPv4") },
        { { { QStringLiteral("eth0"),
                { QHostAddress(QStringLiteral("fe80::1")), QHostAddress(QStringLiteral("192.168.1.20")) } },
              { QStringLiteral("wlan0"),
                  { QHostAddress(QStringLiteral("10.0.0.7")), QHostAddress(QStringLiteral("2001:db8::2")) } } },
            QStringLiteral("eth0:192.168.1.20/wlan0:10.0.0.7/") },
    };
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    for (const Case &c : cases) {
        // The controller keeps this function after the call, and it refers to the table row. That
        // holds because the table outlives the loop and the source is replaced again below, before
        // the test ends.
        DevPage::controller().setInterfaceSource([&c] { return c.interfaces; });
        EXPECT_EQ(runTask(DevPage::controller().getLocalIpv4()), c.expected);
        settle(2);
        EXPECT_EQ(page->ipv4Line(), QStringLiteral("本机IPv4地址: ") + c.expected);
    }
    DevPage::controller().setInterfaceSource(
        []() -> QList<DevController::NetworkInterfaceInfo> { throw std::runtime_error("no interfaces"); });
    EXPECT_EQ(runTask(DevPage::controller().getLocalIpv4()), QStringLiteral("未获取到ipv4信息-失败"));
    // A failed lookup returns the failure text to the caller but leaves the last good line in
    // place, here the one from the second case.
    EXPECT_EQ(DevPage::controller().ipv4Text(), cases[1].expected);
}

TEST_F(DevPageTest, EveryButtonRunsWithoutTheSpeechStackOrHaptics)
{
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    // The labels are collected before anything is pressed. A press can rebuild the page and delete
    // its buttons, so the loop looks each button up again by label instead of keeping pointers.
    QStringList labels;
    for (QAbstractButton *b : page->buttons())
        if (!b->text().isEmpty() && !labels.contains(b->text()))
            labels << b->text();
    // The lower bound keeps the test from passing on a page that shows few buttons or none.
    ASSERT_GE(labels.size(), 30);
    QStringList toasts;
    for (const QString &label : labels) {
        if (!page->button(label))
            continue; // a label that changed with a rebuild ("测试中...")
        ASSERT_TRUE(press(page, label)) << label.toStdString();
        settle(40);
        toasts << takeToastsFromWindow(false);
        // An open dialog or another page would get in the way of the next press, so both are
        // cleared before the loop goes on.
        if (window->modalLayer()->hasOpen())
            window->modalLayer()->dismissAll();
        if (nav().currentPage() != page) {
            nav().back();
            ASSERT_TRUE(pump([page] { return nav().currentPage() == page; })) << label.toStdString();
        }
        EXPECT_TRUE(DevPage::controller().initialized());
    }
    settle(100);
    // Without a speech service the test reports it and the button is usable again.
    EXPECT_TRUE(DevPage::controller().ttsTestResult().startsWith(QStringLiteral("混合TTS测试异常: "))
        || DevPage::controller().ttsTestResult().startsWith(QStringLiteral("操作失败: ")));
    EXPECT_FALSE(DevPage::controller().isTtsTesting());
    EXPECT_EQ(page->ttsCacheLines(), QStringList{ QStringLiteral("状态: 混合TTS服务未初始化") });
    EXPECT_NE(page->button(QStringLiteral("测试混合TTS")), nullptr);
    // Its own views may show the raw detail; its toasts speak the app's Chinese.
    EXPECT_TRUE(toasts.contains(QStringLiteral("播放异常: 操作失败，请稍后重试"))) << toasts.join('|').toStdString();
    // Every toast collected in the loop is searched for words typical of raw C++ errors, so an
    // exception text passed straight to the user fails here.
    for (const QString &toast : toasts)
        for (const char *word : { "Service not found", "Exception", "std::", "what()" })
            EXPECT_FALSE(toast.contains(QLatin1String(word))) << toast.toStdString();
}

TEST_F(DevPageTest, ThePageAndItsListFollowTheTheme)
{
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    for (const bool dark : { true, false }) {
        // The count is taken before the change, as the check needs at least one new build for this
        // theme. Dark comes first, so that the light pass is a real change as well.
        const int builds = page->buildCount();
        setDark(dark);
        settle(10);
        EXPECT_GT(page->buildCount(), builds) << "the list is built again in the new theme";
        EXPECT_EQ(page->palette().color(QPalette::Window), DesignTokens::pageBackground(dark));
        const auto *host = page->findChild<QLabel *>(QStringLiteral("devHost"));
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->styleSheet().contains(DesignTokens::mainText(dark).name(QColor::HexArgb))) << dark;
        // The background of the list itself, away from every row.
        const QImage shot = page->scrollArea()->viewport()->grab().toImage();
        // The pixel lies 4 from the left edge at half height. Reading the rendered image catches a
        // viewport that paints its own background, which the palette check above would not notice.
        EXPECT_EQ(shot.pixelColor(4, shot.height() / 2).rgb(), DesignTokens::pageBackground(dark).rgb()) << dark;
        ASSERT_TRUE(testenv::savePng(window->grab(), testenv::artefactDir(QStringLiteral("devtools"))
            + (dark ? QStringLiteral("/dev_page_dark.png") : QStringLiteral("/dev_page_light.png"))));
    }
}

TEST_F(DevPageTest, EveryDeveloperPageFitsA700PxWindowInBothThemes)
{
    // The narrow width is set once, before any page opens, so each page is laid out at 700 from
    // the start.
    window->resize(700, 900);
    settle(10);
    const QString pages[] = { Routes::dev, Routes::devLog, Routes::devTestInput, Routes::devTtsTest };
    for (const QString &route : pages) {
        // Navigation is not awaited here; the pump below waits until the route is current. The log
        // viewer is opened without a file, so it has to fit in that state too.
        fw::fireAndForget(nav().toNamed(route), QStringLiteral("test open"));
        ASSERT_TRUE(pump([&] { return nav().currentName() == route; })) << route.toStdString();
        settle(20);
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(route.toStdString() + (dark ? " dark" : " light"));
            setDark(dark);
            settle(20);
            QWidget *page = nav().currentPage();
            ASSERT_NE(page, nullptr);
            // The page's ground, below every row, is dark exactly in the dark theme.
            const QImage ground = page->grab().toImage();
            // Lightness runs from 0 to 255, and 128 splits it in half. Comparing with the flag
            // checks both directions, so a light ground in the dark theme fails as much as the
            // reverse.
            EXPECT_EQ(ground.pixelColor(4, ground.height() - 4).lightness() < 128, dark);
            // The probe returns the widgets it found cut off, and comparing with an empty list
            // prints them when the check fails.
            EXPECT_EQ(testsupport::widgetsCutAtTheRight(page), QStringList());
            // The leading slash is dropped and the others become underscores, since a slash would
            // be taken as a directory: /a/b turns into a_b.
            const QString name = route.mid(1).replace(QLatin1Char('/'), QLatin1Char('_'));
            screenshot(QStringLiteral("devtools"), QStringLiteral("%1_700_%2").arg(name, dark ? "dark" : "light"));
        }
        // The light theme is restored before going back, so the next page starts from the same
        // state.
        setDark(false);
        nav().back();
        settle(20);
    }
}

TEST_F(DevPageTest, WholePageScreenshots)
{
    DevPage *page = openDev();
    ASSERT_NE(page, nullptr);
    // A fixed interface keeps the pictures independent of the machine's own network addresses.
    DevPage::controller().setInterfaceSource([] {
        return QList<DevController::NetworkInterfaceInfo>{ { QStringLiteral("eth0"),
            { QHostAddress(QStringLiteral("192.168.1.20")) } } };
    });
    runTask(DevPage::controller().getLocalIpv4());
    page->findChild<QCheckBox *>(QStringLiteral("devHolidayDebug"))->click();
    settle(40);
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // Each step is 40 pixels shorter than the visible height, so neighbouring pictures overlap and
    // a row cut at one edge is whole in the next.
    const int step = page->scrollArea()->viewport()->height() - 40;
    int part = 0;
    // The end is tested after the picture is saved, so the bottom is included. With a maximum of
    // 1500 and a step of 760, y takes 0, 760 and 1520; the scroll bar limits the last one to 1500,
    // and the loop ends with three pictures.
    for (int y = 0;; y += step) {
        bar->setValue(y);
        settle(10);
        const QString path
            = testenv::artefactDir(QStringLiteral("devtools")) + QStringLiteral("/dev_page_%1.png").arg(part++);
        ASSERT_TRUE(testenv::savePng(window->grab(), path));
        if (y >= bar->maximum())
            break;
    }
    // Fewer than two pictures would mean that the page had no more to scroll to, so the loop never
    // got past the first screen.
    EXPECT_GE(part, 2);
}

} // namespace
