#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QPalette>
#include <QScrollArea>
#include <QWidget>

/// Lets the page show through `area` where it scrolls nothing, without a style sheet: a sheet on a
/// scroll area has Qt restyle every widget inside it through the sheet's style and keep its rules
/// for each. As the sheet "background: transparent" did, the area's base brush is clear (the
/// viewport and the fields inside inherit it); what the area scrolls keeps its own window fill.
inline void makeSeeThrough(QAbstractScrollArea *area)
{
    QPalette palette = area->palette();
    palette.setBrush(QPalette::Base, Qt::transparent);
    area->setPalette(palette);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
}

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
