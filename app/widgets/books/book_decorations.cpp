/*
 * Paints a page's folded corner and inner shadow and two cover line patterns with plain functions,
 * and wraps them in widgets that let the mouse through. Each painter works in coordinates from (0,
 * 0) over the given size and saves and restores the painter, so the caller's pen, brush and hints
 * survive. The paint events just hand over size() and, for the patterns, the colour. The two
 * overlay widgets take their parent's rectangle when built and then watch its resize events
 * through an event filter to keep covering it.
 */
#include "widgets/books/book_decorations.h"
#include "widgets/books/book_decorations_palette.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace BookDecorations {

void paintDogEar(QPainter &painter, QSizeF size)
{
    // A size that isn't square leaves the rest bare: in 60 × 42, s is 42 and the fold stays in the
    // left 42 columns.
    const qreal s = std::min(size.width(), size.height());
    QPainterPath path;
    path.moveTo(s, s);
    path.lineTo(0, s);
    path.lineTo(s, 0);
    path.closeSubpath();
    // The gradient starts at the empty corner, so the crease already lies at its midpoint: the
    // visible shade runs from about 9 % black there to 12 % at (s, s).
    QLinearGradient fill(QPointF(0, 0), QPointF(s, s));
    fill.setColorAt(0, BookDecorationsPalette::dogEarLight());
    fill.setColorAt(1, BookDecorationsPalette::dogEarDark());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.setPen(QPen(BookDecorationsPalette::dogEarEdge(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void paintInnerShadow(QPainter &painter, QSizeF size)
{
    const QRectF rect(QPointF(0, 0), size);
    // Alignment (0.25, -0.25) is in half-sizes from the centre; the radius is a fraction of the shorter side.
    const QPointF centre(rect.center().x() + 0.25 * rect.width() / 2, rect.center().y() - 0.25 * rect.height() / 2);
    // For 300 × 400 the centre is (187.5, 150) and the radius 360. The bottom-left corner is 312.5
    // away, at 0.87 of the radius, and gets about two thirds of the full shade.
    const qreal radius = 1.2 * std::min(rect.width(), rect.height());
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, Qt::transparent);
    // This second clear stop keeps the inner 60 % of the radius unshaded; without it the darkening
    // would begin at the centre.
    gradient.setColorAt(0.6, Qt::transparent);
    gradient.setColorAt(1, BookDecorationsPalette::innerShadow());
    gradient.setSpread(QGradient::PadSpread);
    QPainterPath path;
    path.addRoundedRect(rect, 16, 16);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, gradient);
    painter.restore();
}

void paintDiagonalStripes(QPainter &painter, QSizeF size, const QColor &color)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The heads must run on past w because each stripe's foot lies h to the left: with w = 200 and
    // h = 100 the last stripe starts at 280 and lands at 180 to 190.
    for (qreal x = -h; x < w + h; x += 20) {
        const QPointF stripe[] = {{x, 0}, {x + 10, 0}, {x + 10 - h, h}, {x - h, h}};
        painter.drawPolygon(stripe, 4);
    }
    painter.restore();
}

void paintRingsAndCurve(QPainter &painter, QSizeF size, const QColor &color)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.5));
    const QPointF centre(0.5 * w, 0.3 * h);
    // The radii are fixed pixels and just the centre scales, so a small cover cuts the rings off.
    for (const qreal r : {20.0, 35.0, 50.0})
        painter.drawEllipse(centre, r, r);
    QPainterPath curve(QPointF(0.2 * w, 0.8 * h));
    curve.quadTo(QPointF(0.5 * w, 0.7 * h), QPointF(0.8 * w, 0.85 * h));
    painter.setPen(QPen(color, 1));
    painter.drawPath(curve);
    painter.restore();
}

QColor coverPatternColor()
{
    return BookDecorationsPalette::coverPattern();
}

} // namespace BookDecorations

namespace {

/// Keeps `child` covering its parent.
void followParent(QWidget *child)
{
    // Runs from the constructors, so the parent must be given there. The child is its own filter
    // object, and its eventFilter does the later resizing.
    if (QWidget *parent = child->parentWidget()) {
        child->setGeometry(parent->rect());
        parent->installEventFilter(child);
    }
}

} // namespace

DogEarCorner::DogEarCorner(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(BookDecorations::dogEarSize, BookDecorations::dogEarSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DogEarCorner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BookDecorations::paintDogEar(painter, size());
}

InnerShadow::InnerShadow(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followParent(this);
}

bool InnerShadow::eventFilter(QObject *watched, QEvent *event)
{
    // The parent already has its new size when this event arrives. Passing on the base result lets
    // the parent handle the event as well.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void InnerShadow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BookDecorations::paintInnerShadow(painter, size());
}

BookPatternView::BookPatternView(Kind kind, QWidget *parent, QColor color)
    : QWidget(parent)
    , m_kind(kind)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followParent(this);
}

void BookPatternView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

bool BookPatternView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BookPatternView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Every kind other than the stripes ends in the else branch, so a new Kind needs a branch of
    // its own.
    if (m_kind == Kind::diagonalStripes)
        BookDecorations::paintDiagonalStripes(painter, size(), m_color);
    else
        BookDecorations::paintRingsAndCurve(painter, size(), m_color);
}
