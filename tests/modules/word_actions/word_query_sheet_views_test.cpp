/*
 * Opens the word query sheet on scripted dictionary answers and checks its views, its tab bar, the
 * Escape key and the movement of the selected tab's box. The fixture's helpers set the order of
 * work: script the answer, switch the web dictionaries on or off, open the sheet and run its
 * lookup to the end, then close it and clear its toasts before the next one opens. The web tabs'
 * settings live in a shared controller, so each test sets them before it opens a sheet. Colours
 * grabbed from the tabs measure the animation.
 */
#include "modules/dictionary/dictionary_fixture.h"

#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "global/services/study_settings_controller.h"
#include "modules/word_actions/word_query_bottom_sheet.h"
#include "support/frozen_animation_clock.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QKeyEvent>
#include <QTest>

namespace {

using testsupport::dictItem;
using View = WordQueryBottomSheet::View;

/// Stands for a web page's view, which takes every key it is given (as the engine's view does).
class KeyTakingView : public QWidget {
public:
    // The counter belongs to the test and has to outlive the view. Strong focus lets setFocus()
    // give the view the keyboard.
    KeyTakingView(QWidget *parent, int *keys) : QWidget(parent), m_keys(keys) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++*m_keys;
        // An accepted key does not travel on to the parent widgets, so an Escape that got this far
        // would be lost to the sheet.
        event->accept();
    }

private:
    int *m_keys;
};

class WordQuerySheetViewsTest : public testsupport::DictionaryTest {
protected:
    // Registers the settings controller on first use and returns that same one afterwards, so the
    // tests and the sheet see the same switches.
    StudySettingsController &settings()
    {
        auto &c = fw::Container::instance();
        if (!c.isRegistered<StudySettingsController>())
            c.put<StudySettingsController>(std::make_unique<StudySettingsController>());
        return c.find<StudySettingsController>();
    }

    // Switches both web dictionaries together: on gives three tabs with the own dictionary, off
    // gives no tab bar. The events are spun so that listeners have seen the change before a sheet
    // opens.
    void webTabs(bool on)
    {
        settings().isQianyiXTabEnabled.set(on);
        settings().isBkrsTabEnabled.set(on);
        testsupport::spinEvents(10);
    }

    /// Opens the sheet on `word` and lets its lookup run to its end.
    WordQueryBottomSheet *openOn(const QString &word)
    {
        WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(word);
        // The checks are EXPECT and not ASSERT, because ASSERT cannot be used in a function that
        // returns a value. Callers have to test the result for null.
        EXPECT_TRUE(testsupport::waitUntil([this] { return window->modalLayer()->hasOpen(); }));
        WordQueryBottomSheet *sheet = WordQueryBottomSheetManager::instance().openSheet();
        EXPECT_NE(sheet, nullptr);
        if (!sheet)
            return nullptr;
        // The view alone does not tell that the lookup is over, since the tabs also show while a
        // search runs. The controller therefore has to have stopped searching too. The clock is
        // moved 200 ms at every poll to carry the lookup forward.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                clock->clock.advance(200);
                return sheet->view() != View::querying && sheet->view() != View::loading
                    && !sheet->controller()->isSearching();
            },
            15000));
        testsupport::spinEvents(40);
        return sheet;
    }

    void closeSheet()
    {
        window->modalLayer()->close(window->modalLayer()->topContent());
        testsupport::spinEvents(20);
        // Collects the toasts left by this sheet, so that they do not show up in the next picture.
        takeToastsFromWindow(false);
    }
};

