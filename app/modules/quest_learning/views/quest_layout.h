#pragma once

#include <QSize>

/// The layout rule of the three level views, for the window size when a view is built: large when
/// the window is at least tablet-wide (600) and strictly wider than tall; the compact layout takes
/// the larger metrics on a tablet-wide window (600 to under 1200), else the smaller ones; the
/// large layout always takes the larger metrics.
struct QuestLayout {
    bool large = false;
    bool largerMetrics = false;

    static QuestLayout forWindow(QSize window);
    static QuestLayout forWidget(const class QWidget *widget);

    int speakerSize() const { return largerMetrics ? 40 : 36; }
    int barHeight() const { return largerMetrics ? 8 : 6; }
    int titlePx() const { return largerMetrics ? 20 : 18; }
    int bodyPx() const { return largerMetrics ? 16 : 15; }
    int smallPx() const { return largerMetrics ? 14 : 13; }
    int spacing() const { return largerMetrics ? 20 : 16; }
    /// The content column's widest (none: the full width).
    int maxColumnWidth() const { return largerMetrics ? 700 : 100000; }
};

/// The map's geometry for a window: node size, row pitch, amplitude and centre line.
struct QuestMapLayout {
    bool wide = false;
    double nodeSize = 80;
    double itemHeight = 110; ///< row pitch
    double amplitude = 0;
    double centerX = 0;
    double areaWidth = 0;

    /// `window`: the window's size; `contentWidth`: the width the content may take.
    static QuestMapLayout compute(QSize window, double contentWidth);
    /// Centre of node `i`.
    double nodeCenterX(int i) const;
    double nodeCenterY(int i) const;
    double areaHeight(int count) const { return count * itemHeight + 100; }
};
