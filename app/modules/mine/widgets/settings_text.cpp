/*
 * Provides the fonts, colours and labels shared by the settings widgets, with text sizes passed
 * through FontSizeService and colours turned into style sheet text.
 */
#include "modules/mine/widgets/settings_text.h"

#include "global/services/font_size_service.h"

#include <QApplication>
#include <QLabel>

namespace settingsui {

QFont font(qreal pixelSize, int weight)
{
    QFont f = QApplication::font();
    // setPixelSize() rejects sizes of zero or less, so the rounded result is kept at 1 or more.
    f.setPixelSize(qMax(1, qRound(FontSizeService::scaled(pixelSize))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QString css(const QColor &c)
{
    // Alpha is written as a fraction with three decimals: opaque white gives
    // rgba(255,255,255,1.000).
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent, bool wrap)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(wrap);
    setLabelColour(l, colour);
    return l;
}

void setLabelColour(QLabel *label, const QColor &colour)
{
    // This replaces the label's whole style sheet, so any other rules must be set afterwards.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
}

QColor titleColour(bool dark)
{
    return dark ? QColor(0xF8, 0xFA, 0xFC) : QColor(0x1E, 0x29, 0x3B);
}

QColor subtitleColour(bool dark)
{
    return dark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x64, 0x74, 0x8B);
}

} // namespace settingsui
