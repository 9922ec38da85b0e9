/*
 * Paints one centred line of bold text by turning its glyphs into a path and filling that with a
 * horizontal gradient. sizeHint() and paintEvent() both start from titleFont(), so the text keeps
 * its full size wherever the layout grants the hinted width.
 */
#include "modules/terms/views/gradient_title.h"

#include "design/app_font.h"
#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

GradientTitle::GradientTitle(const QString &text, int pixelSize, QWidget *parent)
    : QWidget(parent), m_text(text), m_pixelSize(pixelSize)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    ThemeWatch::onTextScaleChanged(this, [this] {
        updateGeometry();
        update();
    });
}

QFont GradientTitle::titleFont() const
{
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(AppFont::scaledPixels(m_pixelSize));
    font.setWeight(QFont::Bold);
    return font;
}

QSize GradientTitle::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // The 8 extra pixels are the margin paintEvent() subtracts again as `room`.
    return {metrics.horizontalAdvance(m_text) + 8, metrics.height() + 4};
}

void GradientTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = titleFont();
    // A title wider than its column at a large text step is drawn smaller, whole, not cut at both ends.
    const qreal room = this->width() - 8;
    const qreal natural = QFontMetricsF(font).horizontalAdvance(m_text);
    // Text 400 wide at 32 pixels with room for 300 is drawn at int(32 * 300 / 400) = 24. The floor
    // of 1 matters because a font needs a pixel size above zero.
    if (natural > room && room > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * room / natural)));
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(m_text);
    const qreal x = (this->width() - width) / 2;
    // addText() places text by its baseline, hence the ascent.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    QPainterPath path;
    path.addText(QPointF(x, baseline), font, m_text);
    QLinearGradient gradient(QPointF(x, 0), QPointF(x + width, 0));
    gradient.setColorAt(0, DesignTokens::primary());
    gradient.setColorAt(1, withOpacity(DesignTokens::primary(), 0.8));
    p.fillPath(path, gradient);
}
