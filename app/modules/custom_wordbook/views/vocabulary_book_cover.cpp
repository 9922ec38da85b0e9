/*
 * Paints a book cover with QPainter from a set of measures, a colour, an icon and a short title.
 * The general tile takes its measures as a Look, fixes its widget size from it and reads the rest
 * on each paint. The custom wordbook cover only picks those inputs from a wordbook and the device
 * type, and leaves all drawing to the tile.
 */
#include "modules/custom_wordbook/views/vocabulary_book_cover.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "widgets/learning/vocabulary_book_icon_utils.h"
#include "widgets/learning/vocabulary_palette.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

VocabularyCoverTile::VocabularyCoverTile(
    const Look &look, QColor colour, IconName icon, QString shortTitle, QWidget *parent)
    : QWidget(parent), m_look(look), m_colour(colour), m_icon(icon), m_title(std::move(shortTitle))
{
    setFixedSize(look.size);
}

// Size, plate and title gap are rounded to whole pixels, the other measures keep their fractions,
// and roundPlate is copied unchanged. The default look at factor 1.3 becomes 104 × 130 with a
// plate of 42 (from 41.6), a title gap of 5 (from 5.2) and a spine of 5.2.
VocabularyCoverTile::Look VocabularyCoverTile::Look::scaled(qreal factor) const
{
    Look out = *this;
    out.size = QSize(qRound(size.width() * factor), qRound(size.height() * factor));
    out.radius = radius * factor;
    out.spine = spine * factor;
    out.topStrip = topStrip * factor;
    out.bottomStrip = bottomStrip * factor;
    out.plate = qRound(plate * factor);
    out.iconSize = iconSize * factor;
    out.titleSize = titleSize * factor;
    out.titleGap = qRound(titleGap * factor);
    return out;
}

void VocabularyCoverTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton) {
        // Runs a copy because the action may replace m_onTap or delete this tile, which would
        // destroy the function while it runs. For the same reason nothing touches the tile after
        // the call.
        std::function<void()> action = m_onTap;
        action();
        return;
    }
    // The base handler ignores the event, so a release on a cover without a tap action travels on
    // to the parent widget.
    QWidget::mouseReleaseEvent(event);
}

void VocabularyCoverTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The wider bottom margin leaves room for the shadow, which is the same shape moved 2 px down.
    // An 80 × 100 tile gets a box of 78 × 96 that ends at y = 97, and its shadow ends at 99.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    QPainterPath shape;
    shape.addRoundedRect(box, m_look.radius, m_look.radius);

    QPainterPath shadow;
    shadow.addRoundedRect(box.translated(0, 2), m_look.radius, m_look.radius);
    p.fillPath(shadow, vocabularyAlpha(VocabularyPalette::black(), 0.12));

    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, m_colour);
    fill.setColorAt(0.6, vocabularyAlpha(m_colour, 0.9));
    fill.setColorAt(1, vocabularyAlpha(m_colour, 0.7));
    p.fillPath(shape, fill);

    p.save();
    // The strips and the sheen are plain rectangles; the clip cuts them to the rounded corners. It
    // is lifted again before the plate and title are drawn.
    p.setClipPath(shape);
    const QColor dark = vocabularyAlpha(VocabularyPalette::black(), 0.18);
    const QColor light = vocabularyAlpha(VocabularyPalette::white(), 0.35);
    p.fillRect(QRectF(box.right() - m_look.spine, box.top(), m_look.spine, box.height()), dark);
    p.fillRect(QRectF(box.left(), box.top(), box.width(), m_look.topStrip), light);
    p.fillRect(QRectF(box.left(), box.bottom() - m_look.bottomStrip, box.width(), m_look.bottomStrip), dark);
    QRadialGradient sheen(box.topLeft(), box.width() * 0.8);
    sheen.setColorAt(0, vocabularyAlpha(VocabularyPalette::white(), 0.25));
    sheen.setColorAt(1, vocabularyAlpha(VocabularyPalette::white(), 0));
    p.fillRect(box, sheen);
    p.restore();

    QFont titleFont = AppFont::font(m_look.titleSize, QFont::Bold);
    const QFontMetricsF fm(titleFont);
    const qreal textWidth = box.width() - 12;
    // Measured with the same wrapping flags as the drawing below, so the dark title plate can fit
    // the wrapped text.
    const QRectF textBounds
        = fm.boundingRect(QRectF(0, 0, textWidth, 200), Qt::AlignCenter | Qt::TextWordWrap, m_title);
    // At most two lines count, plus 4 px for the 2 px inset above and below the text. With a line
    // spacing of 12, a title that wraps to three lines gives 24 + 4 = 28. An empty title gives 0,
    // which also drops the gap and the title plate.
    const qreal textHeight = m_title.isEmpty() ? 0 : qMin(textBounds.height(), fm.lineSpacing() * 2) + 4;
    const qreal total = m_look.plate + (textHeight > 0 ? m_look.titleGap + textHeight : 0);
    // Plate, gap and title are centred as one group. A plate of 32, a gap of 8 and a title of 28
    // make 68, so the plate starts 34 px above the centre; without a title the plate alone is
    // centred.
    const qreal top = box.center().y() - total / 2;
    const QRectF plate(box.center().x() - m_look.plate / 2.0, top, m_look.plate, m_look.plate);
    QPainterPath platePath;
    if (m_look.roundPlate)
        platePath.addEllipse(plate);
    else
        platePath.addRoundedRect(plate, 8, 8);
    p.fillPath(platePath, vocabularyAlpha(VocabularyPalette::white(), 0.25));
    const qreal iconSize = m_look.iconSize;
    AppIcon::paint(p, m_icon,
        QRectF(plate.center().x() - iconSize / 2, plate.center().y() - iconSize / 2, iconSize, iconSize),
        VocabularyPalette::white());
    if (textHeight > 0) {
        // The 8 px of extra width match the 4 px inset on either side when the text is drawn.
        const QRectF titleBox(box.center().x() - (textBounds.width() + 8) / 2, plate.bottom() + m_look.titleGap,
            textBounds.width() + 8, textHeight);
        QPainterPath titlePlate;
        titlePlate.addRoundedRect(titleBox, 4, 4);
        p.fillPath(titlePlate, vocabularyAlpha(VocabularyPalette::black(), 0.25));
        p.setFont(titleFont);
        p.setPen(VocabularyPalette::white());
        TextPaint::draw(p, titleBox.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, m_title);
    }
}

// The height is 1.25 times the width, and the icon takes 0.6 of its plate: 19.2 in a plate of 32,
// or 24 in one of 40.
VocabularyCoverTile::Look VocabularyBookCover::lookFor(bool isTablet)
{
    Look look;
    const int w = isTablet ? 100 : 80;
    look.size = QSize(w, int(w * 1.25));
    look.radius = 8;
    look.spine = 6;
    look.topStrip = 4;
    look.bottomStrip = 3;
    look.plate = isTablet ? 40 : 32;
    look.roundPlate = true;
    look.iconSize = look.plate * 0.6;
    look.titleSize = isTablet ? 11 : 9;
    look.titleGap = 8;
    return look;
}

VocabularyBookCover::VocabularyBookCover(const CustomWordbook &wordbook, bool isTablet, QWidget *parent)
    : VocabularyCoverTile(lookFor(isTablet), wordbook.categoryColor(), _getBookIcon(wordbook.category),
        _getShortTitle(wordbook.title), parent)
{
}

QString VocabularyBookCover::_getShortTitle(const QString &title)
{
    return VocabularyBookIconUtils::getShortTitle(title);
}

// Lower-casing lets "Business" match as well as "business". A category that equals none of the
// listed names, an empty one included, gets the general book icon.
IconName VocabularyBookCover::_getBookIcon(const QString &category)
{
    const QString c = category.toLower();
    if (c == QStringLiteral("商务") || c == QStringLiteral("business"))
        return Icons::business;
    if (c == QStringLiteral("基础俄语") || c == QStringLiteral("basicvudedin") || c == QStringLiteral("初中")
        || c == QStringLiteral("juniorhigh"))
        return Icons::school;
    if (c == QStringLiteral("用户分享"))
        return Icons::people;
    return Icons::auto_stories;
}
