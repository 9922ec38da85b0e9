/*
 * Opens the study settings screen and the app settings screen through the real navigator in a test
 * window and checks their layout, scrolling, switches, icons and text sizes. A typical test sets
 * the width, opens the page, acts on it, spins the event loop and goes back. A controller
 * registered before the page outlives it, so tests use it to choose the category from outside and
 * have to put it back where the next round expects another. Optional services, such as the one for
 * reminders, are put into the container by the tests that need their cards. Theme and text scale
 * also outlast a page and are restored the same way.
 */
#include "global/services/settings_fixture.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "framework/route_scopes.h"
#include "global/services/font_size_service.h"
#include "global/services/study_reminder_service.h"
#include "global/services/theme_service.h"
#include "modules/mine/settings/study_settings_binding.h"
#include "modules/mine/settings/study_settings_page.h"
#include "modules/mine/settings/views/setting_category_item.h"
#include "modules/mine/settings/views/study_settings_tab_bar.h"
#include "modules/settings/settings_binding.h"
#include "modules/settings/settings_page.h"
#include "support/app_services.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "support/layout_probe.h"
#include "translations/strings.h"
#include "utils/screen_utils.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings/settings_toggle_row.h"
#include "widgets/wrap_row.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>
#include <map>

namespace {

// Adds a theme service and a navigator with four routes to the base fixture. The container owns
// the theme service; the fixture keeps a plain pointer to it.
class StudySettingsPageTest : public SettingsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the window used below comes from it.
        SettingsTest::SetUp();
        theme = &fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&system));
        // The container and the navigator are single instances that outlive a test, while the
        // fixture is built anew for each one, so they are bound just once per process.
        static bool bound = false;
        if (!bound) {
            fw::bindContainerToNavigator(fw::Container::instance(), nav());
            bound = true;
        }
        // Page changes then finish while events are spun and need no animation time.
        nav().setAnimationsEnabled(false);
        fw::RoutePage study{Routes::studySettings, [](const fw::RouteContext &) -> QWidget * { return new StudySettingsPage; },
                            {&StudySettingsBinding::dependencies}, {}, {}};
        fw::RoutePage settings{Routes::settings, [](const fw::RouteContext &) -> QWidget * { return new SettingsPage; },
                               {&SettingsBinding::dependencies}, {}, {}};
        // A neutral page without bindings, used as the ground state before and after each test.
        fw::RoutePage blank{QStringLiteral("/blank"), [](const fw::RouteContext &) { return new QWidget; }, {}, {}, {}};
        fw::RoutePage login{Routes::login, [](const fw::RouteContext &) { return new QLabel(QStringLiteral("login")); },
                            {}, {}, {}};
        // The routes have to be known before the navigator is sent to "/blank" below.
        nav().setRoutes({blank, study, settings, login});
        window->attachNavigator(&nav());
        testsupport::replaceAllPages(QStringLiteral("/blank"));
    }

    void TearDown() override
    {
        // Closes whatever page a test left open before the base class takes its part down.
        testsupport::replaceAllPages(QStringLiteral("/blank"));
        SettingsTest::TearDown();
    }

    static fw::Navigator &nav() { return fw::Navigator::instance(); }

    /// Resizes the window to `width` and lets the width class settle.
    void resizeTo(int width, int height = 760)
    {
        window->resize(width, height);
        testsupport::spinEvents(0);
        ScreenUtils &screen = ScreenUtils::instance();
        // Both flags are false between the two limits, which is the tablet class.
        const bool mobile = width < ScreenUtils::tabletMinWidth;
        const bool desktop = width >= ScreenUtils::desktopMinWidth;
        // The class settles up to 500 ms after the last handled change, on the clock of any test.
        for (int i = 0; i < 20 && (screen.isMobile() != mobile || screen.isDesktop() != desktop); ++i) {
            // Reports a change and then moves the manual clock past the settling time, so no real
            // time is waited for. The loop gives up after 20 rounds.
            screen.didChangeMetrics();
            clock.clock.advance(ScreenUtils::metricsSettleMs + 10);
            testsupport::spinEvents(0);
        }
        // A failed assertion leaves just this helper; the calling test goes on, though it is
        // marked as failed.
        ASSERT_EQ(screen.isMobile(), mobile) << width;
    }

    // The navigation call completes when the page is popped, so it is started and not awaited. The
    // result is null if another kind of page is on top.
    StudySettingsPage *openStudySettings()
    {
        fw::fireAndForget(nav().toNamed(Routes::studySettings), QStringLiteral("test"));
        testsupport::spinEvents(0);
        return qobject_cast<StudySettingsPage *>(nav().currentPage());
    }

    // Spinning the loop lets the closing finish; a page pointer taken earlier must not be used
    // after this.
    void back()
    {
        nav().back();
        testsupport::spinEvents(0);
    }

    // Hidden rows are listed too, because findChildren does not look at visibility.
    static QStringList rowTitles(QWidget *content)
    {
        QStringList out;
        for (SettingsToggleRow *row : content->findChildren<SettingsToggleRow *>())
            out << row->title();
        return out;
    }

    QString shot(const QString &name)
    {
        // Gives pending layout and painting a chance to reach the picture.
        testsupport::spinEvents(30);
        const QString path = testenv::artefactDir(QStringLiteral("settings")) + QLatin1Char('/') + name + QStringLiteral(".png");
        testenv::savePng(window->grab(), path);
        return path;
    }

    // The theme service is given the address of this member, which lives until the fixture itself
    // is destroyed, after TearDown.
    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
};

} // namespace

