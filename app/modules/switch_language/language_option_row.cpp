/*
 * Paints a language choice as a rounded plate with its label on the left and a radio mark on the
 * right. The row never selects itself: a click only emits the button's signal, and the owner calls
 * setSelected, which repaints. Colours and font size are looked up on each paint, so the theme and
 * text-scale watchers need only request an update.
 */
#include "modules/switch_language/language_option_row.h"

#include "design/app_color.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "global/services/font_size_service.h"

#include <QPainter>

namespace {
constexpr qreal plateRadius = 5;
constexpr qreal radioOuter = 10;
constexpr qreal radioInner = 5;
constexpr int textInset = 18;
} // namespace

LanguageOptionRow::LanguageOptionRow(const QString &label, LanguageType value, QWidget *parent)
    : QAbstractButton(parent), m_value(value)
{
    setText(label);
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    ThemeWatch::onTextScaleChanged(this, [this] { update(); });
}

void LanguageOptionRow::setSelected(bool selected)
{
    // An unchanged state returns early, so the owner can sync every row without needless repaints.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void LanguageOptionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QColor accent = AppColor::colors().accent;

    QColor plate = DesignTokens::cardColor(dark);
    if (isDown())
        plate = dark ? plate.lighter(115) : AppColor::colors().lightGrey;
    p.setPen(m_selected ? QPen(withOpacity(accent, 0.35), 1) : Qt::NoPen);
    p.setBrush(plate);
    // The half-pixel inset centres the 1-wide outline on whole pixels and keeps it from being
    // clipped at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), plateRadius, plateRadius);

    QFont f = font();
    f.setPixelSize(qRound(FontSizeService::scaled(16)));
    f.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(DesignTokens::mainText(dark));
    // Leaves room for the radio mark and a gap of 8: at width 320 the label gets 320 - 36 - 20 - 8
    // = 256, ending at 274, while the mark starts at 282.
    const QRectF textBox(textInset, 0, width() - textInset * 2 - 2 * radioOuter - 8, height());
    TextPaint::draw(p, textBox, Qt::AlignVCenter | Qt::AlignLeft, text());

    const QPointF centre(width() - textInset - radioOuter, height() / 2.0);
    if (m_selected) {
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        // The pen straddles the ellipse, so radius 9 with a 2-wide pen reaches exactly radioOuter,
        // 10.
        p.drawEllipse(centre, radioOuter - 1, radioOuter - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(centre, radioInner, radioInner);
    } else {
        p.setPen(QPen(DesignTokens::secondaryText(dark), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, radioOuter - 1, radioOuter - 1);
    }
    // Drawn last so that the keyboard focus outline lies over the plate and its selection border.
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(accent, 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), plateRadius, plateRadius);
    }
}
