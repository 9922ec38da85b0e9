/*
 * Paints the tab items in one widget and turns left-button releases into index callbacks. A
 * release doesn't move the highlight: that waits for `setCurrentIndex`, which restarts the switch
 * animation that `iconSizeAt` turns into icon sizes. `enter` animates opacity and vertical offset
 * separately, and `paintEvent` combines all three values. Painting and hit testing share
 * `itemRect`, so they agree on where an item lies.
 */
#include "modules/home/views/home_bottom_bar.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "modules/home/views/home_tab_items.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr qreal kSelectedIcon = 32;
constexpr qreal kIcon = 28;
constexpr int kHomeBottomBarRadius = 24;
} // namespace

HomeBottomBar::HomeBottomBar(std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("HomeBottomBar"));
    setFixedHeight(barHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    m_switchAnimation = new QVariantAnimation(this);
    m_switchAnimation->setDuration(200);
    m_switchAnimation->setStartValue(0.0);
    m_switchAnimation->setEndValue(1.0);
    connect(m_switchAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_switch = v.toReal();
        update();
    });
    // Colours are read at paint time, so a repaint is enough.
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

// Choosing the current tab again returns early and doesn't replay the animation. Just one previous
// index is kept: on a quick 0, 1, 2, tab 0 drops to its idle size at once while tab 1 shrinks from
// full size.
void HomeBottomBar::setCurrentIndex(int index)
{
    if (index == m_current || index < 0 || index >= homeTabItems().size())
        return;
    m_previous = m_current;
    m_current = index;
    m_switch = 0;
    m_switchAnimation->stop();
    m_switchAnimation->start();
    update();
}

void HomeBottomBar::enter()
{
    if (m_entered)
        return;
    // Set before the animations start, so a second call can't start another pair.
    m_entered = true;
    auto *fade = new QVariantAnimation(this);
    fade->setDuration(100);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
    auto *slide = new QVariantAnimation(this);
    slide->setDuration(300);
    // A fraction of the bar's height: it starts 15% low and rises to its place, still moving after
    // the 100 ms fade has ended.
    slide->setStartValue(0.15);
    slide->setEndValue(0.0);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_slide = v.toReal();
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect HomeBottomBar::itemRect(int index) const
{
    const int n = int(homeTabItems().size());
    const int w = width() / n;
    // The last item takes the division's remainder: at 403 wide with five items, four are 80 wide
    // and the last is 83. The item list must not be empty.
    return QRect(index * w, 0, index == n - 1 ? width() - index * w : w, height());
}

qreal HomeBottomBar::iconSizeAt(int index) const
{
    // Halfway through, growth is 2, so the new icon has grown from 28 to 30 and the old one has
    // shrunk from 32 to 30.
    const qreal growth = (kSelectedIcon - kIcon) * m_switch;
    if (index == m_current)
        return kIcon + growth;
    if (index == m_previous)
        return kSelectedIcon - growth;
    return kIcon;
}

void HomeBottomBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    p.translate(0, height() * m_slide);
    const bool dark = DesignTokens::isDark();

    QPainterPath panel;
    // The shape reaches one radius below the widget, so its lower corners and bottom border are
    // clipped and just the top looks rounded.
    panel.addRoundedRect(
        QRectF(rect()).adjusted(0, 0, 0, kHomeBottomBarRadius), kHomeBottomBarRadius, kHomeBottomBarRadius);
    // Opaque: the page scrolls under the bar, and without a blur under it even a nearly opaque fill
    // let the cards' edges and texts show through sharp.
    p.fillPath(panel, dark ? QColor(Palette::slate800) : QColor(Qt::white));
    p.setPen(QPen(dark ? Palette::withAlpha(Qt::white, 25) : Palette::withAlpha(Palette::slate900, 20), 1));
    p.drawPath(panel);

    const QColor selectedColour = dark ? QColor(Qt::white) : DesignTokens::primary();
    const QColor idleColour = DesignTokens::secondaryText(dark);
    const auto &items = homeTabItems();
    for (int i = 0; i < items.size(); ++i) {
        const QRect box = itemRect(i);
        const bool selected = i == m_current;
        const qreal icon = iconSizeAt(i);
        p.save();
        // `setOpacity` replaces the painter's value instead of multiplying it, so the entrance
        // opacity is included again: at 0.5, an idle item is drawn at 0.3.
        p.setOpacity(m_opacity * (selected ? 1.0 : 0.6));
        // Keeps the icon's centre at y = 22 while its size changes: 6 + 0 + 16 at size 32, 6 + 2 +
        // 14 at size 28.
        const QRectF iconBox(box.center().x() - icon / 2, 6 + (kSelectedIcon - icon) / 2, icon, icon);
        AppIcon::paint(p, items[i].glyph, iconBox, selected ? selectedColour : idleColour);
        QFont font = AppFont::font(AppFont::basePixelSize);
        font.setPixelSize(AppFont::scaledPixels(10));
        font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
        p.setFont(font);
        p.setPen(selected ? selectedColour : idleColour);
        // A scaled label takes the room it needs, up to the bar's bottom edge.
        const int labelHeight = std::max(16, QFontMetrics(font).height());
        // In a bar 60 high, a label 24 high would start at 36 instead of 42.
        const int labelTop = std::min(42, height() - labelHeight);
        TextPaint::draw(p, QRect(box.left(), labelTop, box.width(), labelHeight), Qt::AlignCenter, items[i].label);
        p.restore();
    }
}

void HomeBottomBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < homeTabItems().size(); ++i) {
        // The release position decides, so dragging off the bar before letting go selects nothing.
        if (itemRect(i).contains(event->position().toPoint())) {
            if (m_onSelect)
                m_onSelect(i);
            return;
        }
    }
}