TEST_F(StudySettingsPageTest, TheLayoutFollowsTheWidthClassAtItsEdges)
{
    // The widths sit on both sides of each edge: 599 and 600 for the wide layout, 767 and 768 for
    // the second column. From 600 to 767 the layout is wide but has one column. The zeros in the
    // narrow rows are not compared.
    struct Case {
        int width;
        bool wide;
        int columns;
        int column;
        int frame;
    };
    // Two columns only where the category column leaves the list room for its cards.
    const Case cases[] = {{420, false, 1, 0, 0},    {599, false, 1, 0, 0},   {600, true, 1, 280, 1000},
                          {700, true, 1, 280, 1000}, {767, true, 1, 280, 1000}, {768, true, 2, 280, 1000},
                          {800, true, 2, 280, 1000}, {1280, true, 2, 300, 1200}};
    // Registered before any page, so one controller serves all openings and the loop can switch
    // its category.
    StudySettingsController &c = registerController();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.width);
        resizeTo(k.width);
        StudySettingsPage *page = openStudySettings();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->isWideLayout(), k.wide);
        EXPECT_EQ(page->columnCount(), k.columns);
        ASSERT_NE(page->tabBar(), nullptr);
        // isHidden reads the widget's own state and does not depend on whether its parents are
        // shown.
        EXPECT_EQ(!page->tabBar()->isHidden(), k.columns == 1);
        if (k.wide) {
            EXPECT_EQ(!page->categoryColumn()->isHidden(), k.columns == 2);
            // Also checked from 600 to 767, where the column exists at 280 px but is hidden.
            EXPECT_EQ(page->categoryColumn()->width(), k.column);
            EXPECT_EQ(page->frame()->maximumWidth(), k.frame);
            EXPECT_EQ(page->categoryItems().size(), 3);
        }
        // No list is narrower than its cards need: nothing is cut off at the right.
        for (int category : { 0, 1, 2 }) {
            // Each category has its own cards and so its own minimum width.
            c.selectedCategoryIndex.set(category);
            testsupport::spinEvents(0);
            EXPECT_LE(page->content()->minimumSizeHint().width(), page->scrollArea()->viewport()->width())
                << "category " << category;
        }
        // The controller keeps its category after the page closes, so the next width would
        // otherwise start at the last one.
        c.selectedCategoryIndex.set(0);
        back();
    }
}

TEST_F(StudySettingsPageTest, EveryRowFitsTheListFromPhoneToDesktopWidths)
{
    // With the speech and reminder services every card shows its full content.
    startSpeech();
    // Without this service the page leaves out the reminder card, and its width would go
    // unchecked.
    fw::Container::instance().put<StudyReminderService>(std::make_unique<StudyReminderService>());
    StudySettingsController &c = registerController();
    for (int width : { 420, 480, 599, 600, 700, 767, 768, 1280 }) {
        resizeTo(width);
        StudySettingsPage *page = openStudySettings();
        ASSERT_NE(page, nullptr);
        for (int category : { 0, 1, 2 }) {
            SCOPED_TRACE(testing::Message() << width << " px, category " << category);
            c.selectedCategoryIndex.set(category);
            testsupport::spinEvents(0);
            EXPECT_LE(page->content()->width(), page->scrollArea()->viewport()->width());
            // Comparing with an empty list makes a failure print the widgets that are cut off.
            EXPECT_EQ(testsupport::widgetsCutAtTheRight(page), QStringList());
            // The colour circles get every line they wrap into.
            if (category == 2) {
                auto *circles = page->content()->findChild<WrapRow *>(QStringLiteral("SchemeCircles"));
                ASSERT_NE(circles, nullptr);
                // A narrower row wraps into more lines, so the height needed depends on the width
                // it was given.
                EXPECT_GE(circles->height(), circles->heightForWidth(circles->width()));
            }
        }
        c.selectedCategoryIndex.set(0);
        back();
    }
}

