/*
 * Paints a glow and a gold disc, and lays a round-masked child over the middle so that only a band
 * of the disc stays visible. Both the painting and placeChild() work from m_size.
 */
#include "widgets/vip_glowing_avatar.h"

#include "design/box_shadow.h"
#include "design/palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

VipGlowingAvatar::VipGlowingAvatar(qreal size, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_child(child)
{
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_child) {
        m_child->setParent(this);
        // Runs after setParent(), which also hides the child; hence the show() that follows.
        placeChild();
        m_child->show();
    }
}

void VipGlowingAvatar::placeChild()
{
    if (!m_child)
        return;
    // A size of 48 gives a child of 40 by 40 at offset 4.
    const int inner = int(std::round(m_size - 2 * ringWidth));
    const int offset = int(std::round(ringWidth));
    // A child with a fixed size would otherwise hold setGeometry() to that size.
    m_child->setMinimumSize(0, 0);
    m_child->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_child->setGeometry(offset, offset, inner, inner);
    // The mask is in the child's own coordinates, so it starts at 0, not at the offset.
    m_child->setMask(QRegion(0, 0, inner, inner, QRegion::Ellipse));
}

void VipGlowingAvatar::resizeEvent(QResizeEvent *)
{
    placeChild();
}

void VipGlowingAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(0, 0, m_size, m_size);
    // The glow is drawn as far as the widget's bounds reach.
    BoxShadowPainter::paint(
        painter, ring, m_size / 2, { BoxShadow{ Palette::withAlpha(Palette::goldGlow, 0x66), 10, { 0, 0 }, 2 } });
    QLinearGradient gold(ring.topLeft(), ring.topRight());
    gold.setColorAt(0, QColor(Palette::amber200));
    gold.setColorAt(1, QColor(Palette::amber500));
    QPainterPath circle;
    circle.addEllipse(ring);
    painter.fillPath(circle, gold);
}
