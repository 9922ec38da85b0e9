#pragma once

#include "design/app_font.h"

#include <QColor>
#include <QLabel>
#include <QString>

/// A plain-text label of the walkman's views in the app font: `px`, `weight` and `colour`; with
/// `wrap` it breaks its lines.
inline QLabel *walkmanText(const QString &text, qreal px, int weight, const QColor &colour,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, px, weight);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align);
    label->setWordWrap(wrap);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
