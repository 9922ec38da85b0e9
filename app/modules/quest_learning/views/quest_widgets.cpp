/*
 * Paints the quest pages' basic controls by hand. Setters store colours, text or icons, and the
 * paint events turn that state into shapes sized from the widget's current rectangle. Icons go
 * through AppIcon and painted text through TextPaint; questLabel instead sets up an ordinary
 * QLabel.
 */
#include "modules/quest_learning/views/quest_widgets.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/text_paint.h"
#include "modules/quest_learning/views/quest_palette.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// The value is clamped, so 1.2 draws a full bar and a negative one an empty track.
QuestProgressBar::QuestProgressBar(double value, QColor colour, int height, QWidget *parent)
    : QWidget(parent), m_value(std::clamp(value, 0.0, 1.0)), m_colour(colour)
{
    setFixedHeight(height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QuestProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal r = height() / 2.0;
    p.setBrush(QuestPalette::alpha(m_colour, 0.15));
    p.drawRoundedRect(rect(), r, r);
    // At zero only the pale track is drawn. At 0.25 a bar 200 wide gets 50 px of solid colour.
    if (m_value > 0) {
        QRectF filled(0, 0, width() * m_value, height());
        p.setBrush(m_colour);
        p.drawRoundedRect(filled, r, r);
    }
}

QuestBox::QuestBox(QColor fill, QColor border, qreal radius, int borderWidth, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius), m_borderWidth(borderWidth)
{
}

void QuestBox::setGradient(QColor from, QColor to)
{
    m_gradient = std::make_pair(from, to);
    update();
}

void QuestBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box shrinks by half the border's width; without this
    // the outer half would fall outside the widget. A border of 1 gives an inset of 0.5.
    const qreal inset = m_border.isValid() ? m_borderWidth / 2.0 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    // The order is background, left bar, border, so the border stays on top. A gradient wins over
    // the fill, and with neither the background stays unpainted.
    if (m_gradient) {
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, m_gradient->first);
        g.setColorAt(1, m_gradient->second);
        p.fillPath(path, g);
    } else if (m_fill.isValid()) {
        p.fillPath(path, m_fill);
    }
    if (m_barWidth > 0) {
        p.save();
        // The clip gives the square-edged bar the box's rounded corners. It has to be undone
        // before the border is drawn, or the border would lose its outer half.
        p.setClipPath(path);
        p.fillRect(QRectF(box.left(), box.top(), m_barWidth, box.height()), m_barColour);
        p.restore();
    }
    if (m_border.isValid() && m_borderWidth > 0) {
        p.setPen(QPen(m_border, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

QuestCircle::QuestCircle(int diameter, QColor fill, QWidget *parent) : QWidget(parent), m_fill(fill)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QuestCircle::setNumber(int number, QColor colour)
{
    m_text = QString::number(number);
    // paintEvent prefers an icon to text, so an old icon would hide the number.
    m_icon = {};
    m_content = colour;
    update();
}

void QuestCircle::setIcon(IconName icon, QColor colour, double share)
{
    m_icon = icon;
    m_text.clear();
    m_content = colour;
    // The icon's side as a share of the disc's width: 0.6 of a 26 px disc is 15.6 px, centred with
    // 5.2 px around it.
    m_share = share;
    update();
}

void QuestCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(box);
    if (!m_icon.isNull()) {
        const qreal side = width() * m_share;
        AppIcon::paint(p, m_icon, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_content);
    } else if (!m_text.isEmpty()) {
        p.setPen(m_content);
        // The digits scale with the disc: a diameter of 32 gives 15 px. Below 22 the floor of 10
        // px takes over.
        p.setFont(AppFont::font(std::max(10, width() / 2 - 1), QFont::Bold));
        TextPaint::draw(p, rect(), Qt::AlignCenter, m_text);
    }
}

QuestButton::QuestButton(const QString &label, Style style, QColor colour, QWidget *parent)
    : QAbstractButton(parent), m_style(style), m_colour(colour)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFont(AppFont::font(16, QFont::DemiBold));
    // sizeHint returns this minimum as the button's height, so it sets both.
    setMinimumHeight(style == Style::text ? 40 : 50);
}

QSize QuestButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The 48 is side padding, and the 26 per icon matches the 20 px side plus 6 px gap in
    // paintEvent; change them together. A label 80 px wide with one icon asks for 154.
    int w = fm.horizontalAdvance(text()) + 48;
    if (!m_leading.isNull())
        w += 26;
    if (!m_trailing.isNull())
        w += 26;
    return QSize(w, minimumHeight());
}

void QuestButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // A disabled button turns pale grey whatever its own colour; outlined and text buttons use
    // that grey for their label too.
    const QColor base = enabled ? m_colour : QuestPalette::alpha(QuestPalette::grey(), 0.3);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor textColour = base;
    if (m_style == Style::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? base.darker(110) : base);
        p.drawRoundedRect(box, 14, 14);
        textColour = enabled ? QuestPalette::white() : QuestPalette::alpha(QuestPalette::white(), 0.8);
    } else if (m_style == Style::outlined) {
        p.setPen(QPen(base, 2));
        p.setBrush(isDown() ? QuestPalette::alpha(base, 0.08) : QColor(Qt::transparent));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
    const QFontMetrics fm(font());
    const int iconSide = 20;
    const int gap = 6;
    int contentWidth = fm.horizontalAdvance(text());
    if (!m_leading.isNull())
        contentWidth += iconSide + gap;
    if (!m_trailing.isNull())
        contentWidth += iconSide + gap;
    // Icons and label are centred as one group. In a button 200 wide, an 80 px label with a
    // leading icon takes 106, so the icon starts at 47 and the label at 73.
    qreal x = (width() - contentWidth) / 2.0;
    const qreal iconTop = (height() - iconSide) / 2.0;
    if (!m_leading.isNull()) {
        AppIcon::paint(p, m_leading, QRectF(x, iconTop, iconSide, iconSide), textColour);
        x += iconSide + gap;
    }
    p.setPen(textColour);
    p.setFont(font());
    const int textWidth = fm.horizontalAdvance(text());
    TextPaint::draw(p, QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + gap;
    if (!m_trailing.isNull())
        AppIcon::paint(p, m_trailing, QRectF(x, iconTop, iconSide, iconSide), textColour);
}

QLabel *questLabel(const QString &text, int pixelSize, int weight, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Question and answer texts may contain characters such as < that QLabel would otherwise take
    // for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, pixelSize, weight);
    // QLabel draws its text in the WindowText role, so the other roles of the palette stay as they
    // were.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}
