/*
 * Drives the reader's settings sheet and colour picker through real clicks and slider moves, then
 * compares what the controller holds, what the store holds and, in the screenshot tests, the
 * pixels drawn. Panel tests start from an opened, laid-out book and take the layout count before
 * acting, so a wait can be measured against it. Saves and layouts finish after the click returns,
 * so checks on them come after pumping events or running the task to its end. The palette test
 * needs no window and checks the contrast rules that the night-page tests rely on.
 */
#include "epub_ui_fixture.h"

#include "design/design_tokens.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/services/epub_reader_settings_service.h"
#include "modules/epub_reader/widgets/epub_reader_settings_panel.h"
#include "utils/sp_service.h"
#include "widgets/epub_reader_color_picker_dialog.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

using testsupport::runTask;

namespace {

class EpubSettingsPanelTest : public EpubUiFixture {
protected:
    /// Opens a laid-out book and the settings panel over it.
    EpubReaderSettingsPanel *openPanel(QSize size = QSize(700, 900))
    {
        // The last two arguments match the chapter index 1 and page index 2 that the font drag
        // test expects to find still shown after its new layout, so change both places together.
        const EpubBookModel book = storedBook(3, 30, 1, 2);
        openReader(book, size);
        // EXPECT rather than ASSERT, because a fatal assertion returns void and would not compile
        // in a function with a result.
        EXPECT_TRUE(finishBackgroundPass());
        reader()->openSettingsSheet();
        testsupport::spinEvents(10);
        // The cast gives null when something other than the settings panel is on top, so callers
        // assert on the result before using it.
        return qobject_cast<EpubReaderSettingsPanel *>(window->modalLayer()->topContent());
    }

    /// Waits until `count` layouts have been published since `from`, then for the background pass.
    bool waitForLayouts(int from, int count)
    {
        // Accepts more layouts than asked for, so it proves only that enough have happened. A test
        // that means "exactly one" must compare paginationVersion() itself afterwards. `from` has
        // to be read before the action that causes the layout, or a fast layout would be missed
        // and the wait would run out.
        const bool reached = testsupport::pumpUntil(
            clock->clock, [&] { return reader()->paginationVersion() >= from + count; }, 20000, 20);
        return reached && finishBackgroundPass();
    }

