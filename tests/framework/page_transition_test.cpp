/*
 * Tests how page changes in a QStackedWidget are animated, first by calling fw::PageTransition
 * directly and then through fw::Navigator. The direct tests style the pages, start a change with
 * play(), or with begin() and a later join(), and read duration, curve and property from the
 * animation they get back. The navigator tests look the animation up among the host's children and
 * judge it by pixels from fw::shownPicture and by the paint counts of CountedPage. Time is moved
 * by hand with setCurrentTime(), and the event loop is spun just where a paint or a deletion has
 * to arrive, so a check that directly follows a navigation describes the state at the moment the
 * call returned.
 */
#include "framework/navigator.h"
#include "framework/page_transition.h"
#include "framework/picture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

using fw::PageTransition;
using fw::Transition;

// An opaque picture of the size the animated hosts have. It must not be a null pixmap, because
// play() answers that with no animation.
QPixmap snapshot()
{
    QPixmap pixmap(400, 300);
    pixmap.fill(Qt::gray);
    return pixmap;
}

/// Drives `animation` to its end and waits until it and its overlays are gone.
void finish(QStackedWidget &host, QAbstractAnimation *animation)
{
    // The QPointer turns null when the animation is deleted, which the raw pointer could not tell.
    // Callers must read everything they need from the animation before they call finish().
    QPointer<QAbstractAnimation> guard(animation);
    // Reaching the full duration stops a forward animation at once, so the test need not wait out
    // the real time.
    animation->setCurrentTime(animation->duration());
    ASSERT_TRUE(testsupport::waitUntil([&] { return guard.isNull(); }, 2000));
    // This works only for hosts whose pages are all QLabels: the overlays are labels too, so the
    // direct child labels equal the page count just when no overlay is left. Tests with
    // CountedPage pages wait for an empty label list instead.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return host.findChildren<QLabel *>(Qt::FindDirectChildrenOnly).size() == host.count(); }, 2000))
        << "the snapshots go with the animation";
}

TEST(PageTransition, EachChangePlaysTheTimingOfItsPages)
{
    // Says which of the two pages gets a style and of which kind. A leave style also names a
    // transition form, while the other kind holds a duration and a curve.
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
        // play() runs after the switch, so the incoming page is already current, and the leaving
        // one is passed separately as `before`.
        host.setCurrentWidget(after);
        host.show();
        if (c.styling == incomingStyled)
            PageTransition::setStyle(after, 350, QEasingCurve::OutCubic);
        // The leaving page's style counts on the way back: with isBack set, 350 ms on `before`
        // gives a 350 ms slide, while the same style on `after` leaves the default duration.
        if (c.styling == leavingStyled)
            PageTransition::setStyle(before, 350, QEasingCurve::OutCubic);
        // The route asks for a slide, yet the animated property has to be "opacity" with 400 ms,
        // which shows that the form itself is replaced and not just the timing.
        if (c.styling == leavingLeaveStyle)
            PageTransition::setLeaveStyle(before, Transition::Fade, 400, QEasingCurve::InOutCubic);

        // The cast gives null both when nothing plays and when the animation is of another type,
        // so the assertion below covers both cases.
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

// A change begun before its page is built ends up timed as the same change played once the page
// is shown: whichever page styles it, and however.
TEST(PageTransition, ABegunChangeIsTimedAsThePlayedOne)
{
    // There is no style on the leaving page other than a leave style here, since every change in
    // this test goes forward.
    enum Styling { none, incomingStyled, incomingStyledWithoutDuration, leavingLeaveStyle };
    const struct Case {
        const char *name;
        Styling styling;
    } cases[] = {
        { "unstyled", none },
        { "the page that comes in styles it", incomingStyled },
        { "the page that comes in gives a curve and no duration", incomingStyledWithoutDuration },
        { "the page that goes has a leave style", leavingLeaveStyle },
    };
    for (const Transition transition : { Transition::Default, Transition::Fade, Transition::Slide }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", form " << int(transition));
            // Applied alike to the pages of both hosts, so any difference between the two
            // animations comes from the way the change was started.
            auto style = [&](QWidget *before, QWidget *after) {
                if (c.styling == incomingStyled)
                    PageTransition::setStyle(after, 350, QEasingCurve::InOutCubic);
                // A duration of 0 goes with a curve of its own. The expected result is not written
                // down as a number but taken from play(), so this case holds both paths to the
                // same reading of 0.
                if (c.styling == incomingStyledWithoutDuration)
                    PageTransition::setStyle(after, 0, QEasingCurve::InOutCubic);
                // The form, Slide, differs from two of the three route forms in the loop, so
                // comparing the property name shows whether begin() already took it from the
                // leaving page.
                if (c.styling == leavingLeaveStyle)
                    PageTransition::setLeaveStyle(before, Transition::Slide, 400, QEasingCurve::OutBack);
            };

            QStackedWidget played;
            played.resize(400, 300);
            auto *playedBefore = new QLabel(QStringLiteral("before"));
            auto *playedAfter = new QLabel(QStringLiteral("after"));
            played.addWidget(playedBefore);
            played.addWidget(playedAfter);
            style(playedBefore, playedAfter);
            played.setCurrentWidget(playedAfter);
            played.show();
            auto *expected = qobject_cast<QPropertyAnimation *>(
                PageTransition::play(&played, snapshot(), transition, false, playedBefore));
            ASSERT_NE(expected, nullptr);

            QStackedWidget begun;
            begun.resize(400, 300);
            auto *before = new QLabel(QStringLiteral("before"));
            begun.addWidget(before);
            begun.show();
            auto *after = new QLabel(QStringLiteral("after"));
            style(before, after);
            // The incoming page is not in the host yet and is not handed over, so whatever its
            // style asks for can reach the animation only through join().
            auto *animation =
                qobject_cast<QPropertyAnimation *>(PageTransition::begin(&begun, snapshot(), transition, before));
            ASSERT_NE(animation, nullptr);
            // The order matters: join() is given the host and no page, so the new page has to be
            // added and made current first.
            begun.addWidget(after);
            begun.setCurrentWidget(after);
            PageTransition::join(animation, &begun);

            EXPECT_EQ(animation->duration(), expected->duration());
            EXPECT_EQ(animation->easingCurve().type(), expected->easingCurve().type());
            EXPECT_EQ(animation->propertyName(), expected->propertyName());
            EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
            // Both animations are finished only after the comparisons, because finishing deletes
            // them.
            finish(played, expected);
            finish(begun, animation);
        }
    }
}

