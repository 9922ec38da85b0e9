/*
 * Paints a pill-shaped button by hand and runs a stored action on click. sizeHint and paintEvent
 * measure with the same label font, icon side and gap, so a change to the content's arrangement
 * has to be made in both or the label no longer fits the size asked for. Hover, accent and theme
 * changes only repaint, while a new glyph or text scale also makes the layout ask for the size
 * again.
 */
#include "widgets/pill_button.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "global/services/font_size_service.h"
#include "utils/log_utils.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padH = 24;
constexpr int padV = 12;
constexpr int pillButtonIconSide = 18;
constexpr int iconGap = 8;
constexpr qreal labelPx = 15;
} // namespace

PillButton::PillButton(const QString &label, Kind kind, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_onPressed(std::move(onPressed))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_onPressed)
            return;
        // Qt does not support exceptions passing through its signal and event delivery, so a
        // failing action ends here as a log entry.
        try {
            m_onPressed();
        } catch (const std::exception &e) {
            LogUtils::printLog(QStringLiteral("PillButton"), QString::fromUtf8(e.what()), {}, LogLevel::error);
        }
    });
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    ThemeWatch::onTextScaleChanged(this, [this] {
        updateGeometry();
        update();
    });
}

void PillButton::setGlyph(IconName glyph)
{
    m_glyph = glyph;
    // The first glyph widens the button by 26 pixels, the icon's 18 and the gap of 8.
    updateGeometry();
    update();
}


QFont PillButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(qRound(FontSizeService::scaled(labelPx)));
    // The weight changes the text's width, so measuring and painting both have to take the font
    // from here.
    f.setWeight(m_kind == Kind::filled ? QFont::DemiBold : QFont::Medium);
    return f;
}

void PillButton::setAccent(QColor accent)
{
    m_accent = accent;
    update();
}

QSize PillButton::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    // A label 60 wide asks for 60 + 48 = 108, or 134 with an icon. The height follows the taller
    // of text and icon: text 20 high gives 44.
    int w = fm.horizontalAdvance(text()) + 2 * padH;
    if (hasIcon())
        w += pillButtonIconSide + iconGap;
    const int h = std::max(fm.height(), pillButtonIconSide) + 2 * padV;
    return {w, h};
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QColor primary = m_accent.value_or(DesignTokens::primary());
    // The inset of one pixel leaves room for the focus ring, whose 1.5 wide pen reaches 0.75
    // beyond the box. Half the height as radius turns both ends into half circles.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = box.height() / 2;

    QColor fg;
    if (m_kind == Kind::filled) {
        QColor fill = primary;
        // Pressed is tested before hovered, since a button held down by the mouse is usually
        // hovered as well.
        if (isDown())
            fill = primary.darker(115);
        else if (m_hovered)
            fill = primary.lighter(108);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, radius, radius);
        fg = DesignTokens::cardColor(false);
    } else {
        // This kind has no background at rest; a press tints it twice as strongly as hovering.
        if (m_hovered || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(primary, isDown() ? 0.16 : 0.08));
            p.drawRoundedRect(box, radius, radius);
        }
        fg = dark ? primary.lighter(135) : primary;
    }
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(primary, 0.5), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, radius, radius);
    }

    const QFont f = labelFont();
    const QFontMetrics fm(f);
    const int textW = fm.horizontalAdvance(text());
    const int contentW = textW + (hasIcon() ? pillButtonIconSide + iconGap : 0);
    // Icon and label are centred as one group: in a width of 200, a label of 60 with an icon takes
    // 86, so the icon starts at 57 and the text at 83.
    qreal x = (width() - contentW) / 2.0;
    if (hasIcon()) {
        const QRectF iconBox(x, (height() - pillButtonIconSide) / 2.0, pillButtonIconSide, pillButtonIconSide);
        AppIcon::paint(p, *m_glyph, iconBox, fg);
        x += pillButtonIconSide + iconGap;
    }
    p.setFont(f);
    p.setPen(fg);
    TextPaint::draw(p, QRectF(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void PillButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