TEST_F(StudySettingsPageTest, TabsCategoriesAndThemeCirclesMakeRoomForTheTextScale)
{
    auto &fonts = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    testsupport::spinEvents(10);
    // The last category holds the theme circles and the custom scheme button examined below.
    registerController().selectedCategoryIndex.set(2);
    // One column: the tab bar shows above the list, the category rows are built but hidden.
    resizeTo(700);
    StudySettingsPage *page = openStudySettings();
    ASSERT_NE(page, nullptr);
    for (qreal scale : { 1.0, 1.6 }) {
        SCOPED_TRACE(scale);
        // The page stays open while the scale changes, so this also covers widgets that were built
        // at the former scale.
        runTask(fonts.setFontSizeValue(scale));
        testsupport::spinEvents(10);
        // The metrics are made after the scale is set, so they measure the fonts of this round.
        const QFontMetrics title(settingsui::font(15, QFont::Bold));
        const QFontMetrics subtitle(settingsui::font(12));
        const QFontMetrics tab(settingsui::font(13, QFont::Bold));
        ASSERT_EQ(page->categoryItems().size(), 3);
        // Two text lines plus 2 + 24 + 6 = 32 fixed pixels: the lines may grow with the scale, the
        // fixed part does not.
        for (SettingCategoryItem *item : page->categoryItems())
            EXPECT_GE(item->height(), title.height() + 2 + subtitle.height() + 2 * 12 + 6)
                << item->title().toStdString();
        for (int i = 0; i < 3; ++i) {
            const QRect button = page->tabBar()->buttonRect(i);
            EXPECT_GE(button.height(), tab.height() + 2 * 14) << i;
            // The width is measured against the label in bold, so a longer label asks for a wider
            // button.
            EXPECT_GE(button.width(), 24 + tab.horizontalAdvance(page->tabBar()->label(i))) << i;
        }
        auto *custom = page->content()->findChild<QPushButton *>(QStringLiteral("CustomSchemeButton"));
        ASSERT_NE(custom, nullptr);
        // A style sheet font is applied when a widget is polished, which may not have happened yet
        // for one that was not shown.
        custom->ensurePolished();
        // At a scale of 1.6 this is 28.8, rounded to 29.
        EXPECT_EQ(custom->font().pixelSize(), qRound(18 * scale));
    }
    back();
}

TEST_F(StudySettingsPageTest, TheColumnsFollowTheWindowWhileOpen)
{
    resizeTo(1280);
    StudySettingsPage *page = openStudySettings();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->columnCount(), 2);
    // The same page object is kept, so the columns have to change in place and not by a new
    // opening.
    resizeTo(700);
    EXPECT_EQ(page->columnCount(), 1);
    EXPECT_TRUE(!page->tabBar()->isHidden());
    // The tab bar is clicked as one widget, with the point taken from the rectangle of its third
    // button.
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->buttonRect(2).center());
    testsupport::spinEvents(0);
    EXPECT_EQ(controller()->selectedCategoryIndex(), 2);
    resizeTo(900);
    EXPECT_EQ(page->columnCount(), 2);
    // The choice was made in the tab bar while the category rows were hidden; they have to show it
    // once they appear.
    EXPECT_TRUE(page->categoryItems().at(2)->isSelected());
    back();
}

TEST_F(StudySettingsPageTest, AnotherCategoryOpensAtTheTopOfItsList)
{
    StudySettingsController &c = registerController();
    // The features list is the long one, which gives the scroll bar room at both widths.
    c.selectedCategoryIndex.set(1);
    for (int width : {420, 1280}) {
        SCOPED_TRACE(width);
        resizeTo(width, 600);
        StudySettingsPage *page = openStudySettings();
        ASSERT_NE(page, nullptr);
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        testsupport::spinEvents(0);
        // With little or no range to scroll, the checks for position 0 below would pass without
        // proving anything.
        ASSERT_GT(bar->maximum(), 300) << "the features list is longer than the window";
        bar->setValue(bar->maximum());
        // A theme change rebuilds the same list where the reader was.
        testsupport::setDarkMode(*theme, true);
        testsupport::spinEvents(0);
        // Asks only that the list did not jump to its top; the exact place is compared in a later
        // test.
        EXPECT_GT(bar->value(), 0);
        c.selectedCategoryIndex.set(2);
        testsupport::spinEvents(0);
        EXPECT_EQ(bar->value(), 0);
        // Scrolls down again so that the way back to the features list also starts away from the
        // top.
        bar->setValue(bar->maximum());
        c.selectedCategoryIndex.set(1);
        testsupport::spinEvents(0);
        EXPECT_EQ(bar->value(), 0);
        // The theme service outlives the page, so the next width would otherwise start dark.
        testsupport::setDarkMode(*theme, false);
        back();
    }
}

TEST_F(StudySettingsPageTest, TheChosenCategoryStaysWithARegisteredControllerOnly)
{
    resizeTo(420);
    StudySettingsPage *page = openStudySettings();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->tabBar());
    // No controller was registered before, so this choice is kept in the one that came with the
    // route.
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->buttonRect(1).center());
    testsupport::spinEvents(0);
    EXPECT_EQ(page->tabBar()->selected(), 1);
    EXPECT_TRUE(rowTitles(page->content()).contains(QStringLiteral("乱序模式")));
    back();
    // The screen's own controller went with its route: the next opening starts at the first.
    EXPECT_EQ(controller(), nullptr);
    // The former page is gone, so the pointer has to be taken anew.
    page = openStudySettings();
    EXPECT_EQ(page->tabBar()->selected(), 0);
    back();

    // One registered before the screen outlives it, and so does its choice.
    registerController().selectedCategoryIndex.set(1);
    page = openStudySettings();
    EXPECT_EQ(page->tabBar()->selected(), 1);
    back();
    // Going back must not remove a controller that was there before the page.
    ASSERT_NE(controller(), nullptr);
    page = openStudySettings();
    EXPECT_EQ(page->tabBar()->selected(), 1);
    EXPECT_EQ(page->content()->findChildren<SettingsToggleRow *>().size(), 22) << "21 switch rows and the root tile";
}

