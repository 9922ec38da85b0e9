#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

/// One free-hand stroke: its sampled points in canvas coordinates.
using HandwritingStroke = QList<QPointF>;

/// "/handwriting/practice": the drawing (finished strokes, the stroke in progress, the redo stack),
/// the one brush every stroke is painted with, the reference grid and the example texts.
class HandwritingPracticeController : public fw::Controller {
    Q_OBJECT
public:
    static constexpr qreal minBrushSize = 1;
    static constexpr qreal maxBrushSize = 20;
    static constexpr qreal minGridSize = 10;
    static constexpr qreal maxGridSize = 50;
    static constexpr qreal minBrushOpacity = 0.1;
    static constexpr qreal maxBrushOpacity = 1.0;
    static constexpr qint64 exportDelayMs = 100;
    static inline const QString tag = QStringLiteral("HandwritingPracticeController");

    explicit HandwritingPracticeController(QObject *parent = nullptr);

    fw::Observable<QString> currentText;
    const QStringList practiceTexts;
    fw::Observable<int> currentTextIndex{ 0 };
    const QString practiceFont = QStringLiteral("MarckScript");
    fw::ObservableList<HandwritingStroke> strokes;
    fw::ObservableList<QPointF> currentPoints;
    fw::ObservableList<HandwritingStroke> redoStack;
    fw::Observable<qreal> brushSize{ 3 };
    fw::Observable<QColor> brushColor;
    fw::Observable<qreal> brushOpacity{ 1.0 };
    fw::Observable<bool> showGrid{ false };
    fw::Observable<qreal> gridSize{ 20 };
    const QColor canvasColor;
    const QList<QColor> colorPalette;
    /// The capture region (the whole canvas); the page sets it.
    QPointer<QWidget> canvasKey;

    void onInit() override;

    void startStroke(QPointF point);
    void updateStroke(QPointF point);
    void endStroke();
    void undo();
    void redo();
    void clearCanvas();
    void toggleGrid(std::optional<bool> value = std::nullopt);
    void changeGridSize(qreal size);
    void changeBrushSize(qreal size);
    void changeBrushOpacity(qreal opacity);
    void changeBrushColor(const QColor &colour);
    void nextPracticeText();
    /// A new pen each time: the brush colour at the brush opacity, round caps and joins.
    QPen currentBrush() const;

    /// Shares the canvas as a PNG. A tap while an export runs is ignored.
    QCoro::Task<> sharePractice();
    bool isExporting() const { return m_exporting; }

private:
    bool m_exporting = false;
};
