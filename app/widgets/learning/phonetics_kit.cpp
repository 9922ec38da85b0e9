/*
 * Builds the painted pieces and layout helpers that pages are put together from. Box paints its
 * own rounded fill, pressed shade and border, and turns a left press followed by a release inside
 * it into one call of the stored action. label and header combine AppFont, ThemeWatch and Box into
 * ready-made rows, while clearLayout and runOnceQueued serve pages that empty and refill
 * themselves.
 */
#include "widgets/learning/phonetics_kit.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace PhoneticsKit {

QColor tint(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// The alpha is written as a fraction, so opaque black gives rgba(0,0,0,1).
QString css(const QColor &colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF());
}

void clearLayout(QLayout *layout)
{
    // Deletion is immediate, so pointers a caller kept to the old widgets dangle once this
    // returns.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The timer's callback holds `queued` by reference, so the flag must live as long as `owner`, as a
// member of it does. If the owner is destroyed first, the call is dropped.
void runOnceQueued(QObject *owner, bool &queued, std::function<void()> run)
{
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, owner, [&queued, run = std::move(run)] {
        // Cleared before the call, so that `run` can itself ask for another turn.
        queued = false;
        run();
    });
}

QLabel *label(const QString &text, qreal px, int weight, const QColor &colour, Qt::Alignment align, bool wrap)
{
    auto *l = new QLabel(text);
    AppFont::setScaledFont(l, px, weight);
    l->setAlignment(align);
    l->setWordWrap(wrap);
    ThemeWatch::followColour(l, QPalette::WindowText, ThemeWatch::textColourOf(colour));
    // Lets a click on the text reach the widget underneath, such as a tappable Box.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

Box::Box(QColor fill, int radius, QColor border, qreal borderWidth, QColor fill2, QWidget *parent)
    : QFrame(parent), m_fill(fill), m_fill2(fill2), m_border(border), m_borderWidth(borderWidth), m_radius(radius)
{
}

void Box::setColours(QColor fill, QColor border, QColor fill2)
{
    m_fill = fill;
    m_border = border;
    m_fill2 = fill2;
    update();
}

void Box::setBorderWidth(qreal width)
{
    m_borderWidth = width;
    update();
}

void Box::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(Qt::PointingHandCursor);
}

void Box::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so half of the border would fall outside the widget: a width
    // of 2 moves the path in by 1. A fully transparent border needs no inset.
    const qreal inset = m_border.alpha() > 0 ? m_borderWidth / 2 : 0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    if (m_fill2.isValid()) {
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, m_fill);
        g.setColorAt(1, m_fill2);
        p.fillPath(path, g);
    } else {
        p.fillPath(path, m_fill);
    }
    if (m_pressed)
        p.fillPath(path, tint(QColor(Qt::black), 0.06));
    if (m_border.alpha() > 0) {
        p.setPen(QPen(m_border, m_borderWidth));
        p.drawPath(path);
    }
}

void Box::mousePressEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
}

void Box::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_onTap || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    // Dragging out of the box before letting go cancels the tap.
    if (rect().contains(event->position().toPoint())) {
        // The tap may rebuild the page that holds this box: call a copy.
        std::function<void()> onTap = m_onTap;
        onTap();
    }
}

QWidget *header(
    IconName icon, const QColor &from, const QColor &to, const QString &title, const QString &subtitle, bool dark)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    auto *badge = new Box(from, 12, Qt::transparent, 1, to);
    badge->setFixedSize(48, 48);
    auto *bl = new QVBoxLayout(badge);
    // 48 less 12 on both sides leaves exactly the 24 pixels of the icon.
    bl->setContentsMargins(12, 12, 12, 12);
    bl->addWidget(new GlyphIcon(icon, 24, QColor(Qt::white)));
    h->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, 20, QFont::Bold, DesignTokens::mainText(dark)));
    texts->addWidget(label(subtitle, 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    h->addLayout(texts, 1);
    return row;
}

} // namespace PhoneticsKit