    EpubReaderSettings stored()
    {
        // Reads through a service of its own and not through the controller, so a value that
        // reached only the controller's fields does not pass for a saved one.
        EpubReaderSettingsService service;
        return runTask(service.getSettings());
    }
};

TEST_F(EpubSettingsPanelTest, AFontDragRestylesLiveAndSavesAndLaysOutOnceOnReleaseAtTheSamePage)
{
    // The drag is played as press, two value changes and release, with the controller, the layout
    // count and the store checked before and after the release.
    EpubReaderSettingsPanel *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EpubReaderViewController *c = reader();
    QSlider *slider = panel->fontSizeSlider();
    EXPECT_EQ(slider->value(), 2) << "16 is the third stop of 12..32";
    const int before = c->paginationVersion();
    const int pagesBefore = int(c->pages.size());

    // Marks the slider as held, as a mouse press would. Without it the two setValue calls would be
    // separate changes outside a drag, and the release below would have nothing to end.
    slider->setSliderDown(true);
    slider->setValue(3);
    EXPECT_EQ(c->fontSize(), 18) << "the value reaches the page while dragging";
    // The stops are 2 apart: stop 3 is 12 + 3 * 2 = 18 and stop 4 is 12 + 4 * 2 = 20.
    slider->setValue(4);
    // Gives a layout or save queued by the drag the chance to run, so that the two "nothing yet"
    // checks below mean something.
    testsupport::spinEvents(20);
    EXPECT_EQ(c->fontSize(), 20);
    EXPECT_EQ(c->paginationVersion(), before) << "no layout while the drag goes on";
    EXPECT_EQ(stored().fontSize, 16) << "nothing saved while the drag goes on";

    // Letting go emits sliderReleased. Only the last value, 20, may be saved and laid out; 18 was
    // just passed through.
    slider->setSliderDown(false);
    ASSERT_TRUE(waitForLayouts(before, 1));
    // The wait above is content with one layout or more, so events run a little longer to let a
    // surplus one show up before the exact count is checked.
    testsupport::spinEvents(20);
    EXPECT_EQ(c->paginationVersion(), before + 1) << "one layout for the whole drag";
    EXPECT_EQ(stored().fontSize, 20);
    EXPECT_GT(int(c->pages.size()), pagesBefore);
    // Larger text makes more pages, so the index into the whole list may move. The place is
    // therefore compared by chapter and page within the chapter.
    const EpubPageModel shown = c->pages()[c->currentPageIndex()];
    EXPECT_EQ(shown.chapterIndex, 1);
    EXPECT_EQ(shown.pageIndexInChapter, 2);
    EXPECT_FALSE(toastMessages().contains(QStringLiteral("已重新分页"))) << "a slider shows no toast";

    // The line-height slider runs from 1.0 in steps of 0.25.
    EXPECT_EQ(panel->lineHeightSlider()->value(), 2) << "1.6 sits nearest the 1.5 stop";
    // 1.6 is 0.10 from stop 2 (1.5) and 0.15 from stop 3 (1.75), hence the value 2 above. Stop 6
    // is 1.0 + 6 * 0.25 = 2.5, which a double holds exactly, so the checks below can use plain
    // equality.
    panel->lineHeightSlider()->setSliderDown(true);
    panel->lineHeightSlider()->setValue(6);
    panel->lineHeightSlider()->setSliderDown(false);
    // Counts from before + 1, because the font drag has already used up one layout.
    ASSERT_TRUE(waitForLayouts(before + 1, 1));
    EXPECT_EQ(c->lineHeight(), 2.5);
    EXPECT_EQ(stored().lineHeight, 2.5);
}

TEST_F(EpubSettingsPanelTest, TurnModesLayOutOnceAndTheWordActionSavesEvenWhenSelected)
{
    // Every step here adds to one running layout count: one for scrolling, none for the repeated
    // click, one for the page curl and none for the word actions.
    EpubReaderSettingsPanel *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EpubReaderViewController *c = reader();
    const int before = c->paginationVersion();
    QPushButton *scroll = panel->turnSegments()[2];
    EXPECT_EQ(scroll->text(), QStringLiteral("上下滚动"));
    scroll->click();
    ASSERT_TRUE(waitForLayouts(before, 1));
    scroll->click();
    // There is no event to wait for when a click should do nothing, so the loop runs for a while
    // and the background pass is finished before the count is compared.
    testsupport::spinEvents(30);
    ASSERT_TRUE(finishBackgroundPass());
    EXPECT_EQ(c->paginationVersion(), before + 1) << "the selected segment does nothing";
    EXPECT_TRUE(c->isVerticalScroll());
    EXPECT_TRUE(stored().isVerticalScroll);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("已重新分页")));

    panel->turnSegments()[1]->click();
    ASSERT_TRUE(waitForLayouts(before + 1, 1));
    testsupport::spinEvents(30);
    ASSERT_TRUE(finishBackgroundPass());
    EXPECT_EQ(c->paginationVersion(), before + 2) << "laid out once, for the curl's card";
    // A count of one would also hold if the layout had used the size from before the mode change,
    // so the size it was made for is compared with the page's present one.
    EXPECT_EQ(c->lastPageSize(), currentPage<EpubReaderViewPage>()->pageSize());
    EXPECT_TRUE(c->isPageFlip());
    EXPECT_FALSE(c->isVerticalScroll()) << "page curl turns vertical scrolling off";
    EXPECT_FALSE(stored().isVerticalScroll);

    // "无操作" while selected: saved again, no layout. Proven by a store that was changed behind it.
    EpubReaderSettings changed = stored();
    // The store now says 30 while the controller still has 16. Clicking the selected word action
    // must write the controller's settings back, so the stored size returning to 16 shows that a
    // save took place.
    changed.fontSize = 30;
    EpubReaderSettingsService service;
    ASSERT_TRUE(runTask(service.saveSettings(changed)));
    const int layouts = c->paginationVersion();
    panel->wordSegments()[0]->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return stored().fontSize == 16; }));
    EXPECT_EQ(c->clickWordAction(), 0);
    // A different action is saved as well, and the count taken before both clicks must still hold.
    panel->wordSegments()[2]->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return stored().clickWordAction == 2; }));
    testsupport::spinEvents(20);
    EXPECT_EQ(c->paginationVersion(), layouts);
}

