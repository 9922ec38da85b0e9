/*
 * Paints an icon, a label and a value in a single fixed-height button without child widgets. The
 * constructor settles whether the row is tappable, and paintEvent() derives the horizontal layout
 * from the measured label width on each paint.
 */
#include "modules/mine/profile/views/profile_info_row.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"

#include <QPainter>

// m_tappable is set from onTap before the body moves the callback into the click handler, after
// which the parameter can no longer be tested.
ProfileInfoRow::ProfileInfoRow(IconName icon, const QString &label, const QString &value, std::function<void()> onTap,
                               std::optional<QColor> valueColour, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_label(label), m_value(value), m_valueColour(std::move(valueColour)),
      m_tappable(bool(onTap))
{
    setText(label);
    setFixedHeight(28);
    if (m_tappable) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [fn = std::move(onTap)] { fn(); });
    } else {
        setEnabled(true);
        // A row without an action takes no keyboard focus, so tabbing skips it.
        setFocusPolicy(Qt::NoFocus);
    }
}

QSize ProfileInfoRow::sizeHint() const
{
    return {260, 28};
}

void ProfileInfoRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QColor secondary = DesignTokens::secondaryText(dark);
    AppIcon::paint(p, m_icon, QRectF(0, 5, 18, 18), secondary);
    QFont f = font();
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(secondary);
    const int labelWidth = QFontMetrics(f).horizontalAdvance(m_label) + 4;
    TextPaint::draw(p, QRectF(28, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    const int copyWidth = m_tappable ? 22 : 0;
    // In a 260-pixel row with a labelWidth of 60 the value starts at 100. A tappable row leaves it
    // 138 pixels, ending at 238, ahead of the copy icon at 244; otherwise it gets 160.
    const QRectF valueBox(28 + labelWidth + 12, 0, width() - (28 + labelWidth + 12) - copyWidth, height());
    QFont vf = f;
    vf.setBold(true);
    p.setFont(vf);
    p.setPen(m_valueColour.value_or(DesignTokens::mainText(dark)));
    // The value is measured with the bold font it is painted in; the regular font's narrower
    // widths could let it overflow.
    TextPaint::draw(p, valueBox, Qt::AlignVCenter | Qt::AlignRight,
               QFontMetrics(vf).elidedText(m_value, Qt::ElideRight, int(valueBox.width())));
    if (m_tappable)
        AppIcon::paint(p, Icons::content_copy, QRectF(width() - 16, 7, 14, 14), secondary);
}
