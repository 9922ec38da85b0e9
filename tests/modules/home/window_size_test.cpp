#include "home_fixture.h"

#include "config/routes.h"
#include "modules/home/home_controller.h"
#include "modules/home/home_page.h"
#include "modules/mine/mine_page.h"
#include "modules/mine/views/login_cta_card.h"
#include "modules/mine/views/user_profile_card.h"
#include "support/http_answers.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using testsupport::waitUntil;

/// A plain top-level window whose children fill it, as the runner's window holds the app's.
class RunnerLikeWindow : public QWidget {
protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QObject *child : children()) {
            if (child->isWidgetType())
                static_cast<QWidget *>(child)->setGeometry(rect());
        }
    }
};

/// Notes every paint `widget` or anything inside it receives.
class WindowPaintWatch : public QObject {
public:
    explicit WindowPaintWatch(QWidget *widget) : QObject(widget) { watch(widget); }
    bool painted() const { return m_painted; }
    void reset() { m_painted = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    bool m_painted = false;
};

/// A page outside every route whose content asks for three windows' height.
QWidget *windowTallPlainPage(int height)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TallPlainPage"));
    auto *column = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("很高的页面"));
    label->setMinimumSize(300, 3 * height);
    column->addWidget(label);
    return page;
}

/// Where the app's window lives: its own window, a child the runner's window keeps filled, or a
/// child of a window that holds it in a layout (which would pass any minimum the app's window asked for).
enum class Shape { Own, Runner, InLayout };

/// The window at the learner's size (the runner's 1280x720, and a small one with the bottom bar);
/// signed in, the mine tab holds more.
struct WindowCase {
    QSize size;
    Shape shape;
    bool signedIn = false;
};

class WindowSizeTest : public HomeFixture, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        const WindowCase c = GetParam();
        if (c.signedIn)
            signIn(QStringLiteral("winsize-user"));
        app = std::make_unique<App>();
        if (c.shape != Shape::Own) {
            if (c.shape == Shape::Runner)
                host = std::make_unique<RunnerLikeWindow>();
            else
                host = std::make_unique<QWidget>();
            host->resize(c.size);
            host->show();
            app->start(host.get());
            if (c.shape == Shape::InLayout) {
                auto *column = new QVBoxLayout(host.get());
                column->setContentsMargins(0, 0, 0, 0);
                column->addWidget(app->window());
            }
            // The app's window goes before the window that holds it.
            atTearDown([this] {
                app.reset();
                host.reset();
            });
        } else {
            app->start();
            app->window()->resize(c.size);
        }
        ASSERT_TRUE(waitUntil([] { return !nav().currentName().isEmpty(); }));
        testsupport::replaceAllPages(Routes::home);
        ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::home; }));
        home = qobject_cast<HomePage *>(nav().currentPage());
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(waitUntil([this] { return home->isVisible(); }));
    }

    void TearDown() override
    {
        // Signed in, the home asks for the learner's ranking and more: those calls end against
        // the test's servers, not after they are gone.
        EXPECT_TRUE(testsupport::waitForHttpIdle());
        HomeFixture::TearDown();
    }

    QWidget *topWindow() const { return host ? static_cast<QWidget *>(host.get()) : app->window(); }

    /// Waits until `page` is shown and painted; the window must then still have its size and must
    /// not ask for more (a window manager would apply a larger minimum to it).
    void expectSizeKept(QWidget *page, WindowPaintWatch &watch, const QString &what)
    {
        const QSize size = GetParam().size;
        ASSERT_TRUE(waitUntil([&] { return page->isVisible() && watch.painted(); })) << what.toStdString();
        testsupport::spinEvents(0);
        for (QWidget *window : {topWindow(), static_cast<QWidget *>(app->window())}) {
            EXPECT_EQ(window->size(), size) << what.toStdString();
            EXPECT_LE(window->minimumHeight(), size.height()) << what.toStdString();
            EXPECT_LE(window->minimumWidth(), size.width()) << what.toStdString();
        }
        EXPECT_EQ(page->window(), topWindow()) << what.toStdString();
    }

    std::unique_ptr<QWidget> host;
    HomePage *home = nullptr;
};