TEST_F(EpubSettingsPanelTest, PresetsMarkTheCurrentColourDropTheImageAndResetRestoresDefaults)
{
    // The marks are checked after a click on a circle, after a colour set on the controller and
    // after a reset, so they have to follow the background colour and not just the last click.
    EpubReaderSettingsPanel *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EpubReaderViewController *c = reader();
    const auto &circles = panel->presetCircles();
    ASSERT_EQ(circles.size(), 4);
    const QList<bool> defaultMarks{ false, true, false, false };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(circles[i]->selected(), defaultMarks[i]) << "米黄 is the default";
    // Ticks: black on the three light presets, white on 夜间.
    const QList<QColor> ticks{ Qt::black, Qt::black, Qt::black, Qt::white };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(circles[i]->tickColour(), ticks[i]) << i;

    // The path need not exist: only the field matters, which choosing a colour must clear in the
    // controller and in the store.
    c->backgroundImagePath.set(QStringLiteral("/somewhere/background.jpg"));
    const int layouts = c->paginationVersion();
    circles[3]->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return stored().backgroundColorValue == 0xFF1E1E1E; }));
    EXPECT_TRUE(c->backgroundImagePath().isEmpty());
    EXPECT_FALSE(stored().backgroundImagePath.has_value());
    // The wait above ends as soon as the store has the colour; the circles may need another turn
    // of the event loop to repaint their marks.
    testsupport::spinEvents(10);
    EXPECT_TRUE(circles[3]->selected());
    EXPECT_FALSE(circles[1]->selected());
    EXPECT_EQ(c->paginationVersion(), layouts) << "a colour needs no new layout";

    runTask(c->setBackgroundColor(QColor(0x12, 0x34, 0x56)));
    testsupport::spinEvents(10);
    for (EpubBackgroundPresetCircle *circle : circles)
        EXPECT_FALSE(circle->selected()) << "a colour equal to no preset marks none";

    // 28 lies on stop (28 - 12) / 2 = 8, well away from the default stop 2 that the slider must
    // show after the reset.
    c->fontSize.set(28);
    c->backgroundImagePath.set(QStringLiteral("/somewhere/background.jpg"));
    QPushButton *reset = panel->tiles()[2];
    EXPECT_EQ(reset->accessibleName(), QStringLiteral("恢复默认设置"));
    reset->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("已恢复为默认设置")); }));
    // `layouts` was read before the first colour change and was still current after it, so the new
    // layout is counted from there.
    ASSERT_TRUE(waitForLayouts(layouts, 1));
    EXPECT_TRUE(c->backgroundImagePath().isEmpty());
    EXPECT_EQ(stored().backgroundColorValue, 0xFFF5F5DC);
    EXPECT_FALSE(stored().backgroundImagePath.has_value());
    EXPECT_EQ(panel->fontSizeSlider()->value(), 2) << "the panel follows the reset";
    testsupport::spinEvents(10);
    EXPECT_TRUE(circles[1]->selected());
}