// Each of the three calls lacks one thing: a picture, a form that moves, or a host. All must
// return null, and the single label left at the end is the page itself, so no overlay was put up.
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
    // Builds a route whose page is a label showing the route's name. The name is captured by value
    // because the builder outlives this call.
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
    // Takes the last animation in child order, or null when there is none. Each change is finished
    // before the next one starts, so a finished animation is not mistaken for the new one.
    auto newest = [&]() -> QPropertyAnimation * {
        const auto all = host.findChildren<QPropertyAnimation *>();
        return all.isEmpty() ? nullptr : all.last();
    };

    // The style must be on the page before the replacement, while it is still the current one. The
    // route's own transition is Default, so the 400 ms can come only from here.
    PageTransition::setLeaveStyle(nav.currentPage(), Transition::Fade, 400, QEasingCurve::InOutCubic);
    nav.offAllNamed(QStringLiteral("/home"));
    QPropertyAnimation *fade = newest();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 400);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::InOutCubic);
    finish(host, fade);

    // The page is made ahead of its builder so that it can be styled before the navigator sees it.
    auto *detail = new QLabel(QStringLiteral("detail"));
    PageTransition::setStyle(detail, 350, QEasingCurve::OutCubic);
    auto pushed = nav.to([detail](const fw::RouteContext &) { return detail; }, {}, {}, QStringLiteral("/detail"),
                         Transition::Slide);
    QPropertyAnimation *in = newest();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->duration(), 350);
    EXPECT_EQ(in->propertyName(), QByteArray("pos"));
    finish(host, in);
    // On the pop the styled page is the one that leaves, so its 350 ms apply again. The 7 becomes
    // the result of the task kept in `pushed`, which is read at the end.
    ASSERT_TRUE(nav.back(7));
    QPropertyAnimation *out = newest();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->duration(), 350);
    EXPECT_EQ(runTask(std::move(pushed), 2000), QVariant(7));
}

/// A page that counts its paints.
class CountedPage : public QWidget {
public:
    // Fills its whole area with one flat colour, so a single pixel tells which page is showing.
    // Rendering a widget into a pixmap also sends it a paint event, so `paints` counts pictures
    // taken that way as well as paints on the screen.
    explicit CountedPage(QColor colour) : m_colour(colour) { }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};

