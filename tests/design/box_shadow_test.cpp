#include "design_fixture.h"

#include "design/box_shadow.h"
#include "support/images.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

QImage painted(const QSize &canvas, qreal dpr, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows,
    bool whole, const QTransform &transform = {})
{
    QImage image(canvas * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setTransform(transform, true);
    if (whole)
        BoxShadowPainter::paintWhole(p, rect, radius, shadows);
    else
        BoxShadowPainter::paint(p, rect, radius, shadows);
    return image;
}

// A child that paints a card's shadow; grabbing its parent paints it through an offset painter.
class ShadowCaster : public QWidget {
public:
    ShadowCaster(bool whole, QWidget *parent) : QWidget(parent), m_whole(whole) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QList<BoxShadow> shadow = { { QColor(15, 23, 42, 40), 24, { 0, 8 }, 0 } };
        const QRectF card(40, 40, width() - 80, 80);
        if (m_whole)
            BoxShadowPainter::paintWhole(p, card, 16, shadow);
        else
            BoxShadowPainter::paint(p, card, 16, shadow);
    }

private:
    bool m_whole;
};

} // namespace

// A long card's shadow is cached shorter and drawn with its middle stretched back: the picture
// must be the one the whole pixmap gives, pixel for pixel, wherever the card sits, under any
// transform and pixel ratio, for short cards (not cut), wide bars and tall panels alike.
TEST(BoxShadowTest, ACutShadowLooksExactlyLikeTheWholeOne)
{
    struct Case {
        const char *label;
        QRectF rect;
        qreal radius;
        QList<BoxShadow> shadows;
        qreal dpr;
        QTransform transform;
    };
    const QColor soft(15, 23, 42, 30), tint(99, 102, 241, 60);
    const QList<BoxShadow> two = { { soft, 24, { 0, 8 }, 0 }, { tint, 6, { 0, 2 }, -1 } };
    const QList<Case> cases = {
        { "wide bar", { 20, 30, 900, 64 }, 16, two, 1, {} },
        { "tall sidebar", { 10, 10, 220, 560 }, 20, two, 1, {} },
        { "large card at half pixels", { 12.5, 20.5, 640.25, 300.75 }, 24, two, 1, {} },
        { "card at 2x", { 30, 40, 500, 260 }, 16, two, 2, {} },
        { "card at 1.25x", { 15.3, 22.6, 520, 240 }, 12, two, 1.25, {} },
        { "spread and square corners", { 40, 40, 600, 200 }, 0, { { soft, 40, { 4, 12 }, 6 } }, 1, {} },
        { "small card, not cut", { 30, 30, 90, 60 }, 12, two, 1, {} },
        { "under a translation", { 20, 20, 700, 180 }, 16, two, 1, QTransform::fromTranslate(7.5, 3.25) },
        { "under a scale", { 20, 20, 420, 180 }, 16, two, 1, QTransform::fromScale(1.5, 1.5) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QPixmapCache::clear();
        const QSize canvas(1000, 700);
        const QImage whole = painted(canvas, c.dpr, c.rect, c.radius, c.shadows, true, c.transform);
        const QImage cut = painted(canvas, c.dpr, c.rect, c.radius, c.shadows, false, c.transform);
        EXPECT_EQ(testsupport::largestChannelDifference(whole, cut), 0);
        // Something was drawn: the shadow darkens the white below the card.
        EXPECT_LT(qRed(whole.pixel(QPointF(c.rect.center().x(), c.rect.bottom() + 4).toPoint() * c.dpr)), 255);
    }
}

// A widget painted into its parent's picture gets a painter whose offset no transform call
// shows: the pieces must still land where the whole pixmap does.
TEST(BoxShadowTest, ACutShadowInAChildWidgetLandsWhereTheWholeOneDoes)
{
    QImage shots[2];
    for (const bool whole : { true, false }) {
        QPixmapCache::clear();
        QWidget parent;
        parent.resize(900, 300);
        parent.setAutoFillBackground(true);
        auto *child = new ShadowCaster(whole, &parent);
        child->setGeometry(37, 61, 800, 200);
        shots[whole ? 0 : 1] = parent.grab().toImage();
    }
    EXPECT_EQ(testsupport::largestChannelDifference(shots[0], shots[1]), 0);
    EXPECT_LT(qRed(shots[0].pixel(437, 61 + 120 + 6)), qRed(shots[0].pixel(437, 295)));
}

// The point of cutting: a window-wide card keeps a pixmap of a small part of its size; a small
// card, and any card under a pixel ratio, keeps its whole one.
TEST(BoxShadowTest, AWideCardsShadowIsKeptAtAFractionOfItsSize)
{
    const BoxShadow shadow{ QColor(0, 0, 0, 40), 24, { 0, 8 }, 0 };
    struct Case {
        const char *label;
        QRectF rect;
        qreal dpr;
        bool cut;
    };
    const QList<Case> cases = {
        { "window-wide card", { 20, 20, 1200, 600 }, 1, true },
        { "window-wide card at 2x, drawn whole", { 20, 20, 1200, 600 }, 2, false },
        { "wide bar", { 0, 0, 1280, 64 }, 1, true },
        { "small card", { 0, 0, 90, 60 }, 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QSize kept = BoxShadowPainter::keptSize(c.rect, 16, shadow, c.dpr);
        const qreal margin = 24 * 1.5;
        const QSize whole(int(std::ceil((c.rect.width() + 2 * margin) * c.dpr)),
            int(std::ceil((c.rect.height() + 2 * margin) * c.dpr)));
        if (c.cut) {
            EXPECT_LT(qint64(kept.width()) * kept.height() * 5, qint64(whole.width()) * whole.height());
        } else {
            EXPECT_EQ(kept, whole);
        }
    }
}

// A card that is gone for good drops its shadow's pixmaps, whole or cut; other cards keep theirs.
TEST(BoxShadowTest, AForgottenCardsShadowLeavesTheCacheAndOthersStay)
{
    const QList<BoxShadow> shadows
        = { { QColor(0, 0, 0, 40), 24, { 0, 8 }, 0 }, { QColor(0, 0, 0, 20), 8, { 0, 2 }, 4 } };
    const QRectF stays(0, 0, 90, 60);
    painted({ 200, 200 }, 1, stays.translated(40, 40), 16, shadows, false);
    struct Case {
        const char *label;
        QRectF rect;
        qreal dpr;
    };
    const QList<Case> cases = {
        { "window-wide card, cut", { 20, 20, 1200, 300 }, 1 },
        { "wide card at 2x, whole", { 20, 20, 500, 160 }, 2 },
        { "small card, whole", { 10, 10, 120, 70 }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        painted({ 1300, 400 }, c.dpr, c.rect, 16, shadows, false);
        for (const BoxShadow &shadow : shadows)
            ASSERT_TRUE(BoxShadowPainter::isKept(c.rect, 16, shadow, c.dpr));
        // Where it sits does not matter, its size does.
        BoxShadowPainter::forget(c.rect.translated(300, 50), 16, shadows, c.dpr);
        for (const BoxShadow &shadow : shadows) {
            EXPECT_FALSE(BoxShadowPainter::isKept(c.rect, 16, shadow, c.dpr));
            EXPECT_TRUE(BoxShadowPainter::isKept(stays, 16, shadow, 1));
        }
    }
}