TEST(EpubReaderPaletteTest, TheTextReadsOnEveryBackgroundAndKeepsAReadableChoice)
{
    using namespace EpubReaderPalette;
    const QColor defaultColour = QColor::fromRgba(defaultText);
    // keepsChoice says whether readableText must hand back the chosen colour unchanged. When it is
    // false, a different colour is expected, and it must still reach the minimum contrast.
    const struct {
        QRgb background;
        QColor chosen;
        bool keepsChoice;
    } cases[] = {
        { white, defaultColour, true }, { beige, defaultColour, true }, { eyeCare, defaultColour, true },
        { night, defaultColour, false }, // the untouched dark default would vanish on the night page
        { 0xFF102040, defaultColour, false },
        { 0xFF777777, defaultColour, false }, // mid grey: neither grey text reads, black or white does
        { night, QColor(0xFF, 0xD0, 0x80), true }, // a light choice of the learner's stays
        { night, QColor(0x30, 0x30, 0x30), false }, // a dark choice on a dark page does not
        { white, QColor(0xCC, 0xCC, 0xCC), false },
        { white, QColor(0, 0, 0, 222), true }, // drawn over the page with its alpha
    };
    for (const auto &t : cases) {
        const QColor background = QColor::fromRgba(t.background);
        const QColor shown = readableText(t.chosen, background);
        const std::string where
            = background.name().toStdString() + " / " + t.chosen.name(QColor::HexArgb).toStdString();
        // Both checks are needed: the first alone would allow a readable choice to be replaced,
        // the second alone would accept an unreadable replacement.
        EXPECT_GE(contrast(shown, background), minimumContrast) << where;
        EXPECT_EQ(shown == t.chosen, t.keepsChoice) << where;
    }
    // The largest possible ratio: (1 + 0.05) / (0 + 0.05) = 21, with a tolerance for
    // floating-point rounding.
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 1e-9);
    // Stricter than the contrast check: even on pure black a luminance of 0.175 gives (0.175 +
    // 0.05) / 0.05 = 4.5, so 0.5 asks for a clearly light text.
    EXPECT_GT(luminance(readableText(defaultColour, QColor::fromRgba(night))), 0.5) << "a light text on the night page";
}

// Defaults that could not be kept are no success: the reset says it failed.
TEST_F(EpubSettingsPanelTest, AResetThatCannotBeSavedSaysSo)
{
    EpubReaderSettingsPanel *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EpubReaderViewController *c = reader();
    // Must come after openPanel, which needs the store for its book and settings.
    SpService::ready()->close(); // the store can no longer be written
    // Called directly rather than through the reset tile, so that runTask can wait for the reset
    // to end before the toasts are read.
    runTask(c->resetSettings());
    testsupport::spinEvents(0);
    const QStringList toasts = toastMessages();
    EXPECT_TRUE(toasts.contains(QStringLiteral("恢复默认设置失败"))) << toasts.join(u'|').toStdString();
    EXPECT_FALSE(toasts.contains(QStringLiteral("已恢复为默认设置")));
}

TEST_F(EpubSettingsPanelTest, TheNightBackgroundShowsLightTextAndKeepsTheStoredColour)
{
    // The controller's text colour is the one shown, adapted to the background, while the store
    // keeps the learner's own. The test holds the two apart through a change to night, back to
    // white and a reload.
    ASSERT_NE(openPanel(), nullptr);
    EpubReaderViewController *c = reader();
    runTask(c->setBackgroundColor(QColor::fromRgba(EpubReaderPalette::night)));
    EXPECT_GE(EpubReaderPalette::contrast(c->textColor(), c->backgroundColor()), 4.5);
    EXPECT_GT(EpubReaderPalette::luminance(c->textColor()), 0.5);
    // The cast brings the stored number to the 32-bit form of QRgb, so the two compare as ARGB
    // values.
    EXPECT_EQ(QRgb(quint32(stored().textColorValue)), EpubReaderPalette::defaultText)
        << "the learner chose no colour: none is stored";
    runTask(c->setBackgroundColor(QColor::fromRgba(EpubReaderPalette::white)));
    EXPECT_EQ(c->textColor(), QColor::fromRgba(EpubReaderPalette::defaultText)) << "back to the default on white";

    // Opened again on a stored night page: the text reads at once.
    EpubReaderSettings s = stored();
    s.backgroundColorValue = EpubReaderPalette::night;
    EpubReaderSettingsService service;
    ASSERT_TRUE(runTask(service.saveSettings(s)));
    // Loads straight from the store, since the night colour was written through a separate service
    // and the controller has not been told of it.
    runTask(c->_loadSettings());
    EXPECT_GE(EpubReaderPalette::contrast(c->textColor(), c->backgroundColor()), 4.5);
}

