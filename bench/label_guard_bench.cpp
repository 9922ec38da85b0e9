#include "bench_suite.h"
#include "design/scaled_css.h"
#include "widgets/outside_text.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A long page: 200 labels of outside text and every tenth one the app's own markup with a pixel
// size, as a list page shows them.
constexpr int kLabels = 200;

struct LabelPage {
    LabelPage()
    {
        page->resize(400, kLabels * 24);
        auto *layout = new QVBoxLayout(page.get());
        for (int i = 0; i < kLabels; ++i) {
            auto *label = new QLabel;
            if (i % 10 == 0) {
                OutsideText::useAppMarkup(label);
                label->setText(QStringLiteral("<span style=\"font-size:15px\"><b>%1</b> 词</span>").arg(i));
            } else {
                label->setText(QStringLiteral("Война и мир, том %1").arg(i));
            }
            layout->addWidget(label);
            labels.push_back(label);
        }
        page->show();
        QCoreApplication::processEvents();
        image = QImage(page->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint()
    {
        QPainter painter(&image);
        page->render(&painter);
    }
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    std::vector<QLabel *> labels;
    QImage image;
};

/// Whether the label guards of the application already watch this process.
bool guarded()
{
    QLabel probe(QStringLiteral("<b>x</b>"));
    probe.ensurePolished();
    return probe.textFormat() == Qt::PlainText;
}

/// Installs the guards for range(0) == 1; the bare run comes first, before any install.
bool setUp(benchmark::State &state)
{
    if (state.range(0) == 1) {
        OutsideText::install();
        ScaledCss::install();
        return true;
    }
    if (guarded()) {
        state.SkipWithError("the guards are installed already: run the bare variant first");
        return false;
    }
    return true;
}

// Every label of the page painted: the guards look at each label's format on each paint.
void BM_LabelPagePaint(benchmark::State &state)
{
    if (!setUp(state))
        return;
    LabelPage page;
    for (auto _ : state) {
        page.paint();
        benchmark::DoNotOptimize(page.image.constBits());
    }
}
BENCHMARK(BM_LabelPagePaint)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One label's text changes and the page is laid out again: the guards look at every label of the
// page when its layout is asked for.
void BM_LabelPageRelayout(benchmark::State &state)
{
    if (!setUp(state))
        return;
    LabelPage page;
    int turn = 0;
    for (auto _ : state) {
        page.labels[1]->setText(QStringLiteral("第 %1 次").arg(++turn));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(page.labels[1]->geometry());
    }
}
BENCHMARK(BM_LabelPageRelayout)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("label_guard")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
