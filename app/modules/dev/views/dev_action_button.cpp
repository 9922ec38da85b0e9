/*
 * Styles a pill button as filled or outlined and swaps its icon for a spinner while work runs. The
 * constructor sets colours, icon and a hidden spinner; setBusy then changes enabled state, icon
 * and spinner together. placeSpinner works out the spinner's position from width and label, so it
 * runs on each busy change and resize.
 */
#include "modules/dev/views/dev_action_button.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_carry.h"
#include "widgets/progress_spinner.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int iconSide = 18;
} // namespace

DevActionButton::DevActionButton(const QString &label, IconName icon, Look look, QWidget *parent)
    : QPushButton(label, parent), m_icon(icon), m_look(look)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    // Primary and slate in either theme: its disabled greys are not the theme's.
    ThemeCarry::keepColours(this);
    const QColor primary = DesignTokens::primary();
    // Icon and label share this colour: white on the filled look, primary on the outlined one.
    const QColor fg = look == Look::raised ? QColor(Qt::white) : primary;
    if (look == Look::raised)
        setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %5; border: none; border-radius: 20px;"
                                     " font-size: 14px; padding: 0 16px; }"
                                     "QPushButton:pressed { background: %2; }"
                                     "QPushButton:disabled { background: %3; color: %4; }")
                          .arg(primary.name(), primary.darker(115).name(), QColor(Palette::slate200).name(),
                              QColor(Palette::slate400).name(), QColor(Qt::white).name()));
    else
        setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                           " border-radius: 20px; font-size: 14px; padding: 0 16px; }"
                           "QPushButton:pressed { background: %2; }")
                .arg(primary.name(), QColor(primary.red(), primary.green(), primary.blue(), 30).name(QColor::HexArgb)));
    if (!icon.isNull()) {
        setIcon(paintIcon(fg));
        setIconSize(QSize(iconSide, iconSide));
    }
    // 16 pixels across, slightly smaller than the 18 pixel icon it covers. It is a child of the
    // button, not part of a layout, and therefore needs placeSpinner.
    m_spinner = new ProgressSpinner(iconSide - 2, 2, QColor(Palette::slate400), this);
    m_spinner->hide();
}

void DevActionButton::setBusy(bool busy)
{
    // Repeated calls with the same state do not rebuild the icon.
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    if (!m_icon.isNull()) {
        // An empty icon of the same size keeps the label where it was.
        QPixmap blank(iconSide, iconSide);
        blank.fill(Qt::transparent);
        setIcon(busy ? QIcon(blank) : paintIcon(m_look == Look::raised ? QColor(Qt::white) : DesignTokens::primary()));
    }
    m_spinner->setVisible(busy);
    placeSpinner();
}

void DevActionButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

// Centres icon, a gap of 4 and label as one block and puts the spinner at its left edge. At width
// 200 with a label of 60 the block is 82 wide and x is 59. At width 80 x would be -1, so the
// minimum of 4 applies.
void DevActionButton::placeSpinner()
{
    const QFontMetrics fm(font());
    const int content = iconSide + 4 + fm.horizontalAdvance(text());
    const int x = (width() - content) / 2;
    m_spinner->move(qMax(4, x), (height() - m_spinner->height()) / 2);
}

QIcon DevActionButton::paintIcon(const QColor &colour) const
{
    return AppIcon::icon(m_icon, colour);
}
