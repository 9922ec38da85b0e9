/*
 * Paints a catalogue entry as a book cover and passes a left click on to the callback. There are
 * no child widgets: each paint works out all positions from the widget's rectangle, the colours
 * and pill icon from the category, and the glyph and badge from the file type. Painting goes from
 * back to front: shadow, clipped cover, badge, then a block of icon, title and pills placed by a
 * `y` that moves down as each part is drawn.
 */
#include "modules/book_resources/widgets/book_resource_card.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/text_paint.h"
#include "modules/book_resources/widgets/book_resources_palette.h"
#include "widgets/books/book_decorations.h"
#include "widgets/outside_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace P = BookResourcesPalette;

namespace {

/// A pill with an icon and one line of text, centred on `centreX` at `top`; returns its height.
qreal paintPill(QPainter &p, qreal centreX, qreal top, qreal maxWidth, IconName icon, const QString &text,
    const QColor &fill, const QColor &ink, int fontPx)
{
    const QFont font = AppFont::font(fontPx, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const qreal iconSide = fontPx + 1;
    const qreal padding = 7;
    const qreal height = fontPx + 10;
    // What is left for text after the icon, both paddings and the gap of 3. With `maxWidth` 100
    // and `fontPx` 10 that is 100 - 11 - 14 - 3 = 72; a text 30 wide then gives a pill of 58. The
    // lower bound of 0 keeps a very narrow card from asking for a negative width.
    const qreal textRoom = std::max<qreal>(0, maxWidth - iconSide - padding * 2 - 3);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, textRoom);
    const qreal width = std::min(maxWidth, padding * 2 + iconSide + 3 + metrics.horizontalAdvance(shown));
    const QRectF box(centreX - width / 2, top, width, height);
    QPainterPath shape;
    shape.addRoundedRect(box, height / 2, height / 2);
    p.fillPath(shape, fill);
    const QRectF iconBox(box.left() + padding, box.center().y() - iconSide / 2, iconSide, iconSide);
    AppIcon::paint(p, icon, iconBox, ink);
    p.setFont(font);
    p.setPen(ink);
    // The rectangle spans the full text room, not the pill's width; as the text is left-aligned, a
    // short one simply leaves the rest empty.
    TextPaint::draw(
        p, QRectF(iconBox.right() + 3, box.top(), textRoom + 1, height), Qt::AlignVCenter | Qt::AlignLeft, shown);
    return height;
}

} // namespace

