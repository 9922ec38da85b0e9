/*
 * Builds the small pieces that morphology cards are put together from: text labels, icon tiles and
 * framed surfaces. A factory takes a finished content widget and wraps it in a surface; the frame
 * defined here takes that widget as its child and paints fill and border beneath it. Shades that
 * depend on the theme are read while painting, so after a theme switch tiles and frames just
 * repaint, while labels have their palette colour updated.
 */
#include "modules/morphology/views/morphology_card_parts.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/wrap_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

/// The icon tile: the icon in its colour over a soft square of the same colour.
class MorphologyIconTile : public QWidget {
public:
    MorphologyIconTile(IconName icon, QColor colour, int side) : m_icon(icon), m_colour(colour)
    {
        setFixedSize(side, side);
        ThemeWatch::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_colour, DesignTokens::isDark() ? 0.22 : 0.12));
        // At the default side of 40 the corner radius is 11.2 and the inset below is 8.8, which
        // leaves the icon a square of 22.4.
        p.drawRoundedRect(QRectF(rect()), width() * 0.28, width() * 0.28);
        const qreal inset = width() * 0.22;
        AppIcon::paint(p, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_colour);
    }

private:
    IconName m_icon;
    QColor m_colour;
};

} // namespace

QLabel *MorphologyCardParts::label(
    const QString &text, qreal pixelSize, int weight, const QColor &colour, bool selectable)
{
    return label(text, pixelSize, weight, ThemeWatch::textColourOf(colour), selectable);
}

QLabel *MorphologyCardParts::label(
    const QString &text, qreal pixelSize, int weight, ThemeWatch::TokenColour token, bool selectable)
{
    // Its heights are remembered per width: a column of wrapped labels is asked for them on every
    // layout pass.
    auto *l = new WrapLabel(text);
    l->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(l, pixelSize, weight);
    l->setWordWrap(true);
    ThemeWatch::followColour(l, QPalette::WindowText, std::move(token));
    if (selectable)
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QWidget *MorphologyCardParts::iconTile(IconName icon, const QColor &colour, int side)
{
    return new MorphologyIconTile(icon, colour, side);
}

QWidget *MorphologyCardParts::frostedCard(QWidget *inner, const QColor &tint)
{
    // The default tint is an invalid colour and selects the frosted glass; a valid one selects the
    // painted frame, whose default radius of 20 and padding of 16 repeat the figures used here.
    if (!tint.isValid())
        return new OptimizedFrostedGlass(inner, std::nullopt, 20, std::nullopt, QMargins(16, 16, 16, 16));
    return new MorphologyCardFrame(inner, MorphologyCardFrame::Kind::tinted, tint);
}

QWidget *MorphologyCardParts::solidCard(QWidget *inner)
{
    return new MorphologyCardFrame(inner, MorphologyCardFrame::Kind::solid);
}

QWidget *MorphologyCardParts::tintedBox(QWidget *inner, const QColor &colour)
{
    return new MorphologyCardFrame(inner, MorphologyCardFrame::Kind::tinted, colour, 14, 12);
}

void MorphologyCardParts::clearSlot(QBoxLayout *slot)
{
    // takeAt only detaches an item, so widget and item are both deleted by hand. A spacer has no
    // widget, and deleting null does nothing. Deletion is immediate, so a handler running inside
    // one of these widgets must not call this.
    while (QLayoutItem *item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

MorphologyCardFrame::MorphologyCardFrame(QWidget *inner, Kind kind, QColor colour, int radius, int padding)
    : m_kind(kind), m_colour(colour), m_radius(radius)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(inner);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void MorphologyCardFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath shape;
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the straight edges on
    // whole pixels and inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    QColor fill = DesignTokens::cardColor(dark);
    QColor border = DesignTokens::cardBorder(dark);
    // A tinted frame is filled twice: the card colour at 0.7 or 0.85 first, then a faint wash of
    // its own colour, which the border takes too.
    if (m_kind == Kind::tinted) {
        fill.setAlphaF(dark ? 0.7 : 0.85);
        p.fillPath(shape, fill);
        fill = withOpacity(m_colour, dark ? 0.16 : 0.08);
        border = withOpacity(m_colour, dark ? 0.35 : 0.2);
    }
    p.fillPath(shape, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
}
