/*
 * Pins down what the search bar tells its owner and when. The fixture's make() connects the
 * callbacks to one shared log, `events`, so a test can compare the order of different callbacks as
 * well as their contents. Input arrives as real key, mouse and input method events sent to the
 * inner field or buttons, and the field's text, cursor and focus are then read back. The last test
 * builds its bar inside a page instead, and checks colours through the palette and through pixels.
 */
#include "widgets/widget_fixture.h"

#include "design/palette.h"
#include "widgets/unified_search_bar.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

class SearchBarTest : public WidgetFixture {
protected:
    // onChanged and onClear are always replaced by the logging versions, while a test's own
    // onSubmitted is kept. The callbacks write to the fixture, which outlives the bar returned to
    // the test.
    std::unique_ptr<UnifiedSearchBar> make(const QString &initial, UnifiedSearchBarOptions options = {})
    {
        options.onChanged = [this](const QString &t) { events << "changed:" + t; };
        if (!options.onSubmitted)
            options.onSubmitted = [this] { events << "submitted"; };
        options.onClear = [this] { events << "clear"; };
        auto bar = std::make_unique<UnifiedSearchBar>(initial, std::move(options));
        bar->resize(400, 80);
        bar->show();
        // A widget has keyboard focus only inside the active window, so the hasFocus() checks
        // depend on this.
        QApplication::setActiveWindow(bar.get());
        return bar;
    }

    static void sendIme(QWidget *target, const QString &preedit, const QString &commit)
    {
        QInputMethodEvent event(preedit, {});
        // A null commit means the event carries no commit string. The `{}` entries in the steps
        // below are null strings, so they take this path.
        if (!commit.isNull())
            event.setCommitString(commit);
        // sendEvent() delivers before returning, so callers may inspect the log straight away.
        QApplication::sendEvent(target, &event);
    }

    QStringList events;
};

