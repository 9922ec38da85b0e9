/*
 * Paints a rounded button whose icon and text are centred as one group, and swaps the icon for a
 * spinner while busy. The base class's text() holds the label currently shown, so setBusy()
 * changes it first and then has the spinner placed from its width. resizeEvent() and paintEvent()
 * compute the group's left edge by the same formula and must stay in step, or the spinner would
 * not sit in the icon's slot.
 */
#include "modules/morphology/views/morphology_action_button.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "widgets/progress_spinner.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kActionIcon = 18;
constexpr int kActionGap = 8;
} // namespace

MorphologyActionButton::MorphologyActionButton(
    IconName icon, const QString &label, const QString &busyLabel, int height, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_label(label), m_busyLabel(busyLabel), m_height(height)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    AppFont::setScaledFont(this, 15, QFont::DemiBold);
    m_spinner = new ProgressSpinner(kActionIcon, 2, QColor(Qt::white), this);
    m_spinner->hide();
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void MorphologyActionButton::setBusy(bool busy)
{
    m_busy = busy;
    // Disabling the button blocks further clicks until setBusy(false).
    setEnabled(!busy);
    setText(busy ? m_busyLabel : m_label);
    m_spinner->setVisible(busy);
    // The new text has another width but the button's size may not change, so no resize event can
    // be counted on. The handler ignores its argument, which makes null acceptable.
    resizeEvent(nullptr);
    update();
}

QSize MorphologyActionButton::sizeHint() const
{
    // Both labels are measured together and halved below, giving about their average, so the hint
    // is the same busy or not. Advances of 60 and 100 give 80 + 18 + 8 + 40 = 146; an average
    // under 30 ends at the minimum of 96.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(QStringList{ m_label, m_busyLabel }.join(QString()));
    return { std::max(96, textWidth / 2 + kActionIcon + kActionGap + 40), m_height };
}

void MorphologyActionButton::resizeEvent(QResizeEvent *)
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const int total = kActionIcon + kActionGap + textWidth;
    // At 200 by 44 with a text 60 wide, the group is 86 wide and the spinner goes to (57, 13).
    m_spinner->move((width() - total) / 2, (height() - kActionIcon) / 2);
}

void MorphologyActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = DesignTokens::primary();
    if (isDown())
        fill = fill.darker(115);
    if (m_busy)
        fill.setAlphaF(0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const int total = kActionIcon + kActionGap + textWidth;
    const qreal left = (width() - total) / 2.0;
    // While busy the slot stays empty here, because the spinner is a child widget and draws itself
    // on top.
    if (!m_busy)
        AppIcon::paint(
            p, m_icon, QRectF(left, (height() - kActionIcon) / 2.0, kActionIcon, kActionIcon), QColor(Qt::white));
    p.setPen(QColor(Qt::white));
    p.setFont(font());
    TextPaint::draw(p,
        QRectF(left + kActionIcon + kActionGap, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