TEST_F(WordQuerySheetViewsTest, TheEntryTheTabsAndNothingFoundInBothThemes)
{
    const Json entry = Json::array({ dictItem("книга", "书；书籍", { { "id", 7 }, { "partOfSpeech", "名词" } }) });
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");

        // The answer is scripted before the sheet opens, because opening it starts the lookup.
        answerSearch(entry);
        webTabs(false);
        WordQueryBottomSheet *sheet = openOn(QStringLiteral(u"книга"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->view(), View::result);
        EXPECT_TRUE(sheet->tabLabels().isEmpty()) << "no tab bar without web dictionaries";
        screenshot(QStringLiteral("word_actions"), QStringLiteral("sheet_result") + theme);
        closeSheet();

        webTabs(true);
        sheet = openOn(QStringLiteral(u"книга"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->view(), View::tabs);
        // The own dictionary comes first, so index 0 is its entry and the indexes above it are web
        // pages.
        EXPECT_EQ(sheet->tabLabels(),
            (QStringList{ QStringLiteral("Zorvik词典"), QStringLiteral("千亿词霸"), QStringLiteral("BKRS词典") }));
        EXPECT_EQ(sheet->selectedTabIndex(), 0);
        screenshot(QStringLiteral("word_actions"), QStringLiteral("sheet_tabs") + theme);
        sheet->selectTab(2);
        testsupport::spinEvents(30);
        EXPECT_EQ(sheet->selectedTabIndex(), 2);
        EXPECT_EQ(sheet->view(), View::tabs) << "a web tab keeps the tab bar";
        screenshot(QStringLiteral("word_actions"), QStringLiteral("sheet_web_tab") + theme);
        sheet->selectTab(0);
        testsupport::spinEvents(20);
        EXPECT_EQ(sheet->selectedTabIndex(), 0);
        closeSheet();

        answerSearch(Json::array());
        webTabs(false);
        sheet = openOn(QStringLiteral(u"ъъъ"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->view(), View::noResult);
        screenshot(QStringLiteral("word_actions"), QStringLiteral("sheet_no_result") + theme);
        closeSheet();
        // Forgets the lookups of this theme, so the next pass asks the server again and does not
        // get its views from the cache.
        DictionaryService::instance().clearCache();
    }
}

TEST_F(WordQuerySheetViewsTest, EscapeClosesTheSheetWhereverItsFocusIs)
{
    answerSearch(Json::array({ dictItem("книга", "书", { { "id", 7 } }) }));
    webTabs(true);
    struct Case {
        const char *name;
        int tab;
    };
    // The two cases differ in where the focus sits: inside the web area, or in a child of the
    // sheet itself.
    for (const Case &c : { Case{ "on a web tab's page", 2 }, Case{ "on the own tab", 0 } }) {
        SCOPED_TRACE(c.name);
        WordQueryBottomSheet *sheet = openOn(QStringLiteral(u"книга"));
        ASSERT_NE(sheet, nullptr);
        sheet->selectTab(c.tab);
        testsupport::spinEvents(30);
        // The key-taking view goes where a page would be, so Escape has to get past it in the same
        // way.
        QWidget *host = c.tab > 0 ? sheet->findChild<QWidget *>(QStringLiteral("wordQueryWeb")) : sheet;
        ASSERT_NE(host, nullptr);
        int keys = 0;
        auto *page = new KeyTakingView(host, &keys);
        page->setGeometry(0, 0, 50, 50);
        page->show();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Escape);
        EXPECT_TRUE(testsupport::waitUntil([this] { return !window->modalLayer()->hasOpen(); }, 3000))
            << "Escape closes the sheet";
        // The view counts and accepts each key it gets. A count of 0 means that the sheet caught
        // Escape before the focused widget and did not rely on being handed it afterwards.
        EXPECT_EQ(keys, 0) << "the page never sees it";
        testsupport::spinEvents(20);
        takeToastsFromWindow(false);
    }
}

} // namespace

namespace {

/// How far the colour at the top middle of `tab` has gone from `plain` to `selected` (0 to 1).
double boxShown(QWidget *tab, const QColor &plain, const QColor &selected)
{
    // Samples 5 px below the top edge, where the box is painted but the label is not in the way.
    const QColor now = tab->grab().toImage().pixelColor(tab->width() / 2, 5);
    const double span
        = selected.redF() - plain.redF() + selected.greenF() - plain.greenF() + selected.blueF() - plain.blueF();
    const double gone = now.redF() - plain.redF() + now.greenF() - plain.greenF() + now.blueF() - plain.blueF();
    // Without a difference between the two colours there is nothing to measure. The -1 lies
    // outside the ranges the test accepts, so such a case fails and does not pass as 0.
    return span == 0 ? -1 : gone / span;
}

// Choosing a tab moves the selected box over 200 ms, slow at its start and end: the new tab's box
// comes in as the old one's goes.
TEST_F(WordQuerySheetViewsTest, TheTabBoxMovesOverTwoHundredMillisecondsEasingInAndOut)
{
    answerSearch(Json::array({ dictItem("книга", "书", { { "id", 7 } }) }));
    webTabs(true);
    WordQueryBottomSheet *sheet = openOn(QStringLiteral(u"книга"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->view(), View::tabs);
    const auto tab = [&](int i) { return sheet->findChild<QWidget *>(QStringLiteral("wordQueryTab%1").arg(i)); };
    ASSERT_NE(tab(0), nullptr);
    ASSERT_NE(tab(1), nullptr);
    // Both colours are read at rest, with tab 0 selected. They are the two ends of the scale for
    // boxShown().
    const QColor selected = tab(0)->grab().toImage().pixelColor(tab(0)->width() / 2, 5);
    const QColor plain = tab(1)->grab().toImage().pixelColor(tab(1)->width() / 2, 5);
    ASSERT_NE(selected, plain);

    // The stepped clock takes over before the tab is chosen, so the movement advances by the steps
    // below and not by real time.
    testsupport::SteppedAnimationClock animations;
    sheet->selectTab(1);
    testsupport::spinEvents(5);
    // The steps add up to 0, 50, 100, 150 and 220 ms. An even movement would stand at 0.25 after
    // 50 of 200 ms, so the upper limit of 0.2 proves the slow start. The last step lies past the
    // end, where the box must be fully there.
    const struct {
        int ms;
        double low;
        double high;
    } steps[] = { { 0, -0.01, 0.01 }, { 50, 0.0, 0.2 }, { 50, 0.35, 0.65 }, { 50, 0.8, 1.0 }, { 70, 0.99, 1.01 } };
    for (const auto &s : steps) {
        animations.step(s.ms);
        const double in = boxShown(tab(1), plain, selected);
        const double out = boxShown(tab(0), plain, selected);
        EXPECT_GE(in, s.low) << "at +" << s.ms;
        EXPECT_LE(in, s.high) << "at +" << s.ms;
        // What one tab gains the other loses: with 0.5 of the box on the new tab about 0.5 is left
        // on the old, so the sum stays near 1 all the way.
        EXPECT_NEAR(in + out, 1.0, 0.15) << "at +" << s.ms;
    }
    closeSheet();
}

} // namespace
