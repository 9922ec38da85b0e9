#include "feedback_fixture.h"

#include "framework/clock.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/toast_utils.h"
#include "widgets/toasts/toast_bar.h"

#include <QSet>

#include <functional>
#include <vector>

using namespace feedbacktest;

namespace {

// The duplicate guard is process-wide and never reset: every test uses messages of its own.
QString uniq(const QString &text)
{
    static int counter = 0;
    return text + QStringLiteral(" #") + QString::number(++counter);
}

class ToastTest : public WindowFixture {
protected:
    // Whether the call added a bar to the layer.
    bool showsNewBar(const std::function<void()> &call)
    {
        QSet<ToastBar *> before;
        for (ToastBar *bar : bars())
            before.insert(bar);
        call();
        for (ToastBar *bar : bars()) {
            if (!before.contains(bar))
                return true;
        }
        return false;
    }

    fw::ScopedManualClock time;
};

struct GuardStep {
    qint64 atMs;
    int toast; // index into the case's toasts
    bool shown;
};

struct GuardCase {
    const char *name;
    std::vector<std::tuple<QString, QString, ToastType>> toasts; // title, message, kind
    std::vector<GuardStep> steps;
};

TEST_F(ToastTest, DuplicateGuardCountsFromTheLastShownToast)
{
    const ToastType e = ToastType::error;
    const std::vector<GuardCase> cases = {
        {"again within 4.9 s", {{"错误", "网络错误", e}}, {{0, 0, true}, {4900, 0, false}}},
        {"4.999 s truncates to 4 s", {{"错误", "网络错误", e}}, {{0, 0, true}, {4999, 0, false}}},
        {"again after 5.0 s", {{"错误", "网络错误", e}}, {{0, 0, true}, {5000, 0, true}}},
        {"0, 3 and 6 s", {{"错误", "网络错误", e}}, {{0, 0, true}, {3000, 0, false}, {6000, 0, true}}},
        {"other title", {{"错误", "网络错误", e}, {"失败", "网络错误", e}}, {{0, 0, true}, {100, 1, true}}},
        {"other kind", {{"错误", "网络错误", e}, {"错误", "网络错误", ToastType::warning}}, {{0, 0, true}, {100, 1, true}}},
        {"alternating A B A", {{"提示", "甲", ToastType::info}, {"提示", "乙", ToastType::info}},
         {{0, 0, true}, {100, 1, true}, {200, 0, true}}},
        {"clock set back", {{"错误", "网络错误", e}}, {{0, 0, true}, {-60000, 0, true}}},
    };
    for (const GuardCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Unique texts per case, so an earlier case cannot suppress this one.
        std::vector<std::tuple<QString, QString, ToastType>> toasts;
        const QString suffix = uniq(QString());
        for (const auto &[title, message, kind] : c.toasts)
            toasts.emplace_back(title, message + suffix, kind);
        const qint64 start = time.clock.nowMs() + 100000;
        for (const GuardStep &step : c.steps) {
            time.clock.setNowMs(start + step.atMs);
            const auto &[title, message, kind] = toasts[step.toast];
            EXPECT_EQ(showsNewBar([&title = title, &message = message, &kind = kind] {
                ToastUtils::showUnifiedToast(message, title, kind);
            }),
                step.shown)
                << "at " << step.atMs << " ms";
        }
    }
}

struct KindCase {
    const char *name;
    std::function<void(const QString &)> show;
    QString title;
    ToastType type;
    int durationMs;
    QRgb colour;
    QRgb textColour;
};

TEST_F(ToastTest, EachKindShowsItsTextsColoursAndDuration)
{
    const std::vector<KindCase> cases = {
        {"success", [](const QString &m) { ToastUtils::showSuccess(m); }, "成功", ToastType::success, 3000, 0xFF4CAF50, 0xFF388E3C},
        {"error", [](const QString &m) { ToastUtils::showError(m); }, "错误", ToastType::error, 3000, 0xFFF44336, 0xFFD32F2F},
        {"error with title", [](const QString &m) { ToastUtils::showError(m, "上传失败"); }, "上传失败", ToastType::error, 3000,
         0xFFF44336, 0xFFD32F2F},
        {"warning", [](const QString &m) { ToastUtils::showWarning(m); }, "警告", ToastType::warning, 3000, 0xFFFF9800, 0xFFF57C00},
        {"info", [](const QString &m) { ToastUtils::showInfo(m); }, "提示", ToastType::info, 3000, 0xFF2196F3, 0xFF1976D2},
        {"loading", [](const QString &m) { ToastUtils::showLoading(m); }, "加载中", ToastType::loading, 1000, 0xFF9C27B0, 0xFF7B1FA2},
        {"instance show", [](const QString &m) { runTask(ToastUtils::getIns().show(m)); }, "提示", ToastType::info, 3000,
         0xFF2196F3, 0xFF1976D2},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = uniq(QStringLiteral("操作"));
        c.show(message);
        ASSERT_EQ(bars().size(), 1);
        QPointer<ToastBar> bar = bars().first();
        EXPECT_EQ(bar->title(), c.title);
        EXPECT_EQ(bar->message(), message);
        EXPECT_EQ(bar->type(), c.type);
        EXPECT_EQ(bar->durationMs(), c.durationMs);

        // What is painted: the bar's tint over the white page, the icon in its shade and the title
        // in the shade 700, darkened as far as it must be to read on the bar.
        const QImage image = shot();
        const QRect g = bar->geometry();
        const QColor tint = image.pixelColor(g.right() - 10, g.center().y());
        EXPECT_LE(colourDistance(tint, blend(Qt::white, QColor::fromRgba(c.colour), 0.15)), 3) << tint.name().toStdString();
        EXPECT_LE(nearestDistance(image, QRect(g.left() + 20, g.center().y() - 14, 28, 28), QColor::fromRgba(c.colour)), 6);
        EXPECT_LE(nearestDistance(image, QRect(g.left() + 60, g.top() + 16, 60, 20), bar->textColour()), 24);
        // Of the kind's own hue still: nearer its shade 700 than the plain main text is.
        EXPECT_LT(colourDistance(bar->textColour(), QColor::fromRgba(c.textColour)),
                  colourDistance(DesignTokens::mainText(false), QColor::fromRgba(c.textColour)));

        // It stays for its duration, then goes.
        time.clock.advance(c.durationMs - 1);
        EXPECT_FALSE(bar.isNull() || bar->isLeaving());
        time.clock.advance(1);
        EXPECT_TRUE(bars().isEmpty());
        testsupport::spinEvents(0);
        EXPECT_TRUE(bar.isNull());
    }
}

TEST_F(ToastTest, AnEmptyMessageKeepsItsLine)
{
    ToastUtils::showInfo(QString(), uniq(QStringLiteral("空")));
    ASSERT_EQ(bars().size(), 1);
    const ToastBar *bar = bars().first();
    EXPECT_EQ(bar->message(), QString());
    ToastUtils::showInfo(QStringLiteral("有内容"), uniq(QStringLiteral("非空")));
    ASSERT_EQ(bars().size(), 2);
    EXPECT_EQ(bars()[0]->height(), bars()[1]->height());
}

TEST_F(ToastTest, ToastsStackAtTheTopWithoutOverlapping)
{
    ToastUtils::showSuccess(uniq(QStringLiteral("已保存")));
    ToastUtils::showError(uniq(QStringLiteral("一条很长的错误消息，") + QString(40, QChar(0x5B57))));
    ToastUtils::showWarning(uniq(QStringLiteral("注意")));
    const QList<ToastBar *> shown = bars();
    ASSERT_EQ(shown.size(), 3);
    for (int i = 0; i < shown.size(); ++i) {
        const QRect g = shown[i]->geometry();
        EXPECT_TRUE(window->rect().contains(g));
        EXPECT_NEAR(g.center().x(), window->width() / 2, 1);
        EXPECT_GE(g.height(), shown[i]->heightForWidth(g.width()));
        if (i > 0) {
            const QRect above = shown[i - 1]->geometry();
            EXPECT_FALSE(above.intersects(g));
            EXPECT_GT(g.top(), above.top());
        }
    }
    EXPECT_LT(shown[0]->geometry().top(), window->height() / 4);
    // The long message wraps instead of being cut: its bar is taller than a one-line one.
    EXPECT_GT(shown[1]->height(), shown[0]->height());
}

TEST_F(ToastTest, ASwipeSidewaysDismissesTheBar)
{
    ToastUtils::showInfo(uniq(QStringLiteral("滑走")));
    ASSERT_EQ(bars().size(), 1);
    QPointer<ToastBar> bar = bars().first();
    const QPoint start = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(140, 5)), bar->mapToGlobal(QPointF(start + QPoint(140, 5))),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(140, 5));
    EXPECT_TRUE(bars().isEmpty());

    // A click without a drag leaves it alone.
    ToastUtils::showInfo(uniq(QStringLiteral("点一下")));
    ASSERT_EQ(bars().size(), 1);
    QTest::mouseClick(bars().first(), Qt::LeftButton);
    EXPECT_EQ(bars().size(), 1);
}