BookResourceCard::BookResourceCard(BookResourceResponse entry, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("bookResourceCard"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Reads the member, since the parameter `entry` has already been moved from.
    OutsideText::setToolTip(this, m_entry.title);
}

QString BookResourceCard::categoryText() const
{
    return BookResourceCategories::labelOf(m_entry.category);
}

void BookResourceCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the tap. The base handler still runs on this widget after
    // the callback, so the callback must not delete the card directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void BookResourceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const P::CardStyle style = P::cardStyle(m_entry.category);
    const QColor dark = P::darken(style.color);
    // The margins leave room for the shadow: its largest layer reaches 1.5 beyond each side and 4
    // below the cover, within the 3 and 5 kept free here.
    const QRectF outer = QRectF(rect()).adjusted(3, 2, -3, -5);
    const qreal radius = 12;

    // Shadow tinted with the category colour.
    for (int i = 3; i >= 1; --i) {
        // Drawn from the widest layer to the narrowest with alphas of about 0.07, 0.1 and 0.2; the
        // overlap makes the shadow densest next to the cover.
        QPainterPath glow;
        glow.addRoundedRect(outer.translated(0, i + 1).adjusted(-i * 0.5, 0, i * 0.5, 0), radius + i, radius + i);
        p.fillPath(glow, P::withAlpha(style.color, 0.2 / i));
    }

    QPainterPath card;
    card.addRoundedRect(outer, radius, radius);
    // The clip cuts the stripes, spine and gloss to the rounded corners. The matching restore
    // lifts it before the badge and content are drawn.
    p.save();
    p.setClipPath(card);
    QLinearGradient background(outer.topLeft(), outer.bottomRight());
    background.setColorAt(0, style.color);
    background.setColorAt(0.6, P::mix(style.color, dark, 0.3));
    background.setColorAt(1, dark);
    p.fillPath(card, background);

    // The stripes are given only a size, so the origin is moved to the cover's corner for them,
    // then moved back because the spine and gloss use widget coordinates.
    p.translate(outer.topLeft());
    BookDecorations::paintDiagonalStripes(p, outer.size(), BookDecorations::coverPatternColor());
    p.translate(-outer.topLeft());

    // The spine along the right edge.
    p.fillRect(QRectF(outer.right() - 6, outer.top(), 6, outer.height()), P::black(0.18));
    // Gloss over the top.
    QLinearGradient gloss(outer.topLeft(), QPointF(outer.left(), outer.top() + outer.height() * 0.35));
    gloss.setColorAt(0, P::white(0.18));
    gloss.setColorAt(1, P::white(0));
    p.fillRect(QRectF(outer.left(), outer.top(), outer.width(), outer.height() * 0.35), gloss);
    p.restore();

    // The spine's 6 units are left out, so the content is centred on the front of the cover.
    const qreal w = outer.width() - 6;
    const qreal centreX = outer.left() + w / 2;
    const qreal iconBoxSide = std::clamp(w * 0.34, 28.0, 48.0);

    // Badge with the file type.
    const QString type = fileTypeText();
    if (!type.isEmpty()) {
        const QFont badgeFont = AppFont::font(9, QFont::Bold);
        const QFontMetricsF bm(badgeFont);
        const QString shownType = bm.elidedText(type, Qt::ElideRight, w * 0.45);
        // The text starts 16 in and gets the badge's width less 17, one unit more than it
        // measures: a text 24 wide gives a badge of 42 and a text box of 25.
        const QRectF badge(outer.left() + 6, outer.top() + 6, 18 + bm.horizontalAdvance(shownType), 16);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 5, 5);
        p.fillPath(badgePath, P::black(0.35));
        AppIcon::paint(
            p, P::cardFileIcon(m_entry.fileType), QRectF(badge.left() + 3, badge.top() + 2, 12, 12), P::white());
        p.setFont(badgeFont);
        p.setPen(P::white());
        TextPaint::draw(
            p, QRectF(badge.left() + 16, badge.top(), badge.width() - 17, badge.height()), Qt::AlignVCenter, shownType);
    }

    // Content, centred in the card.
    const qreal titleHeight = 18;
    const qreal pillHeight = 19;
    // Must add up the same parts that are drawn below, including the uploader pill under the same
    // condition. With an icon box of 34 and an uploader it is 34 + 10 + 18 + 25 + 6 + 19 = 112.
    const qreal blockHeight = iconBoxSide + 10 + titleHeight + (showsUploader() ? 6 + pillHeight : 0) + 6 + pillHeight;
    // On a cover 160 high, a block of 112 starts at 24 + 6 = 30. The minimum of 26 keeps the icon
    // box below the badge, which ends at 22.
    qreal y = outer.top() + std::max<qreal>(26, (outer.height() - blockHeight) / 2 + 6);

    const QRectF iconBox(centreX - iconBoxSide / 2, y, iconBoxSide, iconBoxSide);
    QPainterPath iconShape;
    iconShape.addRoundedRect(iconBox, 10, 10);
    p.fillPath(iconShape, P::white(0.18));
    p.setPen(QPen(P::white(0.3), 1));
    p.drawPath(iconShape);
    const qreal glyph = iconBoxSide * 0.58;
    AppIcon::paint(p, P::cardFileIcon(m_entry.fileType),
        QRectF(iconBox.center().x() - glyph / 2, iconBox.center().y() - glyph / 2, glyph, glyph), P::white());
    y = iconBox.bottom() + 10;

    const QFont titleFont = AppFont::font(13, QFont::Bold);
    p.setFont(titleFont);
    p.setPen(P::white());
    const QRectF titleBox(outer.left() + 8, y, w - 16, titleHeight);
    TextPaint::draw(p, titleBox, Qt::AlignCenter,
        QFontMetricsF(titleFont).elidedText(m_entry.title, Qt::ElideRight, titleBox.width()));
    y += titleHeight + 6;

    if (showsUploader()) {
        y += paintPill(p, centreX, y, w - 16, Icons::person, m_entry.uploaderName, P::black(0.25), P::white(0.92), 10)
            + 6;
    }
    paintPill(p, centreX, y, w - 16, style.icon, categoryText(), P::white(0.95), style.color, 10);
}
