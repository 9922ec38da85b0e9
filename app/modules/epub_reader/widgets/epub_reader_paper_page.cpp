/*
 * Frames a page widget as a sheet of paper. The outer widget paints the drop shadows into a margin
 * it keeps free, and a child card above them fills and masks the rounded shape that holds the page
 * and its decorations. resizeEvent places the card, the page and the folded corner from
 * cardRect().
 */
#include "modules/epub_reader/widgets/epub_reader_paper_page.h"

#include "modules/epub_reader/epub_reader_style.h"
#include "widgets/books/book_decorations.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double radius = 16;
// Spent unevenly because the shadows fall downwards: 12 at each side, 6 above and 24 below, so a
// 400 x 600 widget holds a 376 x 570 card.
constexpr int shadowRoom = 12;

/// The card: the background colour, clipped to the rounded corners, holding the page.
class PaperCard : public QWidget {
public:
    PaperCard(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(shape, m_colour);
    }
    void resizeEvent(QResizeEvent *) override
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        // paintEvent rounds just the card's own fill; the mask is what cuts the page and the other
        // children at the corners.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    QColor m_colour;
};

} // namespace

EpubReaderPaperPage::EpubReaderPaperPage(QWidget *page, QColor background, QWidget *parent)
    : QWidget(parent), m_page(page), m_background(background)
{
    setObjectName(QStringLiteral("EpubReaderPaperPage"));
    m_card = new PaperCard(background, this);
    // The page goes in first: later siblings stack above earlier ones, and the decorations must
    // cover it.
    m_page->setParent(m_card);
    new InnerShadow(m_card);
    m_dogEar = new DogEarCorner(m_card);
}

QRectF EpubReaderPaperPage::cardRect() const
{
    return QRectF(rect()).adjusted(shadowRoom, shadowRoom / 2.0, -shadowRoom, -shadowRoom * 2);
}

QSize EpubReaderPaperPage::pageSizeFor(QSize outer)
{
    // Keep these margins equal to those in cardRect(), or callers get another size than
    // resizeEvent sets. An outer size of 20 x 20 would give -4 x -10 and comes back as 0 x 0.
    const QRectF card
        = QRectF(QPointF(0, 0), QSizeF(outer)).adjusted(shadowRoom, shadowRoom / 2.0, -shadowRoom, -shadowRoom * 2);
    return card.toRect().size().expandedTo(QSize(0, 0));
}

void EpubReaderPaperPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect card = cardRect().toRect();
    m_card->setGeometry(card);
    m_page->setGeometry(QRect(QPoint(0, 0), card.size()));
    m_dogEar->move(card.width() - BookDecorations::dogEarSize, card.height() - BookDecorations::dogEarSize);
    m_dogEar->raise();
}

void EpubReaderPaperPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // Two soft drop shadows, a wide one 10 down and a tight one 2 down, drawn as blurred rings.
    const struct {
        double dy, blur, alpha;
    } shadows[] = { { 10, 18, 0.08 }, { 2, 4, 0.06 } };
    for (const auto &s : shadows) {
        // A blur of 18 gives 9 layers, spread 9 down to 1, each with alpha 0.08 / 9; they overlap,
        // so the tint builds up towards the card. This shadow reaches 19 below the card and 9 to
        // each side, within the 24 and 12 kept free.
        const int steps = int(s.blur / 2);
        for (int i = steps; i >= 1; --i) {
            const double spread = s.blur * i / steps / 2;
            QPainterPath path;
            path.addRoundedRect(
                card.translated(0, s.dy).adjusted(-spread, -spread, spread, spread), radius + spread, radius + spread);
            p.fillPath(path, EpubReaderStyle::rgba(EpubReaderStyle::black, s.alpha / steps));
        }
    }
}
