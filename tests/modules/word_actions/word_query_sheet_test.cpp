/*
 * Checks which view the word query sheet shows. A table first runs the choice functions on plain
 * values, without a window. Two further tests then open real sheets in the application harness,
 * where the clock is set by hand and the server is a fake, so a lookup gets on as the test
 * advances the clock. One of them opens the sheet through its manager and the other builds it
 * directly, and both share the dictionary controller through the container.
 */
#include "support/app_harness.h"

#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/word_actions/word_query_bottom_sheet.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

namespace {

using View = WordQueryBottomSheet::View;
using State = WordQueryBottomSheet::State;

// The cases fix an order of precedence: a missing controller beats the results list, which beats
// the tabs. Tabs need an entry or a running search, so "tabs but nothing yet" falls through to the
// initial view. A word without a finished lookup gives querying, and what is left gives no result.
TEST(WordQuerySheetViews, TheFirstMatchingStateWins)
{
    struct Case {
        const char *name;
        State state;
        View view;
    };
    // initialized, results, webTabs, hasData, searching, wordEmpty, queryEmpty, lookupEnded
    const Case cases[] = {
        { "before the controller", { false, true, true, true, true, false, false, false }, View::initializing },
        { "results list first", { true, true, true, true, true, false, false, false }, View::searchResults },
        { "tabs with an entry", { true, false, true, true, false, false, false, true }, View::tabs },
        { "tabs while searching", { true, false, true, false, true, false, false, false }, View::tabs },
        { "no tabs, searching", { true, false, false, false, true, false, false, false }, View::loading },
        { "no tabs, entry", { true, false, false, true, false, false, false, true }, View::result },
        { "tabs but nothing yet", { true, false, true, false, false, true, true, false }, View::initial },
        { "empty word, empty query", { true, false, false, false, false, true, true, false }, View::initial },
        { "word not yet looked up", { true, false, false, false, false, false, true, false }, View::querying },
        { "word looked up, nothing found", { true, false, false, false, false, false, false, true }, View::noResult },
        { "tabs on, nothing found", { true, false, true, false, false, false, false, true }, View::noResult },
        { "empty word, query left", { true, false, false, false, false, true, false, false }, View::noResult },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WordQueryBottomSheet::chooseView(c.state), c.view);
    }
    using Tab = WordQueryBottomSheet::TabContent;
    // A tab above 0 is a web page whatever the search does. On the own tab a running search hides
    // an entry that is already there, so (0, true, true) is loading and not result.
    EXPECT_EQ(WordQueryBottomSheet::chooseTabContent(1, true, false), Tab::web);
    EXPECT_EQ(WordQueryBottomSheet::chooseTabContent(0, true, true), Tab::loading);
    EXPECT_EQ(WordQueryBottomSheet::chooseTabContent(0, false, false), Tab::noResult);
    EXPECT_EQ(WordQueryBottomSheet::chooseTabContent(0, false, true), Tab::result);
}

class WordQuerySheetTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data folder, clock, server and probe are replaced before the services start, so that
        // the services come up on the replacements.
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        showBareWindow(QSize(420, 760));
        // A sheet can leave its controller registered in the container. Removing it keeps one
        // test's lookup state out of the next.
        atTearDown([] { fw::Container::instance().remove<DictionaryController>({}, true); });
    }
};

TEST_F(WordQuerySheetTest, AnEmptyWordOpensOnTheInitialViewWithoutAQuery)
{
    WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(QString());
    ASSERT_TRUE(testsupport::waitUntil([this] { return window->modalLayer()->hasOpen(); }));
    WordQueryBottomSheet *sheet = WordQueryBottomSheetManager::instance().openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isInitialized());
    EXPECT_TRUE(fw::Container::instance().isRegistered<DictionaryController>());
    // Two seconds pass so that a delayed lookup would have been sent by now. Without them a
    // request count of 0 would prove little.
    clock->clock.advance(2000);
    testsupport::spinEvents(20);
    EXPECT_EQ(sheet->view(), View::initial);
    EXPECT_EQ(server->requestCount(), 0);
    // The sheet takes three quarters of the window: a height of 760 gives 570.
    EXPECT_EQ(sheet->height(), int(window->height() * 0.75));
}

TEST_F(WordQuerySheetTest, ASheetReusesTheRegisteredControllerAndEndsOnNoResult)
{
    // Registered before the sheet is built, so the sheet has to find this one. Comparing addresses
    // shows that it did not make its own.
    auto &registered = fw::Container::instance().put<DictionaryController>(std::make_unique<DictionaryController>());
    WordQueryBottomSheet sheet(QStringLiteral("ъъъ"));
    EXPECT_EQ(sheet.controller(), &registered);
    EXPECT_EQ(sheet.view(), View::querying);
    clock->clock.advance(100);
    // The lookup fails (no dictionary server answers this word): the sheet must not stay on
    // "正在查询" for ever.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The clock moves at every poll, because it does not run by itself and the lookup's
            // waits would otherwise not end.
            clock->clock.advance(500);
            return sheet.view() == View::noResult;
        },
        15000));
}

} // namespace
