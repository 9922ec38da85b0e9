#include "widgets/settings/settings_text.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "global/services/font_size_service.h"

#include <QApplication>
#include <QLabel>

namespace settingsui {

QFont font(qreal pixelSize, int weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(qMax(1, qRound(FontSizeService::scaled(pixelSize))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

void setFont(QWidget *widget, const QFont &font)
{
    // The font was made at the scale in use: give back the size before the scale, exactly where
    // a whole or half pixel size gives this font's size, so a round trip lands on the same pixels.
    const qreal scale = AppFont::scale();
    const int shown = font.pixelSize();
    qreal base = shown / scale;
    for (qreal candidate : { qreal(qRound(base)), qRound(base * 2) / 2.0 }) {
        if (candidate > 0 && qMax(1, qRound(candidate * scale)) == shown) {
            base = candidate;
            break;
        }
    }
    AppFont::setScaledFont(widget, font, base);
}

QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent, bool wrap)
{
    auto *l = new QLabel(text, parent);
    setFont(l, font);
    l->setWordWrap(wrap);
    setLabelColour(l, colour);
    return l;
}

void setLabelColour(QLabel *label, const QColor &colour)
{
    ThemeWatch::followStyleSheet(label, [colour = ThemeWatch::textColourOf(colour)](bool dark) {
        return QStringLiteral("color: %1; background: transparent;").arg(css(colour(dark)));
    });
}

QColor titleColour(bool dark)
{
    return DesignTokens::mainText(dark);
}

QColor subtitleColour(bool dark)
{
    return DesignTokens::secondaryText(dark);
}

} // namespace settingsui