TEST_F(StudySettingsPageTest, TheFollowReadingSwitchIsOnlyInTheWideAdvancedList)
{
    // The switch for pronunciation scoring is looked for in this category at one narrow and one
    // wide width.
    registerController().selectedCategoryIndex.set(2);
    for (int width : {420, 900}) {
        resizeTo(width);
        StudySettingsPage *page = openStudySettings();
        const QStringList titles = rowTitles(page->content());
        // The expected value follows the width: absent at 420, present at 900.
        EXPECT_EQ(titles.contains(QStringLiteral("发音准确测评")), width >= 600) << width;
        EXPECT_TRUE(titles.contains(QStringLiteral("显示欢迎提示")));
        EXPECT_FALSE(page->content()->findChild<QWidget *>(QStringLiteral("StudyReminderCard")))
            << "no reminder service, no reminder card";
        back();
    }
}

TEST_F(StudySettingsPageTest, ASwitchRowFlipsItsSettingAndShowsTheControllersToast)
{
    StudySettingsController &c = registerController();
    c.selectedCategoryIndex.set(1);
    resizeTo(420);
    StudySettingsPage *page = openStudySettings();
    // Drops whatever appeared while opening, so the first comparison sees just the row's own
    // toast.
    takeToasts();
    // The value is a callable because it is read before and after the click. An empty toast means
    // that nothing may appear.
    struct Case {
        const char *title;
        std::function<bool()> value;
        const char *toast; // null: silent
    };
    // Both toasts say that the setting was switched on, so these two rows have to start switched
    // off.
    const Case cases[] = {
        {"乱序模式", [&] { return c.isRandomModeEnabled(); }, "取词乱序模式已开启（随机取词）"},
        {"闪卡：正面显示中文", [&] { return c.isFlashcardFrontShowChinese(); }, nullptr},
        {"传统学习：全程自动发音", [&] { return c.isSimultaneousAudioEnabled(); }, nullptr},
        {"词根分析显示", [&] { return c.isRootAnalysisEnabled(); }, "词根分析显示已开启"},
    };
    for (const Case &k : cases) {
        SettingsToggleRow *row = nullptr;
        for (SettingsToggleRow *r : page->content()->findChildren<SettingsToggleRow *>())
            if (r->title() == QString::fromUtf8(k.title))
                row = r;
        ASSERT_NE(row, nullptr) << k.title;
        const bool before = k.value();
        // The switch has to agree with the setting before the click; otherwise a flip could hide a
        // mismatch.
        EXPECT_EQ(row->toggle()->isOn(), before);
        row->toggle()->click();
        testsupport::spinEvents(0);
        EXPECT_EQ(k.value(), !before) << k.title;
        EXPECT_EQ(row->toggle()->isOn(), !before) << "the switch follows the setting";
        // Taking the toasts also removes them, so each row is compared with its own toast alone.
        EXPECT_EQ(takeToasts(), k.toast ? QStringList{QString::fromUtf8(k.toast)} : QStringList{}) << k.title;
    }
    // A reminder service makes its card appear with the default time.
    fw::Container::instance().put<StudyReminderService>(std::make_unique<StudyReminderService>());
    // The page was opened before the service existed; showing another category builds a list that
    // finds it.
    c.selectedCategoryIndex.set(2);
    testsupport::spinEvents(0);
    EXPECT_TRUE(page->content()->findChild<QWidget *>(QStringLiteral("StudyReminderCard")));
}

// The reminder card's title and description sit as close as those of the switch rows beside it,
// and the card is as tall as a row while the reminder is off.
TEST_F(StudySettingsPageTest, TheReminderCardSetsItsTextsAsTheSwitchRowsDo)
{
    StudySettingsController &c = registerController();
    c.selectedCategoryIndex.set(2);
    // The reminder is left as it starts, because the heights are compared for its switched-off
    // state.
    fw::Container::instance().put<StudyReminderService>(std::make_unique<StudyReminderService>());
    resizeTo(1280);
    StudySettingsPage *page = openStudySettings();
    ASSERT_NE(page, nullptr);
    testsupport::spinEvents(0);
    // The gap between the title's and the description's lines, in the window's coordinates.
    const auto gapOf = [](QWidget *card, const QString &title) {
        // The description is found by its position, since its text is not passed in: it is the
        // nearest visible label that starts at or below the title's bottom edge. With the bottom
        // at 28 and labels at 30 and 52, the one at 30 is taken and the gap is 2.
        QLabel *heading = nullptr;
        QLabel *below = nullptr;
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->text() == title)
                heading = label;
        if (!heading)
            return -1;
        // Mapped to the card, because the labels may sit in different inner widgets whose own
        // coordinates cannot be compared.
        const int headingBottom = heading->mapTo(card, QPoint(0, heading->height())).y();
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label != heading && label->isVisibleTo(card) && label->mapTo(card, QPoint()).y() >= headingBottom
                && (!below || label->mapTo(card, QPoint()).y() < below->mapTo(card, QPoint()).y()))
                below = label;
        // As with a missing title, -1 means that there is no gap to measure.
        return below ? below->mapTo(card, QPoint()).y() - headingBottom : -1;
    };
    auto *reminder = page->content()->findChild<QWidget *>(QStringLiteral("StudyReminderCard"));
    ASSERT_NE(reminder, nullptr);
    SettingsToggleRow *poster = nullptr;
    for (SettingsToggleRow *r : page->content()->findChildren<SettingsToggleRow *>())
        if (r->title() == QStringLiteral("显示营销海报"))
            poster = r;
    ASSERT_NE(poster, nullptr);
    const int rowGap = gapOf(poster, QStringLiteral("显示营销海报"));
    // Without this check, two failed searches would both give -1 and compare as equal.
    ASSERT_GE(rowGap, 0);
    EXPECT_EQ(gapOf(reminder, QStringLiteral("学习提醒")), rowGap);
    EXPECT_EQ(reminder->height(), poster->height());
}

