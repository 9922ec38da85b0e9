/*
 * Draws a switch from m_on and the current theme, in fixed geometry. setOn() is the one place that
 * changes m_on after construction, and it emits nothing, so an owner may call it while handling
 * `clicked` without starting a loop.
 */
#include "widgets/settings/settings_switch.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"

#include <QPainter>

SettingsSwitch::SettingsSwitch(bool on, QWidget *parent) : QAbstractButton(parent), m_on(on)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Reached with the Tab key; a mouse click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void SettingsSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    QColor track = m_on ? withOpacity(primary, 0.5) : (dark ? QColor(Palette::slate600) : QColor(Palette::slate300));
    QColor thumb = m_on ? primary : (dark ? QColor(Palette::slate400) : QColor(Qt::white));
    if (!isEnabled()) {
        track = withOpacity(track, 0.4);
        thumb = withOpacity(thumb, 0.6);
    }
    // At 46 × 28 the track is 42 × 16 with fully round ends of radius 8.
    const QRectF box = QRectF(rect()).adjusted(2, 6, -2, -6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const qreal d = height() - 6;
    // The knob is 28 - 6 = 22 px wide and keeps 3 px from the edge: its left side is at 3 when off
    // and at 46 - 22 - 3 = 21 when on.
    const QRectF knob(m_on ? width() - d - 3 : 3, 3, d, d);
    painter.setBrush(Palette::withAlpha(Qt::black, 40));
    painter.drawEllipse(knob.translated(0, 1));
    painter.setBrush(thumb);
    painter.drawEllipse(knob);
}