// A push from a page that is on the screen: its picture is copied from there, the change's first
// frame is on the screen when the call returns and already shows the slide's first step, and the
// page the slide covers is not painted under it frame after frame.
TEST(PageTransition, AChangeStartsFromWhatTheScreenShowsAndShowsItsFirstStepAtOnce)
{
    QWidget window;
    window.resize(400, 300);
    auto *host = new QStackedWidget(&window);
    host->resize(400, 300);
    fw::Navigator nav;
    nav.setHost(host);
    auto *home = new CountedPage(Qt::darkBlue);
    nav.setRoutes({ fw::RoutePage{ QStringLiteral("/home"), [home](const fw::RouteContext &) { return home; } } });
    window.show();
    nav.offAllNamed(QStringLiteral("/home"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return home->paints > 0; }, 2000));
    testsupport::spinEvents(0); // the turn after the first paint: it is on the screen

    auto *detail = new CountedPage(Qt::darkRed);
    // Counts the paint events of the widget it is installed on. It returns false so that the
    // widget still gets each event and paints itself.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    // Read just before the push: an equal count afterwards means the leaving page was not rendered
    // again to obtain its picture.
    const int homePaints = home->paints;
    auto pushed = nav.to(
        [detail](const fw::RouteContext &) { return detail; }, {}, {}, QStringLiteral("/detail"), Transition::Slide);
    EXPECT_EQ(home->paints, homePaints) << "the leaving page is not painted again for its picture";
    auto *animation = host->findChild<QPropertyAnimation *>();
    ASSERT_NE(animation, nullptr);
    // A slide uses two nested labels: the animation moves the inner one with the incoming page,
    // and its parent holds the still picture of the leaving page.
    auto *incoming = qobject_cast<QLabel *>(animation->targetObject());
    ASSERT_NE(incoming, nullptr);
    auto *under = qobject_cast<QLabel *>(incoming->parentWidget());
    ASSERT_NE(under, nullptr);
    EXPECT_FALSE(under->pixmap().hasAlphaChannel());
    EXPECT_TRUE(under->testAttribute(Qt::WA_OpaquePaintEvent)) << "what it covers is not painted";
    const QImage leaving = under->pixmap().toImage();
    EXPECT_EQ(leaving.pixelColor(200, 150), QColor(Qt::darkBlue)) << "the picture is the leaving page";
    // The slide starts at the right edge, x = 400, and ends at 0, so a value strictly between them
    // means that the first step has already been taken.
    EXPECT_LT(incoming->x(), host->width()) << "the first frame already moves";
    EXPECT_GT(incoming->x(), 0);
    // That frame is on the screen before any later turn: the new page's place, in the page
    // background, shows at the right (the page itself from the next frame).
    const QImage screen = fw::shownPicture(host).toImage();
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screen.pixelColor(host->width() - 4, 150), host->palette().color(QPalette::Window));
    EXPECT_EQ(screen.pixelColor(4, 150), QColor(Qt::darkBlue));

    Paints later;
    incoming->installEventFilter(&later);
    // Taken before the loop, as the page may already have been painted once for its picture. Only
    // paints beyond this number would mean it is drawn beneath the slide.
    const int detailPaints = detail->paints; // its picture for the slide
    for (int t : { 60, 120, 180 }) {
        animation->setCurrentTime(t);
        testsupport::spinEvents(0);
    }
    EXPECT_GT(later.count, 0) << "the slide moves on";
    EXPECT_EQ(detail->paints, detailPaints) << "the page under the slide is not painted frame after frame";
    animation->setCurrentTime(animation->duration());
    ASSERT_TRUE(testsupport::waitUntil([&] { return detail->paints > detailPaints; }, 2000)) << "shown once it is done";
}