TEST_F(StudySettingsPageTest, TheTextButtonsCarryTheirIcons)
{
    StudySettingsController &c = registerController();
    c.selectedCategoryIndex.set(2);
    auto &reminder = fw::Container::instance().put<StudyReminderService>(std::make_unique<StudyReminderService>());
    // Switched on before the page opens, because the buttons for the time and the test message are
    // looked up as visible ones.
    reminder.reminderEnabled.set(true);
    resizeTo(420);
    StudySettingsPage *page = openStudySettings();
    ASSERT_NE(page, nullptr);
    testsupport::spinEvents(0);
    // Visibility is judged relative to the root, so a button scrolled out of view is still found
    // while a hidden one is passed over.
    auto button = [](QWidget *root, const QString &text) -> QPushButton * {
        for (QPushButton *b : root->findChildren<QPushButton *>())
            if (b->text() == text && b->isVisibleTo(root))
                return b;
        return nullptr;
    };
    const QColor primary = DesignTokens::primary();
    // Two icons made separately cannot be compared as objects, so both are drawn at 16 px and
    // their images are compared. A missing icon never counts as equal.
    auto sameIcon = [](const QIcon &shown, const QIcon &wanted) {
        return !shown.isNull() && shown.pixmap(16).toImage() == wanted.pixmap(16).toImage();
    };
    struct Case {
        const char *text;
        IconName icon;
    };
    const Case onPage[]
        = { { "设置时间", Icons::schedule }, { "嗨，该学习了", Icons::send }, { "清除", Icons::clean_hands } };
    for (const Case &k : onPage) {
        QPushButton *b = button(page->content(), QString::fromUtf8(k.text));
        ASSERT_NE(b, nullptr) << k.text;
        EXPECT_TRUE(sameIcon(b->icon(), AppIcon::icon(k.icon, primary))) << k.text;
    }

    QTest::mouseClick(button(page->content(), QStringLiteral("清除")), Qt::LeftButton);
    testsupport::spinEvents(0);
    // The dialog is searched for from the window because it does not belong to the page's list.
    QPushButton *confirm = window->findChild<QPushButton *>(QStringLiteral("ClearCacheConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), QStringLiteral("立即清除"));
    EXPECT_TRUE(sameIcon(confirm->icon(), AppIcon::icon(Icons::cleaning_services, Qt::white)));
    // Cancelling closes the dialog without clearing the cache.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ClearCacheCancel")), Qt::LeftButton);
    testsupport::spinEvents(0);
}

TEST_F(StudySettingsPageTest, ScreensLookRightNarrowAndWideInLightAndDark)
{
    startSpeech();
    fw::Container::instance().put<StudyReminderService>(std::make_unique<StudyReminderService>());
    StudySettingsController &c = registerController();
    struct Shot {
        int width;
        int height;
        int category;
        bool dark;
        const char *name;
    };
    // The widths cover one column on a phone, one column in the wide layout (600 and 700) and two
    // columns (800 and up).
    const Shot shots[] = {
        {420, 900, 0, false, "study_phone_basic_light"},   {420, 900, 1, true, "study_phone_features_dark"},
        {420, 900, 2, false, "study_phone_advanced_light"}, {1280, 760, 1, false, "study_wide_features_light"},
        {1280, 760, 0, true, "study_wide_basic_dark"},      {900, 760, 2, true, "study_tablet_advanced_dark"},
        {800, 760, 0, false, "study_800_basic_light"},      {800, 760, 1, true, "study_800_features_dark"},
        {700, 760, 0, true, "study_700_basic_dark"},        {700, 760, 2, false, "study_700_advanced_light"},
        {600, 760, 0, false, "study_600_basic_light"},      {600, 760, 1, true, "study_600_features_dark"},
        {1280, 760, 2, true, "study_wide_advanced_dark"},   {700, 760, 1, false, "study_700_features_light"},
        {700, 760, 0, false, "study_700_basic_light"},     {700, 760, 1, true, "study_700_features_dark"},
        {700, 760, 2, true, "study_700_advanced_dark"},    {420, 900, 2, true, "study_phone_advanced_dark"},
    };
    for (const Shot &s : shots) {
        // Theme, category and size are set before opening, so each page is built directly in the
        // state to be pictured.
        testsupport::setDarkMode(*theme, s.dark);
        c.selectedCategoryIndex.set(s.category);
        resizeTo(s.width, s.height);
        StudySettingsPage *page = openStudySettings();
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(shot(QString::fromUtf8(s.name)).isEmpty());
        // The screenshots are for the eye; this is the check that can fail when a widget does not
        // fit.
        EXPECT_EQ(testsupport::widgetsCutAtTheRight(page), QStringList()) << s.name;
        back();
    }
    testsupport::setDarkMode(*theme, false);
}

namespace {

// The texts of a settings panel with what they show before the scale.
struct PanelTexts {
    // The keys are plain widget pointers, so a record is valid only until the panel is rebuilt and
    // has to be taken again for each new page.
    std::map<QWidget *, int> standardPixels;

    static QString textOf(QWidget *w)
    {
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            return button->text();
        // Other kinds of widget give an empty text, which keeps them out of the record.
        return {};
    }

    void record(QWidget *content)
    {
        // Must be called while the text scale is 1.0, because the sizes read here are the base for
        // later comparisons.
        standardPixels.clear();
        for (QWidget *w : content->findChildren<QWidget *>())
            if (!textOf(w).isEmpty() && w->isVisibleTo(content))
                standardPixels[w] = w->font().pixelSize();
    }

    // Texts whose size is not `scale` times their standard size.
    QStringList notFollowing(qreal scale) const
    {
        QStringList out;
        // A standard size of 13 px at 1.35 gives 17.55 and so has to be 18 px. The lower limit of
        // 1 keeps the expected size from becoming zero.
        for (const auto &[w, pixels] : standardPixels)
            if (w->font().pixelSize() != qMax(1, qRound(pixels * scale)))
                out << QStringLiteral("%1: %2 px, standard %3").arg(textOf(w)).arg(w->font().pixelSize()).arg(pixels);
        return out;
    }

    // Labels whose text needs more room than they have.
    static QStringList overflowing(QWidget *content)
    {
        QStringList out;
        for (QLabel *label : content->findChildren<QLabel *>()) {
            // Rich text is passed over because the font metrics would measure its markup as if it
            // were shown.
            if (label->text().isEmpty() || !label->isVisibleTo(content) || label->textFormat() == Qt::RichText)
                continue;
            const QRect room = label->contentsRect();
            const QFontMetrics metrics(label->font());
            // Wrapped text is laid out at the label's real width with practically unlimited
            // height, so the result tells how tall it has to be. Other text is measured as a
            // single line.
            const QRect needed = label->wordWrap()
                ? metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text())
                : QRect(0, 0, metrics.horizontalAdvance(label->text()), metrics.height());
            // One pixel of tolerance absorbs rounding.
            if (needed.width() > room.width() + 1 || needed.height() > room.height() + 1)
                out << QStringLiteral("%1 needs %2x%3 in %4x%5")
                           .arg(label->text())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(room.width())
                           .arg(room.height());
            // A label inside a fixed thumbnail has to stay inside it.
            if (QWidget *parent = label->parentWidget(); parent
                && parent->objectName() == QLatin1String("BackgroundOption")
                && !parent->rect().contains(label->geometry()))
                out << label->text() + QStringLiteral(" leaves its thumbnail");
        }
        return out;
    }
};

} // namespace

TEST_F(StudySettingsPageTest, EveryTextOfTheOpenPanelFollowsTheSliderAtOnceAndNothingOverflows)
{
    // All services are in place before the first opening, so the panel is built with its full set
    // of cards.
    startSpeech();
    fw::Container::instance().put<StudyReminderService>(std::make_unique<StudyReminderService>());
    fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    testsupport::spinEvents(10);
    StudySettingsController &c = registerController();
    c.selectedCategoryIndex.set(2);
    // 1400 px gives the two-column layout, 700 px the single column with the tab bar.
    for (const int width : { 1400, 700 }) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(QStringLiteral("%1 px %2").arg(width).arg(dark ? "dark" : "light").toStdString());
            testsupport::setDarkMode(*theme, dark);
            resizeTo(width);
            StudySettingsPage *page = openStudySettings();
            ASSERT_NE(page, nullptr);
            auto *slider = page->content()->findChild<QSlider *>(QStringLiteral("FontSizeSlider"));
            ASSERT_NE(slider, nullptr);
            // Setting the value makes the slider announce a change, so the scale takes the same
            // path as when it is moved by hand.
            const auto slideTo = [&](int percent) {
                slider->setValue(percent);
                testsupport::spinEvents(10);
                // Each nested layout posts its parent's request in turn: let the chain settle.
                for (int i = 0; i < 8; ++i) {
                    // A null receiver delivers the waiting layout requests of all widgets at once.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    testsupport::spinEvents(0);
                }
            };
            // The record below needs the standard size, whatever scale came before.
            slideTo(100);
            PanelTexts texts;
            texts.record(page->content());
            // An empty record would make each later comparison succeed without looking at any
            // text.
            ASSERT_GT(texts.standardPixels.size(), 10u);

            // Up to 超大, back to 标准: the panel the slider sits in follows both ways while open.
            slideTo(135);
            // A text of 20 px, for example, has to be 27 px here.
            EXPECT_EQ(texts.notFollowing(1.35), QStringList());
            slideTo(100);
            EXPECT_EQ(texts.notFollowing(1.0), QStringList());

            // Walks the slider's whole range in steps of five, since a text may overflow at one
            // size and fit at the next because it wraps differently.
            for (int percent = slider->minimum(); percent <= slider->maximum(); percent += 5) {
                SCOPED_TRACE(percent);
                slideTo(percent);
                EXPECT_EQ(texts.notFollowing(percent / 100.0), QStringList());
                EXPECT_EQ(PanelTexts::overflowing(page->content()), QStringList());
                EXPECT_EQ(testsupport::widgetsCutAtTheRight(page), QStringList());
                // One large size is enough for the pictures. The content's parent is the scroll
                // area's viewport, so its grandparent is the scroll area itself.
                if (percent == 140) {
                    // The background thumbnails sit below the fold: bring them into the shot.
                    if (QWidget *strip = page->content()->findChild<QWidget *>(QStringLiteral("BackgroundStrip")))
                        if (auto *area = qobject_cast<QScrollArea *>(page->content()->parentWidget()->parentWidget()))
                            area->ensureWidgetVisible(strip, 0, 120);
                    EXPECT_FALSE(
                        shot(QStringLiteral("font_scale_140_%1_%2").arg(width).arg(dark ? "dark" : "light")).isEmpty());
                }
            }
            // The scale belongs to the service and not to the page, so it would otherwise carry
            // over to the next opening.
            slideTo(100);
            back();
        }
    }
    testsupport::setDarkMode(*theme, false);
}

