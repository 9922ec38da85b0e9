/*
 * Drives the text reader page in a test window with mouse clicks and edits in its boxes, while a
 * fake stands in for speech and time is moved by hand. SetUp registers a single route whose
 * binding builds the controller around the shared fake. Each test opens the page, acts on its
 * widgets or its controller, lets the event loop run, and then compares the visible state.
 * Readings move on as a test advances the manual clock, so the checks between segments don't
 * depend on real time.
 */
#include "config/routes.h"
#include "framework/container.h"
#include "modules/tts_text_reader/tts_text_reader_controller.h"
#include "modules/tts_text_reader/tts_text_reader_page.h"
#include "modules/tts_text_reader/widgets/tts_control_panel.h"
#include "support/app_harness.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_speech.h"
#include "support/frozen_animation_clock.h"
#include "utils/screen_utils.h"
#include "widgets/unified_app_bar.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

// Kept at namespace scope because the binding's factory captures nothing and reads it when the
// controller is built. Tests change and inspect the same object through it, and each SetUp makes a
// new one so that spoken segments don't carry over.
std::shared_ptr<FakeSpeech> gTtsPageSpeech;

class TtsTextReaderPageTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startServices();
        quietUi();
        manual = &useManualClock();
        gTtsPageSpeech = std::make_shared<FakeSpeech>();
        gTtsPageSpeech->itemMs = 200;
        // Without this the global would keep the fake alive after the test has ended.
        atTearDown([] { gTtsPageSpeech.reset(); });
        fw::RoutePage reader;
        reader.name = Routes::ttsTextReader;
        reader.page = [](const fw::RouteContext &) -> QWidget * { return new TtsTextReaderPage; };
        reader.bindings = { [](const fw::RouteContext &) {
            fw::Container::instance().lazyPut<TtsTextReaderController>(
                [] { return std::make_unique<TtsTextReaderController>(gTtsPageSpeech); });
        } };
        // Comes last because the page's controller is built from the fake speech made above.
        showWindow({ reader });
    }

    // Callers check the result for null before they use it, since the page on top may not be the
    // expected one.
    TtsTextReaderPage *open()
    {
        push(Routes::ttsTextReader);
        testsupport::spinEvents(0);
        return currentPage<TtsTextReaderPage>();
    }

    // QPoint::isNull() is true for (0, 0), so the default argument and an explicit top-left corner
    // both end up as a click on the centre.
    static void click(QWidget *widget, QPoint at = {})
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        testsupport::spinEvents(0);
    }

    // Several labels can share this object name, so the first one visible within the page is
    // taken. If none is visible the result is a null string, which fails the comparisons with text
    // such as "0 / 1000".
    static QString counterText(TtsTextReaderPage *page)
    {
        for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("ttsCounter")))
            if (label->isVisibleTo(page))
                return label->text();
        return {};
    }

    // Not owned: it points at the clock that useManualClock() returned, and is valid once SetUp
    // has run.
    fw::ManualClock *manual = nullptr;
};

TEST_F(TtsTextReaderPageTest, PlayWithEmptyInputWarnsAndStaysOnTheInputView)
{
    TtsTextReaderPage *page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("智能语音朗读"));
    EXPECT_EQ(page->controlPanel()->statusLabel()->text(), QStringLiteral("准备就绪"));
    EXPECT_FALSE(page->controlPanel()->stopButton()->isVisibleTo(page));
    click(page->controlPanel()->mainButton());
    // Comparing whole lists demands exactly one toast, so a repeated warning would fail here too.
    EXPECT_EQ(takeToastsFromWindow(false), QStringList{ QStringLiteral("请输入要朗读的文本") });
    EXPECT_FALSE(page->showsReadingView());
    EXPECT_EQ(counterText(page), QStringLiteral("0 / 1000"));
}

