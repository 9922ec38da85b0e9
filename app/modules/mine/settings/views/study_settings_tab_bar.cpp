/*
 * Paints a row of equal tabs in a single widget and turns mouse releases into tapped signals.
 * m_selected switches the label style at once, while m_highlight, a fractional tab position,
 * follows through the animation. A tap changes neither: the owner has to answer tapped with
 * setSelected.
 */
#include "modules/mine/settings/views/study_settings_tab_bar.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "widgets/settings/settings_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

StudySettingsTabBar::StudySettingsTabBar(QList<Tab> tabs, int selected, QWidget *parent)
    : QWidget(parent), m_tabs(std::move(tabs)), m_selected(selected), m_highlight(selected)
{
    setObjectName(QStringLiteral("StudySettingsTabBar"));
    // The height is fixed, so it must be set again whenever the text scale changes the font
    // metrics.
    setFixedHeight(sizeHint().height());
    setCursor(Qt::PointingHandCursor);
    m_move = new QVariantAnimation(this);
    m_move->setDuration(moveMs);
    m_move->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_highlight = v.toReal();
        update();
    });
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    ThemeWatch::onTextScaleChanged(this, [this] {
        setFixedHeight(sizeHint().height());
        update();
    });
}

QSize StudySettingsTabBar::sizeHint() const
{
    // The bold label with 14 px above and below it inside the 6 px inset highlight.
    const QFontMetrics metrics(settingsui::font(13, QFont::Bold));
    // A label 17 px high needs 57 and gets the minimum of 64; one of 30 px gets 70.
    return { 360, qMax(64, metrics.height() + 2 * (6 + 14)) };
}

void StudySettingsTabBar::setSelected(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    m_move->stop();
    // Starting from the drawn position avoids a jump when the selection changes mid-move: at 1.3
    // on the way to 2, choosing 0 runs from 1.3 back to 0.
    m_move->setStartValue(m_highlight);
    m_move->setEndValue(qreal(index));
    m_move->start();
}

QRect StudySettingsTabBar::buttonRect(int index) const
{
    // At least 1, so an empty tab list does not divide by zero.
    const int count = qMax(1, int(m_tabs.size()));
    const qreal w = (width() - 12) / qreal(count);
    return QRectF(6 + index * w, 6, w, height() - 12).toRect();
}

void StudySettingsTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    p.setPen(QPen(dark ? Palette::withAlpha(Qt::white, 25) : Palette::withAlpha(Qt::white, 150), 1));
    p.setBrush(dark ? Palette::withAlpha(Palette::slate800, 200) : Palette::withAlpha(Qt::white, 190));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);

    const int count = qMax(1, int(m_tabs.size()));
    const qreal w = (width() - 12) / qreal(count);
    // Same geometry as buttonRect, but with a fractional index: in a bar 342 wide each tab is 110,
    // so position 0.5 starts at 61.
    const QRectF highlight(6 + m_highlight * w, 6, w, height() - 12);
    QLinearGradient fill(highlight.topLeft(), highlight.bottomRight());
    fill.setColorAt(0, DesignTokens::primary());
    fill.setColorAt(1, withOpacity(DesignTokens::primary(), 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(highlight, 16, 16);

    for (int i = 0; i < m_tabs.size(); ++i) {
        const QRect box = buttonRect(i);
        const bool on = i == m_selected;
        const QColor colour = on ? QColor(Qt::white) : settingsui::subtitleColour(dark);
        const QFont font = settingsui::font(13, on ? QFont::Bold : QFont::Medium);
        const QFontMetrics metrics(font);
        const int textWidth = metrics.horizontalAdvance(m_tabs[i].label);
        // Icon 18, gap 6 and text are centred as one block; the text therefore starts at x + 24.
        const int total = 18 + 6 + textWidth;
        const int x = box.center().x() - total / 2;
        AppIcon::paint(p, m_tabs[i].glyph, QRectF(x, box.center().y() - 9, 18, 18), colour);
        p.setFont(font);
        p.setPen(colour);
        TextPaint::draw(p, QRect(x + 24, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_tabs[i].label);
    }
}

void StudySettingsTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        // A release in the 6 px border hits no tab and emits nothing.
        if (buttonRect(i).contains(event->position().toPoint())) {
            Q_EMIT tapped(i);
            return;
        }
    }
}
