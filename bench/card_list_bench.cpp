// A settings page's list of 50 frosted cards: building it, laying it out and painting the first
// frame at the main window's size, on the page background the cards blur.
#include "bench_suite.h"
#include "design/app_icon.h"
#include "widgets/app_background.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/settings_icon_tile.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kCards = 50;
const QSize kWindow(1280, 720);

// Returns a scroll area without a parent, so the caller has to give it an owner. setWidget() makes
// the list its child, and the column layout makes each card a child of the list.
QWidget *buildList()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    for (int i = 0; i < kCards; ++i) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(16);
        line->addWidget(SettingsCardWidget::buildIconContainer(i % 2 ? Icons::schedule : Icons::volume_up));
        // The stretch of 1 gives the label all the width the icon leaves over.
        line->addWidget(new QLabel(QStringLiteral("设置项 %1").arg(i + 1)), 1);
        column->addWidget(SettingsCardWidget::buildCard(row, [] {}));
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area, its viewport and the list are three nested widgets, and each is made
    // transparent so that the page background shows through. The child selectors stop at that
    // depth and leave the cards' own backgrounds alone.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget"
                                         " { background: transparent; }"));
    scroll->setWidget(list);
    return scroll;
}

void BM_CardListFirstFrame(benchmark::State &state)
{
    // One image serves all passes, so its allocation is not timed.
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The page is built and destroyed within the pass, so both are part of the measured time.
        AppBackground page(buildList());
        page.resize(kWindow);
        // The page is never shown, so polishing and layout are asked for here instead of being
        // left to the show event.
        page.ensurePolished();
        if (QLayout *layout = page.layout())
            layout->activate();
        page.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel("50 cards, 1280x720");
}
BENCHMARK(BM_CardListFirstFrame)->Unit(benchmark::kMillisecond);

void BM_CardListRepaint(benchmark::State &state)
{
    AppBackground page(buildList());
    page.resize(kWindow);
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    // This first render takes the one-time work out of the loop, which then measures repeated
    // painting of the same page.
    page.render(&frame);
    for (auto _ : state) {
        page.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel("visible cards, background blur cached");
}
BENCHMARK(BM_CardListRepaint)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("card_list")(int argc, char **argv)
{
    // Qt picks its platform while the application object is constructed, so the variable must be
    // set before that. A value that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The font is set before any widget exists, so every label is measured and painted with it
    // from the start.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    bench::runBenchmarks(argc, argv);
    return 0;
}