TEST_F(TtsTextReaderPageTest, TheModeTabsSwapTheBoxesAndTheCounterFollows)
{
    TtsTextReaderPage *page = open();
    ASSERT_NE(page, nullptr);
    page->mixedEditor()->insertPlainText(QStringLiteral("你好мир"));
    testsupport::spinEvents(0);
    EXPECT_EQ(page->controller()->mixedController.text(), QStringLiteral("你好мир"));
    // Two Chinese characters and three Cyrillic letters make 5; each of them is a single QChar.
    EXPECT_EQ(counterText(page), QStringLiteral("5 / 1000"));

    // Tab 1 is split mode, with one box per language. The mixed text is not shared out between
    // them, so both the Chinese box and the counter start from nothing.
    click(page->modeSwitcher(), page->modeSwitcher()->tabCentre(1));
    EXPECT_TRUE(page->controller()->isSplitMode());
    EXPECT_FALSE(page->mixedEditor()->isVisibleTo(page));
    EXPECT_TRUE(page->zhEditor()->isVisibleTo(page));
    EXPECT_TRUE(page->ruEditor()->isVisibleTo(page));
    EXPECT_TRUE(page->zhEditor()->toPlainText().isEmpty());
    EXPECT_EQ(counterText(page), QStringLiteral("0 / 1000"));
    EXPECT_EQ(page->zhEditor()->placeholderText(), QStringLiteral("输入中文文本..."));
    EXPECT_EQ(page->ruEditor()->placeholderText(), QStringLiteral("Введите русский текст..."));

    click(page->modeSwitcher(), page->modeSwitcher()->tabCentre(1)); // the selected tab: nothing changes
    EXPECT_TRUE(page->controller()->isSplitMode());
    click(page->modeSwitcher(), page->modeSwitcher()->tabCentre(0));
    EXPECT_FALSE(page->controller()->isSplitMode());
    EXPECT_EQ(page->mixedEditor()->toPlainText(), QStringLiteral("你好мир")) << "the mixed text stayed";
    EXPECT_EQ(counterText(page), QStringLiteral("5 / 1000"));
}

// The pill slides to the tapped tab over 200 ms instead of jumping there.
TEST_F(TtsTextReaderPageTest, TheAccentPillSlidesToTheTappedTab)
{
    TtsTextReaderPage *page = open();
    ASSERT_NE(page, nullptr);
    // Stops the slide from running on by itself, so the setCurrentTime() calls below alone decide
    // where the pill is.
    testsupport::FrozenAnimationClock frozen;
    TtsModeSwitcher *tabs = page->modeSwitcher();
    EXPECT_EQ(tabs->pillPosition(), 0.0);
    // Goes there and back on one page. The pill starts at 0, and each round leaves it on the tab
    // just tapped, so 1 - tab is where a slide begins: 0 for tab 1, then 1 for tab 0.
    for (const int tab : { 1, 0 }) {
        SCOPED_TRACE(tab);
        click(tabs, tabs->tabCentre(tab));
        QVariantAnimation *slide = tabs->slideAnimation();
        ASSERT_NE(slide, nullptr);
        EXPECT_EQ(slide->duration(), TtsModeSwitcher::slideMs);
        EXPECT_EQ(tabs->pillPosition(), double(1 - tab)) << "not there at once";
        // Half way, the pill only has to be strictly between the tabs, which leaves the easing
        // curve free to change.
        slide->setCurrentTime(TtsModeSwitcher::slideMs / 2);
        EXPECT_GT(tabs->pillPosition(), 0.0);
        EXPECT_LT(tabs->pillPosition(), 1.0);
        slide->setCurrentTime(TtsModeSwitcher::slideMs);
        EXPECT_EQ(tabs->pillPosition(), double(tab));
        testsupport::spinEvents(0);
        EXPECT_EQ(tabs->slideAnimation(), nullptr) << "done";
    }
}

