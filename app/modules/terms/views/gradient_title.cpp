/*
 * Draws one line of text as a filled outline, since a gradient is to run across the glyphs
 * themselves; the font from titleFont serves both measuring and painting, so the size hint fits
 * the text.
 */
#include "modules/terms/views/gradient_title.h"

#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QPainter>
#include <QPainterPath>

GradientTitle::GradientTitle(const QString &text, int pixelSize, QWidget *parent)
    : QWidget(parent), m_text(text), m_pixelSize(pixelSize)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

QFont GradientTitle::titleFont() const
{
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(m_pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

QSize GradientTitle::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    return {metrics.horizontalAdvance(m_text) + 8, metrics.height() + 4};
}

void GradientTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(m_text);
    const qreal x = (this->width() - width) / 2;
    // addText places text by its baseline, not its top, so the ascent is added to the centred top
    // edge: in a height of 40, a 36 px high font with an ascent of 28 gets (40 - 36) / 2 + 28 =
    // 30.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    QPainterPath path;
    path.addText(QPointF(x, baseline), font, m_text);
    QLinearGradient gradient(QPointF(x, 0), QPointF(x + width, 0));
    gradient.setColorAt(0, DesignTokens::primary());
    gradient.setColorAt(1, withOpacity(DesignTokens::primary(), 0.8));
    p.fillPath(path, gradient);
}