// A fade from a page on the screen shows both pages blended: the picture it fades out covers
// nothing it would hide.
TEST(PageTransition, AFadeFromWhatTheScreenShowsBlendsThePages)
{
    QWidget window;
    window.resize(400, 300);
    auto *host = new QStackedWidget(&window);
    host->resize(400, 300);
    fw::Navigator nav;
    nav.setHost(host);
    // Old and new page share no colour channel: blue can come only from the old one and red only
    // from the new one, so one blended pixel shows the part of each.
    auto *home = new CountedPage(QColor(0, 0, 200));
    nav.setRoutes({ fw::RoutePage{ QStringLiteral("/home"), [home](const fw::RouteContext &) { return home; } } });
    window.show();
    nav.offAllNamed(QStringLiteral("/home"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return home->paints > 0; }, 2000));
    testsupport::spinEvents(0);

    auto *detail = new CountedPage(QColor(200, 0, 0));
    auto pushed = nav.to(
        [detail](const fw::RouteContext &) { return detail; }, {}, {}, QStringLiteral("/detail"), Transition::Fade);
    auto *animation = host->findChild<QPropertyAnimation *>();
    ASSERT_NE(animation, nullptr);
    // On an OutCubic curve an eighth of the time gives 1 - 0.875³, about 0.33. Red is then near
    // 200 × 0.33 = 66 and blue near 134, both well above the limit of 30.
    animation->setCurrentTime(animation->duration() / 8); // a third of the way on the curve
    testsupport::spinEvents(0);
    const QColor mid = fw::shownPicture(host).toImage().pixelColor(200, 150);
    EXPECT_GT(mid.red(), 30) << "the new page shows through";
    EXPECT_GT(mid.blue(), 30) << "the old page is still there";
    animation->setCurrentTime(animation->duration());
    ASSERT_TRUE(testsupport::waitUntil([&] { return host->findChildren<QLabel *>().isEmpty(); }, 2000));
    testsupport::spinEvents(0);
    EXPECT_EQ(fw::shownPicture(host).toImage().pixelColor(200, 150), QColor(200, 0, 0));
}

// Each frame of a fade draws the page under it once and the picture over it once, straight into
// the window: a pass into a pixmap of the picture's own cost a window of pixels more per frame.
TEST(PageTransition, EachFrameOfAFadeDrawsThePageAndThePictureOnce)
{
    QWidget window;
    window.resize(400, 300);
    auto *host = new QStackedWidget(&window);
    host->resize(400, 300);
    fw::Navigator nav;
    nav.setHost(host);
    auto *home = new CountedPage(QColor(0, 0, 200));
    nav.setRoutes({ fw::RoutePage{ QStringLiteral("/home"), [home](const fw::RouteContext &) { return home; } } });
    window.show();
    nav.offAllNamed(QStringLiteral("/home"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return home->paints > 0; }, 2000));
    testsupport::spinEvents(0);

    auto *detail = new CountedPage(QColor(200, 0, 0));
    auto pushed = nav.to(
        [detail](const fw::RouteContext &) { return detail; }, {}, {}, QStringLiteral("/detail"), Transition::Fade);
    auto *animation = host->findChild<QPropertyAnimation *>();
    ASSERT_NE(animation, nullptr);
    // A fade has a single picture as a direct child of the host, with the new page beneath it. The
    // pages are not labels, so none of them can be counted by mistake.
    const auto pictures = host->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(pictures.size(), 1) << "the leaving page's picture";
    QLabel *picture = pictures.front();
    // Paints of the picture, and of those the ones drawn straight into the window's surface.
    struct Draws : QObject {
        QWidget *window = nullptr;
        int count = 0, onSurface = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                // The probe painter lives only inside this block. It has to end before the filter
                // returns, because the widget then opens its own painter on the same device.
                ++count;
                // Inside its paint event a painter on the widget draws on what the widget paints into.
                QPainter probe(static_cast<QWidget *>(watched));
                // Compares the device really drawn on with the window's backing store. An effect
                // that first renders the widget into a pixmap would give another device, and the
                // paint would not be counted here.
                onSurface += probe.paintEngine()->paintDevice() == window->backingStore()->paintDevice();
            }
            return false;
        }
    } pictureDraws;
    pictureDraws.window = &window;
    picture->installEventFilter(&pictureDraws);
    for (int t : { 10, 25, 40 }) {
        // The baseline is taken anew for each step, so the checks speak of one frame and not of a
        // running total.
        const int detailPaints = detail->paints;
        pictureDraws.count = pictureDraws.onSurface = 0;
        animation->setCurrentTime(t);
        // repaint() draws before it returns. Spinning the event loop instead could let the running
        // animation add frames of its own and spoil the exact counts of one.
        host->repaint();
        EXPECT_EQ(detail->paints, detailPaints + 1) << "at " << t << " ms";
        EXPECT_EQ(pictureDraws.count, 1) << "at " << t << " ms";
        EXPECT_EQ(pictureDraws.onSurface, 1) << "at " << t << " ms: not into a pixmap of its own first";
    }
    const QColor mid = fw::shownPicture(host).toImage().pixelColor(200, 150);
    EXPECT_GT(mid.red(), 30);
    EXPECT_GT(mid.blue(), 30);
    animation->setCurrentTime(animation->duration());
}

