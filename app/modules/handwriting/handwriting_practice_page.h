#pragma once

#include "modules/handwriting/handwriting_practice_controller.h"

#include <QPointer>
#include <QWidget>

class DrawingCanvas;
class OptimizedFrostedGlass;
class PracticeToolbar;
class QLabel;
class UnifiedAppBar;

/// "/handwriting/practice": the drawing card under a floating example card, the brush toolbar and,
/// outside the tablet layout, the action capsule (reset, undo, redo, share, settings). The layout
/// (tablet: toolbar as a column at the right, no capsule) is chosen when the page is built.
class HandwritingPracticePage : public QWidget {
    Q_OBJECT
public:
    explicit HandwritingPracticePage(QWidget *parent = nullptr);

    HandwritingPracticeController *controller() const { return m_controller; }
    UnifiedAppBar *appBar() const { return m_appBar; }
    DrawingCanvas *canvas() const { return m_canvas; }
    PracticeToolbar *toolbar() const { return m_toolbar; }
    QLabel *exampleLabel() const { return m_example; }
    /// The action capsule; null in the tablet layout.
    QWidget *capsule() const { return m_capsule; }
    /// The capsule's button labelled `label` ("重置", "撤销", …); null when none.
    QWidget *capsuleButton(const QString &label) const;
    QWidget *canvasCard() const { return m_card; }
    bool isTabletLayout() const { return m_tablet; }

    void openSettingsDialog();
    void openHelpDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_exampleCard();
    QWidget *_capsule();
    void _place();

    QPointer<HandwritingPracticeController> m_controller;
    bool m_tablet = false;
    UnifiedAppBar *m_appBar = nullptr;
    QWidget *m_stage = nullptr;
    QWidget *m_card = nullptr;
    DrawingCanvas *m_canvas = nullptr;
    QWidget *m_exampleCard = nullptr;
    QLabel *m_example = nullptr;
    OptimizedFrostedGlass *m_toolGlass = nullptr;
    PracticeToolbar *m_toolbar = nullptr;
    QWidget *m_capsule = nullptr;
};
