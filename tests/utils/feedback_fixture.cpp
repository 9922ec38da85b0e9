/*
 * Supplies the shared window setup for the toast and dialog tests, plus the pixel measures they
 * use. SetUp turns toast animations off and shows a real window holding one page; TearDown undoes
 * both. A test can swap the page, list the toast bars on show and grab the window as an image. The
 * colour functions then compare that image with an expected blend.
 */
#include "feedback_fixture.h"

#include "utils/log_utils.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace feedbacktest {

void SolidPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_split) {
        painter.fillRect(rect(), m_colour);
        return;
    }
    painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::black);
    // Taking the width minus the left half gives an odd column to the white side: at width 5,
    // black covers 0 to 1 and white 2 to 4.
    painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::white);
}

void WindowFixture::SetUp()
{
    LogUtils::resetFilters();
    ToastBar::setAnimationsEnabled(false);
    window = std::make_unique<fw::AppWindow>();
    setPage(Qt::white);
    window->show();
    // A failed assertion here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(fw::AppWindow::current(), window.get());
}

void WindowFixture::TearDown()
{
    window.reset();
    ToastBar::setAnimationsEnabled(true);
}

void WindowFixture::setPage(QColor colour, bool split)
{
    // The pointer is null on the first call, and again once Qt has destroyed the page, so a stale
    // page is not deleted twice.
    if (page)
        delete page;
    auto *solid = new SolidPage(colour, split);
    window->routeHost()->addWidget(solid);
    window->routeHost()->setCurrentWidget(solid);
    page = solid;
}

QList<ToastBar *> WindowFixture::bars() const
{
    QList<ToastBar *> out;
    for (QWidget *w : window->toastLayer()->toasts()) {
        if (auto *bar = qobject_cast<ToastBar *>(w))
            out << bar;
    }
    return out;
}

QImage WindowFixture::shot() const
{
    return window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int colourDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor blend(const QColor &base, const QColor &over, qreal opacity)
{
    // Rounds instead of truncating: black at opacity 0.25 over white gives 191.25, hence 191 per
    // channel.
    auto mix = [&](int b, int o) { return qRound(b * (1 - opacity) + o * opacity); };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()), mix(base.blue(), over.blue()));
}

int nearestDistance(const QImage &image, const QRect &area, const QColor &target)
{
    // 255 is the largest possible channel difference, so an area wholly outside the image reports
    // that value.
    int best = 255;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::min(best, colourDistance(image.pixelColor(x, y), target));
    return best;
}

} // namespace feedbacktest
