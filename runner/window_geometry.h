#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

/// The window rectangle in device pixels: origin and size are logical (96 DPI units), each product
/// with `dpi` / 96 truncated toward zero.
QRect ScaledWindowRect(QPoint origin, QSize size, double dpi);

/// The index of the screen (by its geometry) that holds `point`, else the nearest one; -1 for none.
int NearestScreen(const QList<QRect> &screens, QPoint point);
