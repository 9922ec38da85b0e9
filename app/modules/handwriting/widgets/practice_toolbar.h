#pragma once

#include "modules/handwriting/handwriting_practice_controller.h"

#include <QPointer>
#include <QWidget>

/// The practice page's brush tools: size, colour, opacity and the grid, in a row (standard layout)
/// or a column (tablet layout). The first three open a popover; the grid item toggles the grid.
class PracticeToolbar : public QWidget {
    Q_OBJECT
public:
    PracticeToolbar(HandwritingPracticeController *controller, bool vertical, QWidget *parent = nullptr);

    bool isVertical() const { return m_vertical; }
    QWidget *item(int index) const;

    void openBrushSizePopover();
    void openColorPopover();
    void openOpacityPopover();

private:
    QPointer<HandwritingPracticeController> m_controller;
    bool m_vertical;
    QList<QWidget *> m_items;
};
