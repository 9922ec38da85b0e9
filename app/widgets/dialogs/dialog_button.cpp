/*
 * Paints a push button by hand in layers: the fill, a pressed or hover overlay, a focus outline
 * and last the label. The kind picks the colours from a palette copy and a cached primary colour,
 * and both are renewed on a theme change before the repaint.
 */
#include "widgets/dialogs/dialog_button.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kDialogButtonRadius = 12;
constexpr int kMinWidth = 96;
} // namespace

DialogButton::DialogButton(const QString &text, Kind kind, const DialogPalette &palette, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_palette(palette), m_primary(DesignTokens::primary())
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Tab can focus the button but a mouse click cannot, so clicking does not bring up the focus
    // outline.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setWeight(QFont::Bold);
    AppFont::setScaledFont(this, f, labelPx);
    ThemeWatch::onThemeChanged(this, [this] {
        m_palette = m_palette.now();
        m_primary = DesignTokens::primary();
        update();
    });
}

QColor DialogButton::fillColour() const
{
    switch (m_kind) {
    case Kind::secondary:
        return m_palette.secondaryFill;
    case Kind::danger:
        return m_palette.danger;
    case Kind::warning:
        return m_palette.warning;
    case Kind::primary:
    case Kind::gradient:
        return m_primary;
    }
    // Reached only for a value outside the enumeration, since the switch names every kind and has
    // no default.
    return m_primary;
}

QColor DialogButton::labelColour() const
{
    return m_kind == Kind::secondary ? m_palette.secondaryLabel : m_palette.primaryLabel;
}

QSize DialogButton::sizeHint() const
{
    // The 32 leaves 16 on each side of the centred label. A text 50 wide gives 82, which is raised
    // to 96; one 100 wide gives 132.
    const int labelWidth = fontMetrics().horizontalAdvance(text()) + 32;
    return { std::max(kMinWidth, labelWidth), buttonHeight };
}

void DialogButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.6);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kDialogButtonRadius, kDialogButtonRadius);
    if (m_kind == Kind::gradient) {
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, m_primary);
        gradient.setColorAt(1, m_palette.gradientEnd);
        painter.fillPath(shape, gradient);
    } else {
        painter.fillPath(shape, fillColour());
    }
    // Pressed and hovered states darken the fill a little, whatever it is.
    if (isDown())
        painter.fillPath(shape, m_palette.pressedOverlay);
    else if (underMouse())
        painter.fillPath(shape, m_palette.hoverOverlay);
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(labelColour(), 0.6), 1.5));
        // The painter has no brush set, so this strokes only the outline and leaves the fill
        // visible.
        painter.drawPath(shape);
    }
    painter.setPen(labelColour());
    painter.setFont(font());
    TextPaint::draw(painter, rect(), Qt::AlignCenter, text());
}