TEST_F(StudySettingsPageTest, TheAppSettingsFitA700PxWindowInBothThemes)
{
    signIn(QStringLiteral("u1"));
    resizeTo(700);
    fw::fireAndForget(nav().toNamed(Routes::settings), QStringLiteral("test"));
    testsupport::spinEvents(0);
    auto *page = qobject_cast<SettingsPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    // The theme changes while the page is open, so this covers restyled widgets as well as newly
    // built ones.
    for (const bool dark : {false, true}) {
        testsupport::setDarkMode(*theme, dark);
        testsupport::spinEvents(0);
        EXPECT_EQ(testsupport::widgetsCutAtTheRight(page), QStringList()) << dark;
        shot(dark ? QStringLiteral("app_settings_700_dark") : QStringLiteral("app_settings_700_light"));
    }
    testsupport::setDarkMode(*theme, false);
    back();
}

TEST_F(StudySettingsPageTest, TheAppSettingsAccountButtonSignsOutBeforeShowingSignIn)
{
    resizeTo(420);
    // Signing in before opening makes the account button offer to log out.
    signIn(QStringLiteral("u1"));
    fw::fireAndForget(nav().toNamed(Routes::settings), QStringLiteral("test"));
    testsupport::spinEvents(0);
    auto *page = qobject_cast<SettingsPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->accountButton()->text(), SettingsPage::titleCase(Strings::s().logOut));
    EXPECT_EQ(page->darkModeText(), QStringLiteral("深色模式"));
    EXPECT_TRUE(page->versionLabel()->text().startsWith(QLatin1Char('V')));
    EXPECT_TRUE(page->versionLabel()->text().contains(QStringLiteral("  ")));
    // The account pill is a card of the page: its fill, left of the text, follows the theme.
    auto pillFill = [page] {
        // Reads a pixel of the drawn button near its left edge at half height, where the fill
        // shows and no text is in the way.
        const QImage pill = page->accountButton()->grab().toImage();
        return pill.pixelColor(14, pill.height() / 2).rgb();
    };
    EXPECT_EQ(pillFill(), DesignTokens::cardColor(false).rgb());
    shot(QStringLiteral("app_settings_light"));
    // Changed from outside while the page is open, so its texts, switch and fill have to follow
    // without a new opening.
    testsupport::setDarkMode(*theme, true);
    EXPECT_EQ(page->darkModeText(), QStringLiteral("浅色模式"));
    EXPECT_TRUE(page->darkModeSwitch()->isOn());
    EXPECT_EQ(pillFill(), DesignTokens::cardColor(true).rgb()) << "no white pill on the dark page";
    // The entry titles built in the light theme take the dark one's text colour.
    for (const QString &title : { SettingsPage::titleCase(Strings::s().editProfile), QStringLiteral("营销海报") }) {
        const QList<QLabel *> labels = page->findChildren<QLabel *>();
        const auto it = std::find_if(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == title; });
        ASSERT_NE(it, labels.end()) << title.toStdString();
        // Compares the style sheet and not the painted pixels, which would mix the text colour
        // with its background.
        EXPECT_TRUE((*it)->styleSheet().contains(settingsui::css(DesignTokens::mainText(true)))) << title.toStdString();
    }
    shot(QStringLiteral("app_settings_dark"));
    // A click on the switch is a choice by the user: it turns dark mode off and also ends
    // following the system.
    page->darkModeSwitch()->click();
    testsupport::spinEvents(0);
    EXPECT_FALSE(theme->isDarkMode());
    EXPECT_FALSE(theme->followSystem());

    page->accountButton()->click();
    // Signing out runs in the background, so the sign-in page does not have to be there right
    // after the click.
    EXPECT_TRUE(testsupport::waitUntil([&] { return nav().currentName() == Routes::login; }));
    EXPECT_FALSE(auth().isLoggedInValue()) << "the session is ended, not only hidden";
    EXPECT_TRUE(UserManager::instance().getSessionToken().isEmpty());
    // No way may lead back to the settings page of the ended session.
    EXPECT_FALSE(nav().canBack());
}