// Lines stand 1.6 apart in every box, however the text came in: typed, replaced by a paste,
// set by the controller, or cut back at the limit.
TEST_F(TtsTextReaderPageTest, EveryLineOfTheBoxesKeepsItsLineHeight)
{
    TtsTextReaderPage *page = open();
    ASSERT_NE(page, nullptr);
    // Pairs a way of bringing text in with the getter of the box it lands in. The getter is a
    // member pointer, called on the page after the text has arrived.
    struct Arrival {
        const char *name;
        std::function<void(TtsTextReaderPage *)> bring;
        QTextEdit *(TtsTextReaderPage::*editor)() const;
    };
    // The entries run in this order on one page. The third turns split mode on and nothing turns
    // it off again, so the Chinese box is in use for the fourth.
    const QList<Arrival> arrivals = {
        { "typed", [](TtsTextReaderPage *p) { p->mixedEditor()->insertPlainText(QStringLiteral("один\nдва\nтри")); },
            &TtsTextReaderPage::mixedEditor },
        { "replaced", [](TtsTextReaderPage *p) { p->mixedEditor()->setPlainText(QStringLiteral("甲\n乙\n丙")); },
            &TtsTextReaderPage::mixedEditor },
        { "set by the controller",
            [](TtsTextReaderPage *p) {
                p->controller()->isSplitMode.set(true);
                p->controller()->ruController.setText(QStringLiteral("а\nб\nв"));
            },
            &TtsTextReaderPage::ruEditor },
        { "cut back",
            [](TtsTextReaderPage *p) {
                // 4 + 1200 = 1204 characters, past the limit of 1000. The cut has to leave both
                // line breaks in place, as the loop below asks for at least three blocks.
                p->zhEditor()->setPlainText(QStringLiteral("一\n二\n") + QString(1200, u'三'));
            },
            &TtsTextReaderPage::zhEditor },
    };
    for (const Arrival &a : arrivals) {
        SCOPED_TRACE(a.name);
        a.bring(page);
        testsupport::spinEvents(0);
        QTextEdit *edit = (page->*a.editor)();
        QTextDocument *doc = edit->document();
        ASSERT_GE(doc->blockCount(), 3);
        // Qt stores line height per block, so one line brought in without the format would go
        // unnoticed if only the first were checked.
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
            EXPECT_EQ(block.blockFormat().lineHeight(), 160.0);
        }
        // The distance between the tops of the first two lines shows that the format reaches the
        // layout. The bound of 1.5 leaves room for rounding: with a font height of 20, a factor of
        // 1.6 gives 32 and the check asks for 30.
        const qreal pitch = doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(1)).top()
            - doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(0)).top();
        EXPECT_GE(pitch, QFontMetricsF(edit->font()).height() * 1.5) << "lines stand apart";
        EXPECT_LE(edit->toPlainText().size(), TtsTextReaderController::maxChars);
    }
    // Typing keeps the format and leaves the history as it was: one undo takes the typing back.
    QTextEdit *edit = page->mixedEditor();
    // At the end, the inserted line break opens a new last block, which is the one checked below.
    edit->moveCursor(QTextCursor::End);
    const QString before = edit->toPlainText();
    edit->insertPlainText(QStringLiteral("\nдальше"));
    testsupport::spinEvents(0);
    EXPECT_EQ(edit->document()->lastBlock().blockFormat().lineHeight(), 160.0);
    EXPECT_EQ(page->controller()->mixedController.text(), edit->toPlainText());
    // If the line height were recorded as an undo step of its own, this single undo would take
    // back the format and leave the typed text standing.
    edit->undo();
    testsupport::spinEvents(0);
    EXPECT_EQ(edit->toPlainText(), before);
}

TEST_F(TtsTextReaderPageTest, ALongPasteIsCutBackInTheBoxWithTheCursorAtTheEnd)
{
    TtsTextReaderPage *page = open();
    ASSERT_NE(page, nullptr);
    page->mixedEditor()->setPlainText(QString(1500, QChar(u'ж')));
    testsupport::spinEvents(0);
    EXPECT_EQ(page->mixedEditor()->toPlainText().size(), 1000);
    EXPECT_EQ(page->mixedEditor()->textCursor().position(), 1000);
    EXPECT_EQ(counterText(page), QStringLiteral("1000 / 1000"));
    // Cutting the text is itself a change of the text, so a single toast also shows that the cut
    // doesn't raise a second warning.
    EXPECT_EQ(takeToastsFromWindow(false), QStringList{ TtsTextReaderController::inputLimitWarning });
}

TEST_F(TtsTextReaderPageTest, AReadingShowsItsProgressAndEitherStopButtonEndsIt)
{
    TtsTextReaderPage *page = open();
    ASSERT_NE(page, nullptr);
    page->controller()->mixedController.setText(QStringLiteral("Один. Два."));
    testsupport::spinEvents(0);
    click(page->controlPanel()->mainButton());
    EXPECT_TRUE(page->showsReadingView());
    EXPECT_EQ(page->controlPanel()->statusLabel()->text(), QStringLiteral("播放中 1 / 2"));
    EXPECT_EQ(page->progressLine()->text(), QStringLiteral("第 1 / 2 段文本正在播放"));
    EXPECT_TRUE(page->controlPanel()->stopButton()->isVisibleTo(page));
    // The bar runs to 1000 and counts the segment being spoken: 1 of 2 gives 500, 2 of 2 gives
    // 1000.
    EXPECT_EQ(page->controlPanel()->progress()->value(), 500);

    // Moves the manual clock on until the second segment, the last one, is being spoken.
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return page->controller()->currentIndex() == 2; }));
    testsupport::spinEvents(0);
    EXPECT_EQ(page->controlPanel()->progress()->value(), 1000) << "full while the last one is spoken";
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !page->controller()->isReading(); }));
    testsupport::spinEvents(0);
    EXPECT_FALSE(page->showsReadingView()) << "back when the last segment ended";
    EXPECT_EQ(page->mixedEditor()->toPlainText(), QStringLiteral("Один. Два.")) << "the text is still there";

    // The main button starts a reading and also ends one, so each round starts with it and stops
    // with the button under test.
    struct Stopper {
        const char *name;
        QWidget *(TtsControlPanel::*button)() const;
    };
    for (const Stopper &s :
        { Stopper{ "small stop", &TtsControlPanel::stopButton }, Stopper{ "main", &TtsControlPanel::mainButton } }) {
        SCOPED_TRACE(s.name);
        click(page->controlPanel()->mainButton());
        ASSERT_TRUE(page->showsReadingView());
        const int spokenBefore = int(gTtsPageSpeech->spoken.size());
        click((page->controlPanel()->*s.button)());
        EXPECT_FALSE(page->controller()->isReading());
        EXPECT_FALSE(page->showsReadingView());
        // With items of 200 ms this is time enough for several more segments, so a reading that
        // had secretly gone on would raise the count.
        manual->advance(2000);
        testsupport::spinEvents(0);
        EXPECT_EQ(int(gTtsPageSpeech->spoken.size()), spokenBefore) << "no further segment";
        manual->advance(1000); // apart from the last identical speech request
    }
}

