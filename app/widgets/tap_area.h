#pragma once

#include <QMouseEvent>
#include <QWidget>

#include <functional>

/// A plain widget that runs `onTap` when a left click is released inside it; the buttons it holds
/// keep their own clicks.
class TapArea : public QWidget {
public:
    using QWidget::QWidget;

    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onTap && rect().contains(event->position().toPoint()))
            onTap();
    }
};
