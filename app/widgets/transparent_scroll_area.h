#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QWidget>

/// A frameless scroll area around `content` through which the page background shows; it scrolls
/// vertically, or sideways with `horizontal` (then without bars: a bar would crowd a strip).
inline QScrollArea *makeTransparentScrollArea(QWidget *content, bool horizontal = false)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    if (horizontal)
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    // setWidget turns the widget's fill on; the page background must show through.
    content->setAutoFillBackground(false);
    return area;
}