// The learner scrolled down to the look settings and changes the theme or the text size there:
// the list stays where it was, with the control under the learner's pointer.
TEST_F(StudySettingsPageTest, AThemeOrTextSizeChangeKeepsTheScrolledPlace)
{
    startSpeech();
    fw::Container::instance().put<StudyReminderService>(std::make_unique<StudyReminderService>());
    fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    testsupport::spinEvents(10);
    StudySettingsController &c = registerController();
    c.selectedCategoryIndex.set(2);
    // Flushes nested layouts over several rounds, because a position read halfway through the
    // chain would not be the final one.
    const auto settle = [] {
        testsupport::spinEvents(10);
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            testsupport::spinEvents(0);
        }
    };
    for (const int width : { 1280, 700 }) {
        SCOPED_TRACE(width);
        resizeTo(width, 720);
        StudySettingsPage *page = openStudySettings();
        ASSERT_NE(page, nullptr);
        settle();
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        auto *slider = page->content()->findChild<QSlider *>(QStringLiteral("FontSizeSlider"));
        ASSERT_NE(slider, nullptr);
        // The margin of 200 px keeps the slider away from the edge of the view.
        page->scrollArea()->ensureWidgetVisible(slider, 0, 200);
        settle();
        // Near the top, a list that jumped back to 0 could hardly be told from one that stayed.
        ASSERT_GT(bar->value(), 100) << "scrolled down to the look settings";
        // Measures in the page's coordinates, so the scroll position is part of the result. A
        // missing widget gives a value far from any real place.
        const auto placeOf = [&](const char *name) {
            QWidget *w = page->content()->findChild<QWidget *>(QString::fromLatin1(name));
            return w ? w->mapTo(page, QPoint(0, 0)).y() : -100000;
        };
        const int value = bar->value();
        const int switchAt = placeOf("darkModeSwitch");

        auto *toggle = page->content()->findChild<QWidget *>(QStringLiteral("darkModeSwitch"));
        ASSERT_NE(toggle, nullptr);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        settle();
        ASSERT_TRUE(theme->isDarkMode.value());
        // Checks the scroll value and, below, the place of the control: equal scrolling alone
        // would miss cards above that changed their height.
        EXPECT_EQ(bar->value(), value) << "after the theme switch";
        EXPECT_EQ(placeOf("darkModeSwitch"), switchAt);

        // The list is rebuilt on a theme change, so the slider found before may no longer exist.
        slider = page->content()->findChild<QSlider *>(QStringLiteral("FontSizeSlider"));
        ASSERT_NE(slider, nullptr);
        const int sliderAt = slider->mapTo(page, QPoint(0, 0)).y();
        // The key has to reach the slider itself, which moves it by one step as a keyboard user
        // would.
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        settle();
        EXPECT_NE(slider->value(), 100);
        // Texts above the slider change their height with the scale, so its place may shift a
        // little but not by a whole screen.
        EXPECT_NEAR(slider->mapTo(page, QPoint(0, 0)).y(), sliderAt, 40) << "after a text-size step";

        // Another colour scheme, picked from its swatch.
        QWidget *swatches = page->content()->findChild<QWidget *>(QStringLiteral("SchemeCircles"));
        ASSERT_NE(swatches, nullptr);
        // The circles are brought into view first, and the scroll value to be kept is read after
        // that.
        page->scrollArea()->ensureWidgetVisible(swatches, 0, 200);
        settle();
        const int beforeScheme = bar->value();
        ASSERT_GT(beforeScheme, 100);
        const int swatchesAt = swatches->mapTo(page, QPoint(0, 0)).y();
        // Skips the swatch of the current scheme, because picking it again would change nothing.
        QPushButton *swatch = nullptr;
        for (QPushButton *b : swatches->findChildren<QPushButton *>())
            if (b->objectName().startsWith(QStringLiteral("scheme_"))
                && b->objectName() != QStringLiteral("scheme_") + theme->themeColorScheme.value())
                swatch = b;
        ASSERT_NE(swatch, nullptr);
        QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
        settle();
        // Moves the manual clock on, so that work waiting on it can run before the place is
        // compared.
        clock.clock.advance(1000);
        settle();
        EXPECT_EQ(bar->value(), beforeScheme) << "after a colour scheme";
        swatches = page->content()->findChild<QWidget *>(QStringLiteral("SchemeCircles"));
        ASSERT_NE(swatches, nullptr);
        EXPECT_EQ(swatches->mapTo(page, QPoint(0, 0)).y(), swatchesAt);

        // The second click brings the light theme back, and the slider then returns to 100, so the
        // next width starts from the same state.
        toggle = page->content()->findChild<QWidget *>(QStringLiteral("darkModeSwitch"));
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        settle();
        slider = page->content()->findChild<QSlider *>(QStringLiteral("FontSizeSlider"));
        slider->setValue(100);
        settle();
        back();
    }
    testsupport::setDarkMode(*theme, false);
}