TEST_F(ToastTest, TheBarShowsABlurOfThePageBehindIt)
{
    // Black left half, white right half: the bar is centred on the border between them.
    setPage(Qt::white, true);
    ToastUtils::showInfo(uniq(QStringLiteral("模糊")));
    ASSERT_EQ(bars().size(), 1);
    const ToastBar *bar = bars().first();
    EXPECT_TRUE(bar->hasBackdrop());
    const QImage image = shot();
    const QRect g = bar->geometry();
    const int y = g.bottom() - 8;
    const int mid = window->width() / 2;
    // The blur lies under a nearly opaque surface: the black half only faintly darkens the bar,
    // more far from the border than near it, where the blur mixes both halves.
    const QColor farLeft = image.pixelColor(g.left() + 8, y);
    const QColor nearLeft = image.pixelColor(mid - 6, y);
    const QColor farRight = image.pixelColor(g.right() - 8, y);
    EXPECT_GT(farLeft.lightness(), 200) << "the black page shows through";
    EXPECT_LT(farLeft.lightness(), farRight.lightness());
    EXPECT_LE(farLeft.lightness(), nearLeft.lightness());
}

TEST_F(ToastTest, AnimatedBarSlidesInThenLeavesAfterItsTime)
{
    ToastBar::setAnimationsEnabled(true);
    ToastUtils::showLoading(uniq(QStringLiteral("动画")));
    ASSERT_EQ(bars().size(), 1);
    QPointer<ToastBar> bar = bars().first();
    // Let the entrance finish, then run out the one second of a loading toast.
    testsupport::spinEvents(ToastBar::animationMs + 100);
    EXPECT_FALSE(bar->isLeaving());
    time.clock.advance(1000);
    EXPECT_TRUE(bar->isLeaving());
    EXPECT_TRUE(testsupport::waitUntil([&] { return bar.isNull(); }, 3000));
    EXPECT_TRUE(bars().isEmpty());
}

TEST(ToastWithoutWindow, IsLoggedAndDroppedThenShownOnceAWindowExists)
{
    ToastBar::setAnimationsEnabled(false);
    ASSERT_EQ(fw::AppWindow::current(), nullptr);
    const QString message = uniq(QStringLiteral("还没有窗口"));
    {
        LogCapture log(QStringLiteral("ToastUtils"));
        ToastUtils::showError(message);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.first().message.contains(message));
    }

    // The dropped call did not arm the guard: the same toast shows as soon as there is a window.
    fw::AppWindow window;
    window.show();
    ToastUtils::showError(message);
    ASSERT_EQ(window.toastLayer()->count(), 1);
    EXPECT_EQ(qobject_cast<ToastBar *>(window.toastLayer()->toasts().first())->message(), message);
    ToastBar::setAnimationsEnabled(true);
}

} // namespace
