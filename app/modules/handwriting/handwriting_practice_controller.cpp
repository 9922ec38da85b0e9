/*
 * Holds the state of a handwriting practice session and changes it in steps that observers can
 * follow. A stroke runs from startStroke through updateStroke to endStroke, which moves the
 * collected points to the finished strokes; undo and redo then shift whole strokes between two
 * stacks. The numeric brush and grid setters clamp their input, and sharePractice exports the
 * canvas after a short wait.
 */
#include "modules/handwriting/handwriting_practice_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "modules/handwriting/handwriting_export.h"
#include "modules/handwriting/handwriting_palette.h"
#include "utils/log_utils.h"
#include "utils/share_utils.h"
#include "utils/toast_utils.h"

HandwritingPracticeController::HandwritingPracticeController(QObject *parent)
    : fw::Controller(parent),
      practiceTexts({ QStringLiteral("Привет"), QStringLiteral("Спасибо"), QStringLiteral("Пожалуйста"),
          QStringLiteral("Извините"), QStringLiteral("До свидания"), QStringLiteral("Доброе утро"),
          QStringLiteral("Добрый день"), QStringLiteral("Добрый вечер"), QStringLiteral("Как дела?"),
          QStringLiteral("Меня зовут..."), QStringLiteral("Я изучаю русский язык"),
          QStringLiteral("Сегодня хорошая погода"), QStringLiteral("Мне нравится читать"),
          QStringLiteral("Давайте изучать вместе"), QStringLiteral("Русский алфавит") }),
      brushColor(HandwritingPalette::defaultInk()), canvasColor(HandwritingPalette::paperWhite()),
      colorPalette(HandwritingPalette::practiceInks())
{
}

void HandwritingPracticeController::onInit()
{
    fw::Controller::onInit();
    currentText.set(practiceTexts.first());
}

void HandwritingPracticeController::startStroke(QPointF point)
{
    currentPoints.set({ point });
}

void HandwritingPracticeController::updateStroke(QPointF point)
{
    currentPoints.append(point);
}

void HandwritingPracticeController::endStroke()
{
    if (currentPoints.isEmpty())
        return;
    strokes.append(currentPoints());
    // Once something new is drawn, the undone strokes are dropped, so redo cannot mix them into a
    // drawing that has moved on.
    redoStack.set({});
    currentPoints.set({});
}

void HandwritingPracticeController::undo()
{
    if (strokes.isEmpty())
        return;
    QList<HandwritingStroke> kept = strokes();
    // With strokes A, B, C, one undo leaves A, B and puts C on the redo stack; a second adds B on
    // top, so redo brings back B before C.
    const HandwritingStroke last = kept.takeLast();
    strokes.set(std::move(kept));
    redoStack.append(last);
}

void HandwritingPracticeController::redo()
{
    if (redoStack.isEmpty())
        return;
    QList<HandwritingStroke> stack = redoStack();
    const HandwritingStroke last = stack.takeLast();
    redoStack.set(std::move(stack));
    strokes.append(last);
}

void HandwritingPracticeController::clearCanvas()
{
    // Clearing cannot be undone. When there is no finished stroke the redo stack stays, so strokes
    // undone one by one can still come back.
    if (!strokes.isEmpty())
        redoStack.set({});
    strokes.set({});
    currentPoints.set({});
}

void HandwritingPracticeController::toggleGrid(std::optional<bool> value)
{
    showGrid.set(value.value_or(!showGrid()));
}

void HandwritingPracticeController::changeGridSize(qreal size)
{
    gridSize.set(qBound(minGridSize, size, maxGridSize));
}

void HandwritingPracticeController::changeBrushSize(qreal size)
{
    brushSize.set(qBound(minBrushSize, size, maxBrushSize));
}

void HandwritingPracticeController::changeBrushOpacity(qreal opacity)
{
    brushOpacity.set(qBound(minBrushOpacity, opacity, maxBrushOpacity));
}

void HandwritingPracticeController::changeBrushColor(const QColor &colour)
{
    brushColor.set(colour);
}

void HandwritingPracticeController::nextPracticeText()
{
    // Wraps around: with 15 texts, index 14 gives 15 % 15 = 0, the first text again.
    const int next = (currentTextIndex() + 1) % int(practiceTexts.size());
    currentTextIndex.set(next);
    currentText.set(practiceTexts.at(next));
}

QPen HandwritingPracticeController::currentBrush() const
{
    QColor colour = brushColor();
    colour.setAlphaF(float(brushOpacity()));
    QPen pen(colour, brushSize(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

QCoro::Task<> HandwritingPracticeController::sharePractice()
{
    if (strokes.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("画板为空，无法分享"));
        co_return;
    }
    // A second tap while one export runs would only make a second file and sheet.
    if (m_exporting)
        co_return;
    // Set before the first suspension, so a tap during the wait already finds it. Each later exit
    // on a living controller must reset it, or sharing stays blocked.
    m_exporting = true;
    // The controller can be destroyed while the coroutine is suspended, so members are touched
    // after a wait only if this pointer still holds.
    QPointer<HandwritingPracticeController> self(this);
    co_await fw::Clock::instance().sleep(exportDelayMs);
    if (!self)
        co_return;

    const HandwritingExport::Written written
        = HandwritingExport::exportPng(canvasKey, false, HandwritingExport::practicePrefix);
    if (!written.ok()) {
        LogUtils::printLog(tag, QStringLiteral("手写练习导出失败: ") + written.failure, {}, LogLevel::error);
        ToastUtils::showError(QStringLiteral("分享失败，请稍后重试"));
        m_exporting = false;
        co_return;
    }

    auto sharing = HandwritingExport::sharePng(
        written.path, QStringLiteral("手写练习"), QStringLiteral("我的俄语手写练习 - ") + currentText(), tag);
    co_await std::move(sharing);
    if (self)
        m_exporting = false;
}
