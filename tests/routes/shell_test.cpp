/*
 * Drives the shell as a user would, with clicks on its pages, and checks what follows in the
 * navigator, the controllers and the keyboard focus. Where the real table has no suitable page, a
 * test supplies one: a placeholder route added to the table, or a widget built on the spot. Both
 * are set up after startApp, since they go through the running navigator.
 */
#include "routes_fixture.h"

#include "app_pages.h"
#include "config/routes.h"
#include "global/services/font_size_service.h"
#include "modules/dictionary/dictionary_page.h"
#include "modules/home/home_page.h"
#include "modules/home/views/home_bottom_bar.h"
#include "modules/reading/reading_page.h"
#include "routes/coming_soon_card.h"
#include "routes/feature_placeholder_page.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using testsupport::spinEvents;
using testsupport::waitUntil;

class ShellTest : public RoutesFixture {
protected:
    /// Every feature of the route table is built: a feature still to come gets its placeholder
    /// route the way the table would give it one.
    static inline const QString kComing = QStringLiteral("/still-to-come");
    // setRoutes is given the complete list, so the real routes are copied and the new one is
    // appended; passing the new one alone would leave home out.
    void addPlaceholderRoute(const QString &featureName)
    {
        QList<fw::RoutePage> routes = AppPages::pages();
        fw::RoutePage page;
        page.name = kComing;
        // The name is captured by value because the builder runs at navigation time, when the
        // reference parameter may be gone.
        page.page = [featureName](const fw::RouteContext &) -> QWidget * {
            return new FeaturePlaceholderPage(featureName);
        };
        routes.append(page);
        nav().setRoutes(routes);
    }
};

TEST_F(ShellTest, PlaceholderNamesTheFeatureAndGoesBack)
{
    startApp();
    addPlaceholderRoute(QStringLiteral("学习统计"));
    replaceAll(Routes::home);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::home; }));
    // Pushed over home so that the back button has a page to return to.
    push(kComing);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == kComing; }));
    auto *page = qobject_cast<FeaturePlaceholderPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->featureName(), QStringLiteral("学习统计"));
    QStringList texts;
    for (QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("即将上线")));
    EXPECT_TRUE(texts.contains(QStringLiteral("学习统计")));

    auto *back = page->findChild<QAbstractButton *>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    back->click();
    ASSERT_TRUE(waitUntil([] { return nav().stackNames() == QStringList{Routes::home}; }));
}

TEST_F(ShellTest, OpenPagesFollowTheTextScale)
{
    // The fixture does not start this service, so it is added before the app and its pages are
    // built. The container owns it, and `fonts` only refers to it.
    auto &fonts = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    startApp();
    addPlaceholderRoute(QStringLiteral("学习统计"));
    replaceAll(kComing);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == kComing; }));
    auto *page = qobject_cast<FeaturePlaceholderPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    QLabel *title = nullptr;
    for (QLabel *label : page->card()->findChildren<QLabel *>()) {
        if (label->text() == page->featureName())
            title = label;
    }
    ASSERT_NE(title, nullptr);
    const int before = title->font().pixelSize();
    runTask(fonts.setFontSizeValue(1.5));
    spinEvents(10);
    // Measured against the size before the change, so the test does not depend on the design's
    // number. A 17 px title would go to 25.5 and round to 26.
    EXPECT_EQ(title->font().pixelSize(), qRound(before * 1.5));
    runTask(fonts.setFontSizeValue(1.0));
}

TEST_F(ShellTest, HomeSwitchesItsFiveTabs)
{
    startApp();
    replaceAll(Routes::home);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::home; }));
    auto *home = qobject_cast<HomePage *>(nav().currentPage());
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->controller(), nullptr);
    // The bar needs its final size before itemRect can give a point to click, hence the resize,
    // show and spin first.
    app->window()->resize(420, 760);
    app->window()->show();
    spinEvents(10);
    EXPECT_EQ(home->controller()->currentTabIndex.value(), 0);
    EXPECT_EQ(home->tabStack()->count(), 5);
    // Items count from 0, so this is the fourth tab. The click has to travel from the bar through
    // the controller's index to the stack, and the checks below look at both ends.
    QTest::mouseClick(home->bottomBar(), Qt::LeftButton, {}, home->bottomBar()->itemRect(3).center());
    EXPECT_EQ(home->controller()->currentTabIndex.value(), 3);
    EXPECT_EQ(home->tabStack()->currentIndex(), 3);
    EXPECT_NE(qobject_cast<DictionaryPage *>(home->tabStack()->currentWidget()), nullptr);
    EXPECT_NE(qobject_cast<ReadingPage *>(home->tabStack()->widget(1)), nullptr);
    home->controller()->setCurrentTabIndex(9); // out of range: ignored
    EXPECT_EQ(home->controller()->currentTabIndex.value(), 3);
    EXPECT_EQ(home->tabStack()->currentIndex(), 3);
}

TEST_F(ShellTest, PressOnEmptySpaceEndsFieldEditing)
{
    startApp();
    // A page with one field and one area that takes no focus. A QLabel does not accept focus on a
    // click, so if the field loses it, the shell must have taken it away.
    auto build = [](const fw::RouteContext &) -> QWidget * {
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("field"));
        col->addWidget(field);
        auto *blank = new QLabel(QStringLiteral("blank"));
        blank->setObjectName(QStringLiteral("blank"));
        blank->setMinimumHeight(200);
        col->addWidget(blank);
        return page;
    };
    fw::fireAndForget(nav().to(build), QStringLiteral("test"));
    // Another page may still be current at first, so the wait is for one that holds a line edit;
    // the first operand guards against no page at all.
    ASSERT_TRUE(waitUntil([] { return nav().currentPage() && nav().currentPage()->findChild<QLineEdit *>(); }));
    QWidget *window = app->window();
    window->show();
    QApplication::setActiveWindow(window);
    // A widget has keyboard focus only in the active window, so activation must be complete before
    // setFocus is checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 2000));
    auto *field = nav().currentPage()->findChild<QLineEdit *>(QStringLiteral("field"));
    auto *blank = nav().currentPage()->findChild<QLabel *>(QStringLiteral("blank"));
    field->setFocus();
    spinEvents(0);
    ASSERT_TRUE(field->hasFocus());

    // The counterpart to the click on the blank area: a shell that cleared the focus on every
    // press would fail here.
    QTest::mouseClick(field, Qt::LeftButton); // on the field itself: it keeps the focus
    EXPECT_TRUE(field->hasFocus());
    QTest::mouseClick(blank, Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
}
