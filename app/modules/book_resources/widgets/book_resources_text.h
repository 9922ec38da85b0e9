#pragma once

#include "design/app_font.h"
#include "design/theme_watch.h"

#include <QColor>
#include <QLabel>
#include <QString>

/// Labels of the book-resource screens: server and user texts always as plain text.
namespace BookResourcesText {

inline QLabel *label(const QString &text, qreal px, int weight, const QColor &colour, bool wrap = true)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    AppFont::setScaledFont(l, AppFont::font(px, weight), px);
    ThemeWatch::followStyleSheet(l, [colour = ThemeWatch::textColourOf(colour)](bool dark) {
        return QStringLiteral("color: %1; background: transparent;").arg(colour(dark).name(QColor::HexArgb));
    });
    return l;
}

} // namespace BookResourcesText
