// A theme switch carries every widget's colours: a page of 200 word rows (a card panel, an icon,
// two labels, one with a style sheet), walked from light to dark and back.
#include "bench_suite.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_carry.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>

namespace {

// Builds the page once in its light colours and then times nothing but the carry over that same
// widget tree. The flag flips after each pass, so two iterations form a round trip and the page
// can be reused without rebuilding. Rows take their colours in different ways, through constructor
// arguments, a palette and style sheet text, so the carry meets each of these forms.
constexpr int kRows = 200;

QWidget *buildPage()
{
    auto *page = new QWidget;
    auto *column = PlainUi::vbox(page, 8);
    for (int i = 0; i < kRows; ++i) {
        RoundedPanel *card = PlainUi::panel(DesignTokens::cardColor(false), 12, QBoxLayout::LeftToRight,
            QMargins(12, 8, 12, 8), 8, DesignTokens::divider(false), 1);
        PlainUi::boxOf(card)->addWidget(new GlyphIcon(Icons::book, 20, DesignTokens::secondaryText(false)));
        auto *word = new QLabel(QStringLiteral("книга %1").arg(i));
        QPalette ink = word->palette();
        // Sets the colour on this label's own palette; the other palette roles stay as they were.
        ink.setColor(QPalette::WindowText, DesignTokens::mainText(false));
        word->setPalette(ink);
        PlainUi::boxOf(card)->addWidget(word, 1);
        auto *note = new QLabel(QStringLiteral("书"));
        // Here the colours exist only as hex names inside the style sheet text, unlike the palette
        // colour of the word label.
        note->setStyleSheet(QStringLiteral("QLabel { font-size: 13px; color: %1; border-bottom: 1px solid %2; }")
                                .arg(DesignTokens::secondaryText(false).name(), DesignTokens::divider(false).name()));
        PlainUi::boxOf(card)->addWidget(note);
        column->addWidget(card);
    }
    return page;
}

void BM_ThemeCarryOfAPage(benchmark::State &state)
{
    QWidget *page = buildPage();
    page->resize(420, 8000);
    page->ensurePolished();
    // The first call passes false, the same value the page was built with; the second passes true.
    bool dark = false;
    for (auto _ : state) {
        ThemeCarry::carry(page, dark);
        dark = !dark;
    }
    // The search is recursive and leaves out the page itself.
    state.SetLabel(QStringLiteral("%1 widgets").arg(page->findChildren<QWidget *>().size()).toStdString());
    // The page has no parent, so it is freed here, and its child widgets go with it.
    delete page;
}
BENCHMARK(BM_ThemeCarryOfAPage)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("theme_carry")(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
