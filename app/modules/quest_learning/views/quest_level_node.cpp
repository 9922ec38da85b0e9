/*
 * Draws one level of the map as a fixed-size widget and reports taps on it. The constructor
 * derives the widget's size from the node size and the label's height, paintEvent stacks the
 * discs, icon, badge and label inside that size, and a left release hands the level to the
 * callback. A missing level paints nothing, and a missing or locked one takes no taps.
 */
#include "modules/quest_learning/views/quest_level_node.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "modules/quest_learning/views/quest_icon_mapper.h"
#include "modules/quest_learning/views/quest_palette.h"
#include "widgets/outside_text.h"

#include <QMouseEvent>
#include <QPainter>

using namespace QuestPalette;

QuestLevelNode::QuestLevelNode(QuestLevelPtr level, double nodeSize, std::function<void(QuestLevelPtr)> onTap,
                               QWidget *parent)
    : QWidget(parent), m_level(std::move(level)), m_size(nodeSize), m_onTap(std::move(onTap))
{
    // A node of 80 gives a width of 80 + 2 × 20 = 120 and a height of 80 + 8 + 22 = 110 or more.
    // It runs again when the text scale changes, as the label's height follows the font.
    const auto fit = [this] { setFixedSize(int(m_size) + 2 * sideRoom, int(m_size) + labelGap + labelHeightNow()); };
    fit();
    ThemeWatch::onTextScaleChanged(this, fit);
    setObjectName(QStringLiteral("levelNode"));
    if (m_level && m_level->isUnlocked)
        setCursor(Qt::PointingHandCursor);
    OutsideText::setToolTip(this, m_level ? m_level->levelName : QString());
}

int QuestLevelNode::labelHeightNow()
{
    return std::max(labelHeight, QFontMetrics(AppFont::font(12, QFont::Bold)).height() + 2);
}

QColor QuestLevelNode::baseColour(quint32 argb, bool locked)
{
    if (locked)
        return lockedBase();
    const QColor c = QColor::fromRgba(argb);
    // The alpha in `argb` is dropped here; a channel of 255 becomes 204.
    QColor base(int(c.red() * 0.8), int(c.green() * 0.8), int(c.blue() * 0.8));
    base.setAlphaF(0.6f);
    return base;
}

IconName QuestLevelNode::centreIcon() const
{
    // Tested before completion, so a lock wins over a check.
    if (!m_level || !m_level->isUnlocked)
        return Icons::lock;
    if (m_level->isCompleted)
        return Icons::check;
    return QuestIconMapper::getIcon(m_level->iconCode);
}

void QuestLevelNode::paintEvent(QPaintEvent *)
{
    if (!m_level)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool locked = !m_level->isUnlocked;
    const qreal s = m_size;
    const qreal left = sideRoom;
    // Both ellipses are 6 px less high than wide, and the base sits 6 px lower, so it shows as a
    // rim under the face. It must be drawn first.
    const QRectF main(left, 0, s, s - 6);
    const QRectF base(left, 6, s, s - 6);
    p.setPen(Qt::NoPen);
    p.setBrush(baseColour(m_level->color, locked));
    p.drawEllipse(base);
    p.setBrush(locked ? lockedDisc() : QColor::fromRgba(m_level->color));
    p.drawEllipse(main);
    const qreal iconSide = 0.4 * s;
    AppIcon::paint(p, centreIcon(),
                   QRectF(main.center().x() - iconSide / 2, main.center().y() - iconSide / 2, iconSide, iconSide),
                   white());
    if (m_level->isCompleted) {
        const qreal b = s * 0.3;
        // The badge fills the lower right corner of the node's square: at size 80 it is 24 wide
        // and starts at x 76, y 56.
        const QRectF badge(left + s - b, s - b, b, b);
        p.setPen(QPen(white(), 2));
        p.setBrush(amber());
        p.drawEllipse(badge.adjusted(1, 1, -1, -1));
        const qreal star = b * 0.6;
        AppIcon::paint(p, Icons::star, QRectF(badge.center().x() - star / 2, badge.center().y() - star / 2, star, star),
                       white());
    }
    const QFont font = AppFont::font(12, QFont::Bold);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int maxText = width() - 12;
    const QString name = fm.elidedText(m_level->levelName, Qt::ElideRight, maxText);
    const int textWidth = fm.horizontalAdvance(name);
    // Eliding to width() - 12 leaves 6 px of padding on each side, so the box never gets wider
    // than the widget.
    const QRectF labelBox((width() - textWidth) / 2.0 - 6, s + labelGap, textWidth + 12, labelHeightNow());
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(white(), 0.8));
    p.drawRoundedRect(labelBox, 8, 8);
    p.setPen(locked ? grey() : QuestPalette::nodeLabel());
    TextPaint::draw(p, labelBox, Qt::AlignCenter, name);
}

void QuestLevelNode::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget does not count, so dragging off cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_level
        && m_level->isUnlocked && m_onTap)
        m_onTap(m_level);
}
