// The home bottom bar over the page that scrolls under it.
#include "support/app_harness.h"
#include "support/frozen_animation_clock.h"

#include "modules/home/views/home_bottom_bar.h"

#include <QPainter>

namespace {

/// Black and white squares of 6 px: whatever shows through a surface over them shows as a pattern.
class Checker : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int y = 0; y < height(); y += 6)
            for (int x = 0; x < width(); x += 6)
                p.fillRect(x, y, 6, 6, ((x + y) / 6) % 2 ? Qt::black : Qt::white);
    }
};

class HomeBottomBarTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startServices();
        quietUi();
    }
};

// The last card of a tab scrolled under the bar: nothing of it shows through the bar between the
// items, in either look, on a narrow and a wide window.
TEST_F(HomeBottomBarTest, ThePageUnderTheBarDoesNotShowThroughIt)
{
    for (const bool dark : { false, true }) {
        setDark(dark);
        for (const int width : { 700, 1400 }) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(width).arg(dark ? "dark" : "light").toStdString());
            showBareWindow(QSize(width, 300));
            auto *page = new Checker(window.get());
            page->setGeometry(window->rect());
            page->show();
            auto *bar = new HomeBottomBar({}, window.get());
            bar->setGeometry(0, 300 - HomeBottomBar::barHeight, width, HomeBottomBar::barHeight);
            bar->show();
            bar->raise();
            testsupport::SteppedAnimationClock animations;
            bar->enter();
            animations.step(400);
            testsupport::spinEvents(0);
            const QImage shot = window->grab().toImage();
            const qreal ratio = shot.devicePixelRatio();
            // Between the first and the second item, under the labels' line: the bar's own fill.
            const int x0 = bar->itemRect(0).right() - 8;
            int lightest = 0;
            int darkest = 255;
            for (int y = bar->y() + 30; y < bar->y() + 38; ++y)
                for (int x = x0; x < x0 + 16; ++x) {
                    const int l = shot.pixelColor(int(x * ratio), int(y * ratio)).lightness();
                    lightest = std::max(lightest, l);
                    darkest = std::min(darkest, l);
                }
            EXPECT_LE(lightest - darkest, 1) << "the squares under the bar show through it";
            screenshot(QStringLiteral("home"),
                QStringLiteral("bottom_bar_over_page_%1_%2").arg(width).arg(dark ? "dark" : "light"));
            window.reset();
        }
    }
}

} // namespace