// A change from a page on the screen shows its first step before the page it brings in is built:
// the leaving page's picture over the page background, with neither page painted for it. The page
// joins from the next frame, timed as it asks; a page that cannot be built takes the change back.
TEST(PageTransition, AChangeShowsItsFirstStepBeforeItsPageIsBuilt)
{
    // The three colours can be told apart by channel: the home page is only blue, the detail page
    // only red, and green comes from the background alone.
    const QColor background(240, 230, 200);
    const QColor homeColour(0, 0, 139);
    const QColor detailColour(139, 0, 0);
    for (const Transition transition : { Transition::Fade, Transition::Slide }) {
        SCOPED_TRACE(transition == Transition::Fade ? "fade" : "slide");
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
        window.resize(400, 300);
        auto *host = new QStackedWidget(&window);
        host->resize(400, 300);
        fw::Navigator nav;
        nav.setHost(host);
        auto *home = new CountedPage(homeColour);
        QImage atBuild;
        // The start value of -1 cannot equal a real paint count, so the comparison fails if no
        // builder ran.
        int homePaintsAtBuild = -1;
        // Called from inside the page builders, so it records the screen and the home page's paint
        // count at the moment the change has begun and its page does not exist yet.
        auto seen = [&] {
            atBuild = fw::shownPicture(host).toImage();
            homePaintsAtBuild = home->paints;
        };
        fw::RoutePage detail{ QStringLiteral("/detail"), [&](const fw::RouteContext &) -> QWidget * {
                                 seen();
                                 auto *page = new CountedPage(detailColour);
                                 // The style is set while the page is being built, after the first
                                 // step was shown, so the 350 ms checked below must have been
                                 // taken up when the page joined.
                                 PageTransition::setStyle(page, 350, QEasingCurve::InOutCubic);
                                 return page;
                             } };
        fw::RoutePage broken{ QStringLiteral("/broken"), [&](const fw::RouteContext &) -> QWidget * {
                                 seen();
                                 throw std::runtime_error("no page");
                             } };
        detail.transition = broken.transition = transition;
        nav.setRoutes({ fw::RoutePage{ QStringLiteral("/home"), [home](const fw::RouteContext &) { return home; } },
            detail, broken });
        window.show();
        nav.offAllNamed(QStringLiteral("/home"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return home->paints > 0; }, 2000));
        testsupport::spinEvents(0);

        // What the screen shows while the page is being built: the change has begun.
        auto expectFirstStep = [&] {
            ASSERT_FALSE(atBuild.isNull());
            EXPECT_EQ(homePaintsAtBuild, home->paints) << "no page is painted for the first step";
            if (transition == Transition::Fade) {
                const QColor mid = atBuild.pixelColor(200, 150);
                // The home page has no red, so all of it comes from the background's 240. The
                // limits 20 and 120 put the background's share between a twelfth and a half.
                EXPECT_GT(mid.red(), 20) << "the leaving page fades over the background";
                EXPECT_LT(mid.red(), background.red() / 2) << "and is still most of what shows";
            } else {
                EXPECT_EQ(atBuild.pixelColor(host->width() - 4, 150), background) << "the page's place slides in";
                EXPECT_EQ(atBuild.pixelColor(4, 150), homeColour);
            }
        };

        auto failed = nav.toNamed(QStringLiteral("/broken"));
        expectFirstStep();
        // No turn of the event loop lies between the failed navigation and these checks: the route
        // must be back, and the animation and pictures truly deleted, by the time the call
        // returns. Objects merely waiting for deleteLater() would still be found.
        EXPECT_EQ(nav.currentRoute(), QStringLiteral("/home"));
        EXPECT_TRUE(host->findChildren<QPropertyAnimation *>().isEmpty());
        EXPECT_TRUE(host->findChildren<QLabel *>().isEmpty()) << "the begun change is gone";
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                // Only the repaint may take a few turns. The right edge is tested besides the
                // centre because that is where a slide had already uncovered the background.
                const QImage shown = fw::shownPicture(host).toImage();
                return !shown.isNull() && shown.pixelColor(200, 150) == homeColour
                    && shown.pixelColor(host->width() - 4, 150) == homeColour;
            },
            2000))
            << "the leaving page shows again";

        // Clears the picture from the failed attempt, which would otherwise satisfy the null check
        // even if the second builder did not record one.
        atBuild = {};
        auto pushed = nav.toNamed(QStringLiteral("/detail"));
        expectFirstStep();
        auto *animation = host->findChild<QPropertyAnimation *>();
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->duration(), 350) << "the page that came in times the rest";
        EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InOutCubic);
        // Halfway, at 175 ms, InOutCubic stands at 0.5, so the fade mixes red and blue to about 70
        // each. Any background left beneath would show as green, which both pages lack.
        animation->setCurrentTime(animation->duration() / 2);
        testsupport::spinEvents(0);
        const QImage next = fw::shownPicture(host).toImage();
        ASSERT_FALSE(next.isNull());
        if (transition == Transition::Fade) {
            const QColor mid = next.pixelColor(200, 150);
            EXPECT_GT(mid.red(), 30) << "the new page shows through";
            EXPECT_GT(mid.blue(), 30) << "the old page is still there";
            EXPECT_LT(mid.green(), 10) << "the background is no longer under it";
        } else {
            EXPECT_EQ(next.pixelColor(host->width() - 4, 150), detailColour) << "the page itself slides in";
        }
        animation->setCurrentTime(animation->duration());
        ASSERT_TRUE(testsupport::waitUntil([&] { return host->findChildren<QLabel *>().isEmpty(); }, 2000));
        testsupport::spinEvents(0);
        EXPECT_EQ(fw::shownPicture(host).toImage().pixelColor(200, 150), detailColour);
    }
}