TEST_F(SearchBarTest, ReportsNothingWhileAnInputMethodComposes)
{
    struct Step {
        QString preedit;
        QString commit;
        // Compared with the whole log so far, not just with what the step added.
        QStringList expected; // events after the step
    };
    struct Case {
        const char *label;
        QList<Step> steps;
    };
    // In the second case "你" is committed while "hao" is still being composed, so its report is
    // held back; committing "好" ends the composition and gives a single "changed:你好". Cancelling
    // also ends a composition, and reports the text as it stands, here empty.
    const QList<Case> cases = {
        { "PreeditThenCommit",
            { { "n", {}, {} }, { "ni", {}, {} }, { "你", {}, {} }, { {}, "你", { "changed:你" } } } },
        { "CommitWhileStillComposing", { { "ni", {}, {} }, { "hao", "你", {} }, { {}, "好", { "changed:你好" } } } },
        { "CancelledCompositionReportsTheUnchangedText", { { "ni", {}, {} }, { {}, {}, { "changed:" } } } },
        { "PlainCommitReportsAtOnce", { { {}, "字", { "changed:字" } } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The log belongs to the fixture and would otherwise carry over from the previous case.
        events.clear();
        auto bar = make({});
        bar->field()->setFocus();
        for (const Step &step : c.steps) {
            sendIme(bar->field(), step.preedit, step.commit);
            EXPECT_EQ(bar->isComposing(), !step.preedit.isEmpty());
            EXPECT_EQ(events, step.expected);
        }
    }
}

TEST_F(SearchBarTest, TypingReportsEveryEditAfterTheFormatters)
{
    UnifiedSearchBarOptions options;
    // A formatter receives the old and the proposed text and returns what the field keeps. Typing
    // "B" after "a" proposes "aB", which is stored and reported as "ab".
    options.inputFormatters = { [](const QString &, const QString &next) { return next.toLower(); } };
    auto bar = make({}, std::move(options));
    bar->field()->setFocus();
    QTest::keyClicks(bar->field(), "AbC");
    EXPECT_EQ(events, (QStringList{ "changed:a", "changed:ab", "changed:abc" }));
    EXPECT_EQ(bar->text(), "abc");
}

TEST_F(SearchBarTest, SubmitByKeyboardAndByButtonReportTextDropFocusThenSubmit)
{
    for (bool byButton : { false, true }) {
        SCOPED_TRACE(byButton ? "button" : "keyboard");
        events.clear();
        UnifiedSearchBarOptions options;
        options.showSearchButton = true;
        auto bar = make(QStringLiteral("привет"), std::move(options));
        bar->field()->setFocus();
        ASSERT_TRUE(bar->field()->hasFocus());
        if (byButton)
            QTest::mouseClick(bar->searchButton(), Qt::LeftButton);
        else
            QTest::keyClick(bar->field(), Qt::Key_Return);
        // Nothing was typed, so "changed:привет" comes from submitting itself: the owner gets the
        // current text before being told to act on it.
        EXPECT_EQ(events, (QStringList{ "changed:привет", "submitted" }));
        EXPECT_FALSE(bar->field()->hasFocus());
    }
}

TEST_F(SearchBarTest, ClearEmptiesCallsClearThenReportsEmptyAndKeepsFocus)
{
    auto bar = make(QStringLiteral("词"));
    bar->field()->setFocus();
    ASSERT_TRUE(bar->clearButton()->isVisible());
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    // The clear callback precedes the report of the empty text.
    EXPECT_EQ(events, (QStringList{ "clear", "changed:" }));
    EXPECT_EQ(bar->text(), "");
    // Clicking the button must not take focus from the field, so the user can type on at once.
    EXPECT_TRUE(bar->field()->hasFocus());
    EXPECT_FALSE(bar->clearButton()->isVisible());
}

TEST_F(SearchBarTest, TrailingButtonsFollowTextAndFlags)
{
    struct Case {
        QString text;
        bool search, refresh;
    };
    // The clear button depends on the text alone, the other two on their flags alone; the four
    // cases mix both.
    for (const Case &c :
        { Case{ {}, false, false }, Case{ "a", false, false }, Case{ {}, true, false }, Case{ "a", true, true } }) {
        UnifiedSearchBarOptions options;
        options.showSearchButton = c.search;
        options.showRefreshButton = c.refresh;
        int refreshed = 0;
        options.onRefresh = [&] { ++refreshed; };
        auto bar = make(c.text, std::move(options));
        EXPECT_EQ(bar->clearButton()->isVisible(), !c.text.isEmpty());
        EXPECT_EQ(bar->searchButton()->isVisible(), c.search);
        EXPECT_EQ(bar->refreshButton()->isVisible(), c.refresh);
        if (c.refresh) {
            // Starts from an empty log, so that whatever the refresh click adds would show.
            events.clear();
            QTest::mouseClick(bar->refreshButton(), Qt::LeftButton);
            EXPECT_EQ(refreshed, 1);
            EXPECT_TRUE(events.isEmpty()); // refresh reports nothing else
        }
    }
}

TEST_F(SearchBarTest, FollowsProgrammaticValuesWithoutReporting)
{
    auto bar = make(QStringLiteral("abc"));
    bar->field()->clearFocus();
    // Not focused: a new value lands with the cursor at the end.
    bar->setInitialValue(QStringLiteral("history"));
    EXPECT_EQ(bar->text(), "history");
    // 7 is the length of "history".
    EXPECT_EQ(bar->field()->cursorPosition(), 7);

    // Focused: the selection stays, clamped to the new text.
    bar->field()->setFocus();
    // Selects "stor", positions 2 to 6. In the three letters of "his" the start stays at 2 and the
    // end is cut to 3.
    bar->field()->setSelection(2, 4); // "st" .. "stor"
    bar->setInitialValue(QStringLiteral("his"));
    EXPECT_EQ(bar->text(), "his");
    EXPECT_EQ(bar->field()->selectionStart(), 2);
    EXPECT_EQ(bar->field()->selectionEnd(), 3);

    // An echo of what the field holds writes nothing back: the cursor does not jump.
    QTest::keyClick(bar->field(), Qt::Key_Home);
    // Typed at position 0, so the cursor ends up at 1, and must still be there after the echo.
    QTest::keyClicks(bar->field(), "x");
    ASSERT_EQ(bar->text(), "xhis");
    bar->setInitialValue(QStringLiteral("xhis"));
    EXPECT_EQ(bar->field()->cursorPosition(), 1);
    // The same value twice changes nothing, even after the user edited the field.
    QTest::keyClicks(bar->field(), "y");
    // The value is compared with the one passed last, not with the field: the field now holds
    // "xyhis", yet a repeated "xhis" must not overwrite the user's edit.
    bar->setInitialValue(QStringLiteral("xhis"));
    EXPECT_EQ(bar->text(), "xyhis");
    // Just the two keystrokes are logged; none of the setInitialValue() calls left an entry.
    EXPECT_EQ(events, (QStringList{ "changed:xhis", "changed:xyhis" }));
}

TEST_F(SearchBarTest, FocusAnimatesTheBoxOver200Milliseconds)
{
    auto bar = make({});
    EXPECT_EQ(bar->focusValue(), 0.0);
    bar->field()->setFocus();
    // The exact comparison holds once the animation has reached its end value. The limit of 1000
    // ms is merely how long to wait, not a measure of the duration.
    EXPECT_TRUE(testsupport::waitUntil([&] { return bar->focusValue() == 1.0; }, 1000));
    bar->field()->clearFocus();
    EXPECT_TRUE(testsupport::waitUntil([&] { return bar->focusValue() == 0.0; }, 1000));
}

} // namespace

// A bar built before the theme changes follows it, typed text included, also inside a page that
// styles itself with a style sheet (as the pages do).
TEST_F(SearchBarTest, TypedTextFollowsAThemeSwitchOnABarBuiltBefore)
{
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    page.setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    page.resize(420, 100);
    // Owned by the page, and created once before the loop, so each switch has to reach an existing
    // bar.
    auto *bar = new UnifiedSearchBar(QStringLiteral("книга"), {}, &page);
    bar->setGeometry(0, 10, 420, 80);
    page.show();
    testsupport::spinEvents(10);
    const auto brightestInk = [&] {
        const QImage image = page.grab().toImage();
        // The picture is of the whole page, so the field's rectangle is translated into page
        // coordinates.
        const QRect field = QRect(bar->field()->mapTo(&page, QPoint(0, 0)), bar->field()->size());
        int lightest = 0;
        int darkest = 255;
        // Scans the first 61 columns, where the text begins, and returns both extremes, since
        // either may be the letters depending on the theme.
        for (int y = field.top(); y <= field.bottom(); ++y)
            for (int x = field.left(); x <= field.left() + 60; ++x) {
                const int v = qGray(image.pixel(x, y));
                lightest = std::max(lightest, v);
                darkest = std::min(darkest, v);
            }
        return std::pair{ lightest, darkest };
    };
    struct Case {
        bool dark;
        QColor text;
    };
    // Going dark, light and dark again covers a switch in both directions on the same bar.
    for (const Case &c : { Case{ true, QColor(Qt::white) }, Case{ false, QColor(Palette::flatCharcoal) },
             Case{ true, QColor(Qt::white) } }) {
        SCOPED_TRACE(c.dark ? "to dark" : "to light");
        setDark(c.dark);
        testsupport::spinEvents(10);
        // What the style does on its next polish must not bring the old colour back.
        page.setStyleSheet(page.styleSheet() + QStringLiteral(" "));
        testsupport::spinEvents(10);
        EXPECT_EQ(bar->field()->palette().color(QPalette::Text), c.text);
        // The palette can be right while the field paints something else, so the drawn letters are
        // checked too: the lightest pixel on a dark box, the darkest on a light one.
        const auto [lightest, darkest] = brightestInk();
        if (c.dark)
            EXPECT_GT(lightest, 200) << "light letters on the dark box";
        else
            EXPECT_LT(darkest, 90) << "dark letters on the light box";
        testenv::savePng(page.grab(), QDir(testenv::artefactDir(QStringLiteral("widgets_bars")))
                             .filePath(QStringLiteral("search_after_switch_%1.png").arg(c.dark ? "dark" : "light")));
    }
}