TEST_F(TtsTextReaderPageTest, ThePageLooksRightInBothThemesAndLayouts)
{
    TtsTextReaderPage *page = open();
    ASSERT_NE(page, nullptr);
    page->controller()->mixedController.setText(QStringLiteral("Привет, 你好! Как дела? 今天天气很好。"));
    screenshot(QStringLiteral("tts_text_reader"), QStringLiteral("input_mixed_light"), nullptr, 350);
    page->controller()->isSplitMode.set(true);
    page->controller()->zhController.setText(QStringLiteral("你好，世界"));
    screenshot(QStringLiteral("tts_text_reader"), QStringLiteral("input_split_light"), nullptr, 350);
    page->controller()->isSplitMode.set(false);
    // Long items keep the reading from finishing while its screenshot is taken.
    gTtsPageSpeech->itemMs = 100'000;
    // The task isn't waited for, because the picture has to be taken while the reading is under
    // way; stopReading() ends it.
    fw::fireAndForget(page->controller()->startReading(), QStringLiteral("shot"));
    screenshot(QStringLiteral("tts_text_reader"), QStringLiteral("reading_light"), nullptr, 350);
    page->controller()->stopReading();
    // Dark: a page built in the dark theme, as the theme setting leaves it.
    setDark(true);
    replaceAll(Routes::ttsTextReader);
    testsupport::spinEvents(0);
    // replaceAll() puts a new page in place of the old one, so the earlier pointer must not be
    // used any more and the text is set again.
    page = currentPage<TtsTextReaderPage>();
    ASSERT_NE(page, nullptr);
    page->controller()->mixedController.setText(QStringLiteral("Привет, 你好! Как дела? 今天天气很好。"));
    screenshot(QStringLiteral("tts_text_reader"), QStringLiteral("input_mixed_dark"), nullptr, 350);
    page->controller()->isSplitMode.set(true);
    screenshot(QStringLiteral("tts_text_reader"), QStringLiteral("input_split_dark"), nullptr, 350);
    page->controller()->isSplitMode.set(false);
    fw::fireAndForget(page->controller()->startReading(), QStringLiteral("shot"));
    screenshot(QStringLiteral("tts_text_reader"), QStringLiteral("reading_dark"), nullptr, 350);
    page->controller()->stopReading();

    // A wide desktop window: wider margins and a larger progress line.
    window->resize(1280, 720);
    ScreenUtils &screen = ScreenUtils::instance();
    // Each round asks for the screen metrics again and moves the clock just past their settling
    // time. The loop gives up quietly after 20 rounds; the layout check after it is what fails.
    for (int i = 0; i < 20 && !screen.isDesktop(); ++i) {
        screen.didChangeMetrics();
        manual->advance(ScreenUtils::metricsSettleMs + 10);
        testsupport::spinEvents(0);
    }
    testsupport::spinEvents(0);
    EXPECT_TRUE(page->isWideLayout());
    screenshot(QStringLiteral("tts_text_reader"), QStringLiteral("input_wide_dark"), nullptr, 350);
    window->resize(700, 1000); // tall: the narrow layout
    testsupport::spinEvents(0);
    EXPECT_FALSE(page->isWideLayout());
    window->resize(420, 760);
    // ScreenUtils is a shared instance, so it is brought back to the mobile size class here and
    // the desktop one isn't left for later tests.
    for (int i = 0; i < 20 && !screen.isMobile(); ++i) {
        screen.didChangeMetrics();
        manual->advance(ScreenUtils::metricsSettleMs + 10);
        testsupport::spinEvents(0);
    }
}

} // namespace