// A page whose building starts another change (it replaces itself at once): the second change
// begins from the first one's page, both run to their ends and leave nothing behind, and the
// screen shows the last page.
TEST(PageTransition, AChangeStartedWhileAPageIsBuiltFollowsTheRunningOne)
{
    for (const Transition transition : { Transition::Fade, Transition::Slide }) {
        SCOPED_TRACE(transition == Transition::Fade ? "fade" : "slide");
        QWidget window;
        window.resize(400, 300);
        auto *host = new QStackedWidget(&window);
        host->resize(400, 300);
        fw::Navigator nav;
        nav.setHost(host);
        const QColor homeColour(0, 0, 139), lastColour(0, 139, 0);
        auto *home = new CountedPage(homeColour);
        // Holds the inner navigation's task beyond the builder that starts it.
        std::optional<QCoro::Task<QVariant>> replaced;
        fw::RoutePage first{ QStringLiteral("/first"), [&](const fw::RouteContext &) -> QWidget * {
                                // The replacement runs to its own page while this builder has not
                                // returned. The page returned on the next line therefore belongs
                                // to a route that has already been replaced.
                                replaced.emplace(nav.offNamed(QStringLiteral("/last")));
                                return new CountedPage(QColor(139, 0, 0));
                            } };
        fw::RoutePage last{ QStringLiteral("/last"),
            [&](const fw::RouteContext &) -> QWidget * { return new CountedPage(lastColour); } };
        first.transition = last.transition = transition;
        nav.setRoutes(
            { fw::RoutePage{ QStringLiteral("/home"), [home](const fw::RouteContext &) { return home; } }, first, last });
        window.show();
        nav.offAllNamed(QStringLiteral("/home"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return home->paints > 0; }, 2000));
        testsupport::spinEvents(0);

        auto pushed = nav.toNamed(QStringLiteral("/first"));
        EXPECT_EQ(nav.currentRoute(), QStringLiteral("/last"));
        // The first route must be gone from the stack although its page was delivered after the
        // second navigation had started.
        EXPECT_EQ(nav.stackLocations(), QStringList({ QStringLiteral("/home"), QStringLiteral("/last") }));
        const auto running = host->findChildren<QPropertyAnimation *>();
        EXPECT_EQ(running.size(), 2) << "one change per navigation";
        for (QPropertyAnimation *animation : running)
            animation->setCurrentTime(animation->duration());
        // Two pages remain in the host, the home page and the last one. A count of 3 would mean
        // that the replaced page was still held.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return host->findChildren<QLabel *>().isEmpty() && host->count() == 2; }, 2000))
            << "the pictures and the replaced page are gone";
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const QImage shown = fw::shownPicture(host).toImage();
                return !shown.isNull() && shown.pixelColor(200, 150) == lastColour
                    && shown.pixelColor(host->width() - 4, 150) == lastColour;
            },
            2000));
    }
}

} // namespace