/// The colour a label's style sheet sets for its text.
QColor styledTextColour(const QLabel *label)
{
    // The character before "color:" must be the start, a semicolon or white space, so
    // "background-color:" is passed over because of its hyphen. For "background-color: #102030;
    // color: #FFFFFF" the result is #FFFFFF. Only the first match counts.
    static const QRegularExpression colour(QStringLiteral("(?:^|[;\\s])color:\\s*(#[0-9a-fA-F]{6,8})"));
    const QRegularExpressionMatch m = colour.match(label->styleSheet());
    // QColor reads eight digits as #AARRGGBB, alpha first. A label without a hex text colour in
    // its own sheet falls back to its palette.
    return m.hasMatch() ? QColor(m.captured(1)) : label->palette().color(QPalette::WindowText);
}

TEST_F(EpubSettingsPanelTest, OnTheNightPageTheBarsAndTheSheetTurnDarkAndTheirTextReads)
{
    EpubReaderSettingsPanel *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->dark()) << "light mode on the default page";
    EpubReaderViewController *c = reader();
    EpubReaderViewPage *page = currentPage<EpubReaderViewPage>();
    // The bars are switched on while the sheet is still open, so the same change to night reaches
    // both, and the bars can be looked at once the sheet is gone.
    c->showToolbar.set(true);
    // The night circle in the open sheet.
    EpubBackgroundPresetCircle *night = nullptr;
    // Found by colour and not by position, so the order of the circles does not matter here.
    for (EpubBackgroundPresetCircle *circle : panel->presetCircles())
        if (circle->colour().rgba() == EpubReaderPalette::night)
            night = circle;
    ASSERT_NE(night, nullptr);
    night->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->backgroundColor().rgba() == EpubReaderPalette::night; }));
    testsupport::spinEvents(20);

    EXPECT_TRUE(panel->dark()) << "the open sheet follows the night page";
    const QImage sheetShot(screenshot(QStringLiteral("epub_reader"), QStringLiteral("night_settings_sheet_open")));
    ASSERT_FALSE(sheetShot.isNull());
    // Samples the ground near the lower left corner, 4 in from each edge. Window coordinates are
    // used directly as image pixels, which holds only while the screenshot has one pixel per
    // window unit.
    const QColor sheetGround = sheetShot.pixelColor(panel->mapTo(window.get(), QPoint(4, panel->height() - 4)));
    EXPECT_TRUE(EpubReaderPalette::isDarkBackground(sheetGround)) << sheetGround.name().toStdString();
    int sheetLabels = 0;
    for (const QLabel *l : panel->findChildren<QLabel *>()) {
        // Hidden and empty labels show no text, so their colours say nothing about legibility.
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        ++sheetLabels;
        EXPECT_GE(EpubReaderPalette::contrast(styledTextColour(l), sheetGround), EpubReaderPalette::minimumContrast)
            << l->text().toStdString();
    }
    // Without this count the loop would also succeed on a sheet where no label was found.
    EXPECT_GT(sheetLabels, 3);
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(10);

    // A bar that exists and is visible may still be partly above its parent's edge, where y is
    // negative. Waiting for y >= 0 keeps the screenshot from catching it there.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto *top = page->findChild<QWidget *>(QStringLiteral("EpubReaderTopBar"));
        return top && top->isVisible() && top->y() >= 0;
    }));
    const QImage shot(screenshot(QStringLiteral("epub_reader"), QStringLiteral("night_bars")));
    ASSERT_FALSE(shot.isNull());
    for (const char *name : { "EpubReaderTopBar", "EpubReaderBottomBar" }) {
        auto *bar = page->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(bar, nullptr) << name;
        // Taken at the middle of the bar's width, 2 below its top edge, and used as the ground for
        // each label in that bar.
        const QColor ground = shot.pixelColor(bar->mapTo(window.get(), QPoint(bar->width() / 2, 2)));
        EXPECT_TRUE(EpubReaderPalette::isDarkBackground(ground)) << name << " " << ground.name().toStdString();
        int labels = 0;
        for (const QLabel *l : bar->findChildren<QLabel *>()) {
            if (l->text().isEmpty())
                continue;
            ++labels;
            EXPECT_GE(EpubReaderPalette::contrast(styledTextColour(l), ground), EpubReaderPalette::minimumContrast)
                << name << " " << l->text().toStdString();
        }
        EXPECT_GT(labels, 0) << name;
    }
}