TEST_P(WindowSizeTest, EveryHomeTabKeepsTheWindowSize)
{
    // Last to first: the first tab is shown already, and the mine tab is the tallest.
    for (int index = home->tabStack()->count() - 1; index >= 0; --index) {
        QWidget *tab = home->tabPage(index);
        WindowPaintWatch watch(tab);
        home->controller()->changeTabIndex(index);
        if (index == 0)
            tab->update(); // shown since the start: a paint of its own
        expectSizeKept(tab, watch, QStringLiteral("tab %1").arg(index));
        EXPECT_EQ(home->tabStack()->currentWidget(), tab);
    }
}

TEST_P(WindowSizeTest, TheMineTabScrollsToAllItsContent)
{
    const int last = home->tabStack()->count() - 1;
    auto *mine = qobject_cast<MinePage *>(home->tabPage(last));
    ASSERT_NE(mine, nullptr);
    WindowPaintWatch watch(mine);
    home->controller()->changeTabIndex(last);
    expectSizeKept(mine, watch, QStringLiteral("mine"));
    if (GetParam().signedIn) {
        // The profile, read after the tab shows, replaces the placeholder with the taller card.
        ASSERT_TRUE(waitUntil([mine] { return qobject_cast<UserProfileCard *>(mine->userCard()) != nullptr; }));
        WindowPaintWatch cardWatch(mine);
        mine->update();
        expectSizeKept(mine, cardWatch, QStringLiteral("mine with the profile"));
    } else {
        EXPECT_NE(qobject_cast<LoginCtaCard *>(mine->userCard()), nullptr) << "the guest's sign-in card";
    }
    auto *scroll = mine->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->widget(), nullptr);
    // Fitted to the window, and every pixel of the content reachable by scrolling.
    EXPECT_LE(mine->height(), GetParam().size.height());
    EXPECT_GE(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(), scroll->widget()->height());
    EXPECT_GE(scroll->widget()->height(), scroll->widget()->minimumSizeHint().height());
}

TEST_P(WindowSizeTest, APlainTallPageOutsideTheRoutesKeepsTheWindowSize)
{
    const int height = GetParam().size.height();
    QPointer<QWidget> page;
    fw::fireAndForget(nav().to([&page, height](const fw::RouteContext &) -> QWidget * {
        page = windowTallPlainPage(height);
        return page;
    }),
                      QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return page && nav().currentPage() == page; }));
    WindowPaintWatch watch(page);
    page->update();
    expectSizeKept(page, watch, QStringLiteral("tall page"));
    EXPECT_EQ(page->size(), GetParam().size) << "the page fills the window, no more";
}

TEST_P(WindowSizeTest, RoutesOverTheHomeKeepTheWindowSize)
{
    for (const QString &route : {Routes::settings, Routes::grammar, Routes::radio, Routes::epubReader}) {
        fw::fireAndForget(nav().toNamed(route), QStringLiteral("test"));
        ASSERT_TRUE(waitUntil([&] { return nav().currentRoute() == route && nav().currentPage(); }))
            << route.toStdString();
        QWidget *page = nav().currentPage();
        WindowPaintWatch watch(page);
        page->update();
        expectSizeKept(page, watch, route);
        nav().back();
        ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::home; })) << route.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest,
                         ::testing::Values(WindowCase{QSize(1280, 720), Shape::Runner},
                                           WindowCase{QSize(1280, 720), Shape::Own},
                                           WindowCase{QSize(1280, 720), Shape::InLayout},
                                           WindowCase{QSize(400, 560), Shape::Runner},
                                           WindowCase{QSize(400, 560), Shape::Own},
                                           WindowCase{QSize(400, 560), Shape::InLayout},
                                           WindowCase{QSize(1280, 720), Shape::Runner, true},
                                           WindowCase{QSize(400, 560), Shape::Own, true}),
                         [](const ::testing::TestParamInfo<WindowCase> &info) {
                             return QStringLiteral("%1x%2%3%4")
                                 .arg(info.param.size.width())
                                 .arg(info.param.size.height())
                                 .arg(info.param.shape == Shape::Runner ? QStringLiteral("Runner")
                                      : info.param.shape == Shape::Own  ? QStringLiteral("Own")
                                                                        : QStringLiteral("InLayout"))
                                 .arg(info.param.signedIn ? QStringLiteral("SignedIn") : QString())
                                 .toStdString();
                         });

} // namespace
