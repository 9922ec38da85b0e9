#include "framework/navigator.h"
#include "framework/page_transition.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>

#include <functional>

namespace {

using fw::PageTransition;
using fw::Transition;

QPixmap snapshot()
{
    QPixmap pixmap(400, 300);
    pixmap.fill(Qt::gray);
    return pixmap;
}

/// Drives `animation` to its end and waits until it and its overlays are gone.
void finish(QStackedWidget &host, QAbstractAnimation *animation)
{
    QPointer<QAbstractAnimation> guard(animation);
    animation->setCurrentTime(animation->duration());
    ASSERT_TRUE(testsupport::waitUntil([&] { return guard.isNull(); }, 2000));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return host.findChildren<QLabel *>(Qt::FindDirectChildrenOnly).size() == host.count(); }, 2000))
        << "the snapshots go with the animation";
}

TEST(PageTransition, EachChangePlaysTheTimingOfItsPages)
{
    enum Styling { none, incomingStyled, leavingStyled, leavingLeaveStyle };
    const struct Case {
        const char *name;
        Transition transition;
        bool isBack;
        Styling styling;
        int ms;
        QEasingCurve::Type curve;
        QByteArray property;
    } cases[] = {
        {"default fade", Transition::Default, false, none, PageTransition::defaultFadeMs, QEasingCurve::OutCubic,
         "opacity"},
        {"default slide in", Transition::Slide, false, none, PageTransition::defaultSlideMs, QEasingCurve::OutCubic, "pos"},
        {"default slide out", Transition::Slide, true, none, PageTransition::defaultSlideMs, QEasingCurve::OutCubic, "pos"},
        {"styled page slides in", Transition::Slide, false, incomingStyled, 350, QEasingCurve::OutCubic, "pos"},
        {"styled page slides out", Transition::Slide, true, leavingStyled, 350, QEasingCurve::OutCubic, "pos"},
        {"a pop keeps the default when only the page below is styled", Transition::Slide, true, incomingStyled,
         PageTransition::defaultSlideMs, QEasingCurve::OutCubic, "pos"},
        {"a leave style wins over the route's form", Transition::Slide, false, leavingLeaveStyle, 400,
         QEasingCurve::InOutCubic, "opacity"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStackedWidget host;
        host.resize(400, 300);
        auto *before = new QLabel(QStringLiteral("before"));
        auto *after = new QLabel(QStringLiteral("after"));
        host.addWidget(before);
        host.addWidget(after);
        host.setCurrentWidget(after);
        host.show();
        if (c.styling == incomingStyled)
            PageTransition::setStyle(after, 350, QEasingCurve::OutCubic);
        if (c.styling == leavingStyled)
            PageTransition::setStyle(before, 350, QEasingCurve::OutCubic);
        if (c.styling == leavingLeaveStyle)
            PageTransition::setLeaveStyle(before, Transition::Fade, 400, QEasingCurve::InOutCubic);

        auto *animation =
            qobject_cast<QPropertyAnimation *>(PageTransition::play(&host, snapshot(), c.transition, c.isBack, before));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->duration(), c.ms);
        EXPECT_EQ(animation->easingCurve().type(), c.curve);
        EXPECT_EQ(animation->propertyName(), c.property);
        EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
        EXPECT_EQ(host.findChildren<QPropertyAnimation *>().size(), 1) << "one animation per change";
        finish(host, animation);
    }
}

TEST(PageTransition, NothingPlaysWithoutASnapshotOrForNone)
{
    QStackedWidget host;
    host.addWidget(new QLabel(QStringLiteral("page")));
    host.show();
    EXPECT_EQ(PageTransition::play(&host, QPixmap(), Transition::Slide, false), nullptr);
    EXPECT_EQ(PageTransition::play(&host, snapshot(), Transition::None, false), nullptr);
    EXPECT_EQ(PageTransition::play(nullptr, snapshot(), Transition::Fade, false), nullptr);
    EXPECT_TRUE(host.findChildren<QPropertyAnimation *>().isEmpty());
    EXPECT_EQ(host.findChildren<QLabel *>(Qt::FindDirectChildrenOnly).size(), 1);
}

// Through the navigator: the page being replaced decides the replacement's timing; a styled
// pushed page times its push and its pop.
TEST(PageTransition, TheNavigatorHandsThePagesOver)
{
    QStackedWidget host;
    host.resize(400, 300);
    fw::Navigator nav;
    nav.setHost(&host);
    auto route = [](const QString &name, Transition transition = Transition::Default) {
        fw::RoutePage page;
        page.name = name;
        page.page = [name](const fw::RouteContext &) { return new QLabel(name); };
        page.transition = transition;
        return page;
    };
    nav.setRoutes({route(QStringLiteral("/splash")), route(QStringLiteral("/home"))});
    host.show();
    nav.offAllNamed(QStringLiteral("/splash"));
    auto newest = [&]() -> QPropertyAnimation * {
        const auto all = host.findChildren<QPropertyAnimation *>();
        return all.isEmpty() ? nullptr : all.last();
    };

    PageTransition::setLeaveStyle(nav.currentPage(), Transition::Fade, 400, QEasingCurve::InOutCubic);
    nav.offAllNamed(QStringLiteral("/home"));
    QPropertyAnimation *fade = newest();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 400);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::InOutCubic);
    finish(host, fade);

    auto *detail = new QLabel(QStringLiteral("detail"));
    PageTransition::setStyle(detail, 350, QEasingCurve::OutCubic);
    auto pushed = nav.to([detail](const fw::RouteContext &) { return detail; }, {}, {}, QStringLiteral("/detail"),
                         Transition::Slide);
    QPropertyAnimation *in = newest();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->duration(), 350);
    EXPECT_EQ(in->propertyName(), QByteArray("pos"));
    finish(host, in);
    ASSERT_TRUE(nav.back(7));
    QPropertyAnimation *out = newest();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->duration(), 350);
    EXPECT_EQ(runTask(std::move(pushed), 2000), QVariant(7));
}

} // namespace