TEST_F(EpubSettingsPanelTest, TheColourPickerMarksTheCurrentPresetAndHandsOverATappedColour)
{
    // The table covers the first and last presets, one in between and a colour that is not among
    // the 38. The preview leaves out alpha: 0xDD000000 reads "#000000".
    const struct {
        QRgb current;
        int marked; // -1: none
        QString preview;
    } cases[] = {
        { 0xFFFFFFFF, 2, QStringLiteral("#FFFFFF") },
        { 0xFFF5F5DC, -1, QStringLiteral("#F5F5DC") },
        { 0xDD000000, 0, QStringLiteral("#000000") },
        { 0xFFFBC02D, 37, QStringLiteral("#FBC02D") },
    };
    ASSERT_EQ(EpubReaderColorPickerDialog::presets().size(), 38);
    for (const auto &c : cases) {
        // The callback is empty because these dialogs are never shown or clicked; only the state
        // they are built with is read.
        EpubReaderColorPickerDialog dialog(QColor::fromRgba(c.current), [](QColor) {});
        int marked = -1, count = 0;
        for (int i = 0; i < dialog.circles().size(); ++i)
            if (dialog.circles()[i]->marked()) {
                marked = i;
                ++count;
            }
        EXPECT_EQ(marked, c.marked) << c.preview.toStdString();
        // `marked` keeps the last index found, so a second mark would go unnoticed without the
        // count.
        EXPECT_LE(count, 1);
        EXPECT_EQ(dialog.previewText(), c.preview);
    }

    EpubReaderSettingsPanel *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EpubReaderViewController *c = reader();
    // Opens the picker afresh and returns the new dialog. Pointers from an earlier call must not
    // be used once that dialog has been closed. The result is null if the picker did not come out
    // on top.
    auto picker = [&]() -> EpubReaderColorPickerDialog * {
        panel->pickerButton()->click();
        testsupport::spinEvents(10);
        return qobject_cast<EpubReaderColorPickerDialog *>(window->modalLayer()->topContent());
    };
    EpubReaderColorPickerDialog *dialog = picker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->previewText(), QStringLiteral("#F5F5DC"));
    dialog->cancelButton()->click();
    testsupport::spinEvents(10);
    EXPECT_EQ(window->modalLayer()->topContent(), panel) << "cancel closes the picker only";
    EXPECT_EQ(c->backgroundColor().rgba(), 0xFFF5F5DC);
    dialog = picker();
    ASSERT_NE(dialog, nullptr);
    // Stands in for the tap outside the dialog: it closes the top layer without going through
    // either button.
    window->modalLayer()->dismissTop();
    testsupport::spinEvents(10);
    EXPECT_EQ(c->backgroundColor().rgba(), 0xFFF5F5DC) << "a tap outside picks nothing";

    // Set before picking, so the test can see that a colour from the picker drops the image just
    // as a preset circle does.
    c->backgroundImagePath.set(QStringLiteral("/somewhere/background.jpg"));
    dialog = picker();
    ASSERT_NE(dialog, nullptr);
    screenshot(QStringLiteral("epub_reader"), QStringLiteral("color_picker_700_light"), nullptr, 60);
    // Circle 23 carries 0xFF1976D2, the value expected in the store and in the controller. It
    // equals none of the panel's four presets, so no circle stays marked at the end.
    dialog->circles()[23]->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return stored().backgroundColorValue == 0xFF1976D2; }));
    EXPECT_EQ(c->backgroundColor().rgba(), 0xFF1976D2);
    EXPECT_TRUE(c->backgroundImagePath().isEmpty());
    testsupport::spinEvents(10);
    EXPECT_EQ(window->modalLayer()->topContent(), panel);
    for (EpubBackgroundPresetCircle *circle : panel->presetCircles())
        EXPECT_FALSE(circle->selected());
}

