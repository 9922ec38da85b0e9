/*
 * Pushes a ready-made page through PageAnimationUtils::navigateTo on a real navigator and checks
 * the slide in, the slide out and the value the task ends with. The navigator is a singleton, so
 * the test gives it a host and a start route first and detaches the host at the end.
 */
#include "framework/navigator.h"
#include "support/run_task.h"
#include "utils/page_animation_utils.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>

namespace {

// Takes the last child found as the newest, which relies on Qt listing children in the order they
// were added. Null means no animation, so callers assert before use.
QPropertyAnimation *newestAnimation(const QWidget &host)
{
    const auto all = host.findChildren<QPropertyAnimation *>();
    return all.isEmpty() ? nullptr : all.last();
}

// The standard push: the built page slides in from the right for 350 ms on an ease-out cubic
// curve, leaves the same way, and the push completes with the pop result.
TEST(PageAnimationUtils, NavigateToSlidesTheBuiltPageInAndOut)
{
    QStackedWidget host;
    host.resize(400, 300);
    fw::Navigator &nav = fw::Navigator::instance();
    nav.setHost(&host);
    fw::RoutePage start;
    start.name = QStringLiteral("/start");
    start.page = [](const fw::RouteContext &) { return new QLabel(QStringLiteral("start")); };
    nav.setRoutes({start});
    host.show();
    nav.offAllNamed(QStringLiteral("/start"));
    nav.setAnimationsEnabled(true);

    auto *page = new QLabel(QStringLiteral("detail"));
    // The task is kept and not yet awaited, because it ends only with the pop. The page must
    // already be current when the call returns.
    QCoro::Task<QVariant> pushed = PageAnimationUtils::navigateTo(page);
    EXPECT_EQ(nav.currentPage(), page) << "the built page itself is pushed";
    QPropertyAnimation *in = newestAnimation(host);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->duration(), 350);
    EXPECT_EQ(in->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_EQ(in->propertyName(), QByteArray("pos"));
    EXPECT_EQ(in->startValue().toPoint(), QPoint(host.width(), 0)) << "from the right edge";
    EXPECT_EQ(in->endValue().toPoint(), QPoint(0, 0));

    ASSERT_TRUE(nav.back(QStringLiteral("picked")));
    QPropertyAnimation *out = newestAnimation(host);
    ASSERT_NE(out, nullptr);
    // The pop has an animation of its own, not the first one run backwards.
    EXPECT_NE(out, in);
    EXPECT_EQ(out->duration(), 350);
    EXPECT_EQ(out->endValue().toPoint(), QPoint(host.width(), 0));
    EXPECT_EQ(runTask(std::move(pushed), 2000), QVariant(QStringLiteral("picked")));

    nav.setAnimationsEnabled(false);
    // The navigator outlives the local host and must not keep a pointer to it.
    nav.setHost(nullptr);
}

} // namespace