TEST_F(EpubSettingsPanelTest, ScreenshotsOfThePanel)
{
    const EpubBookModel book = storedBook(2, 20);
    for (bool dark : { false, true }) {
        // Set before the reader is opened, so that the window is built in the mode under test.
        setDark(dark);
        for (int width : { 700, 1400 }) {
            openReader(book, QSize(width, 900));
            ASSERT_TRUE(finishBackgroundPass());
            reader()->openSettingsSheet();
            testsupport::spinEvents(10);
            auto *panel = qobject_cast<EpubReaderSettingsPanel *>(window->modalLayer()->topContent());
            ASSERT_NE(panel, nullptr);
            const QString shot = screenshot(QStringLiteral("epub_reader"),
                QStringLiteral("settings_panel_%1_%2").arg(width).arg(dark ? "dark" : "light"), nullptr, 60);
            EXPECT_TRUE(hasContent(shot));
            const QImage image(shot);
            // A spot near the panel's lower left corner, taken as bare surface, where the colour
            // must match exactly.
            const QPoint inPanel = panel->mapTo(window.get(), QPoint(4, panel->height() - 4));
            EXPECT_EQ(image.pixelColor(inPanel).rgb(),
                QColor::fromRgba(dark ? EpubReaderStyle::darkSurface : EpubReaderStyle::lightSurface).rgb());
            // The page behind shows through a light dimming (black at 30 %).
            const QColor dimmed = image.pixelColor(image.width() - 3, 3);
            // The page is beige, 0xF5F5DC, in both modes. Black at 30 % leaves 0.7 of each
            // channel: red 0.7 * 245 = 171.5 and blue 0.7 * 220 = 154, with 6 allowed either way.
            EXPECT_NEAR(dimmed.red(), 0.7 * 0xF5, 6);
            EXPECT_NEAR(dimmed.blue(), 0.7 * 0xDC, 6);
            panel->pickerButton()->click();
            testsupport::spinEvents(10);
            auto *picker = qobject_cast<EpubReaderColorPickerDialog *>(window->modalLayer()->topContent());
            ASSERT_NE(picker, nullptr);
            const QString pickerShot = screenshot(QStringLiteral("epub_reader"),
                QStringLiteral("color_picker_%1_%2").arg(width).arg(dark ? "dark" : "light"), nullptr, 60);
            const QImage pickerImage(pickerShot);
            const QPoint inPicker = picker->mapTo(window.get(), QPoint(picker->width() / 2, 6));
            EXPECT_EQ(pickerImage.pixelColor(inPicker).rgb(), DesignTokens::cardColor(dark).rgb());
            // The overlays are closed and the route is replaced before the window is destroyed,
            // and the next round opens the book again at its own width. `panel` and `picker` must
            // not be used from here on.
            window->modalLayer()->dismissAll();
            replaceAll(QStringLiteral("/blank"));
            window.reset();
            testsupport::spinEvents(0);
        }
    }
}

} // namespace
