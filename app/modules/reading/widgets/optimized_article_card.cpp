/*
 * Paints one article card directly, without child widgets, and turns a left click on it into the
 * callback. On each paint the title runs down from the top, the tags are anchored to the bottom
 * edge, and the summary gets the whole lines that fit between them. layoutLines does the wrapping
 * for both texts. The height is fixed at construction from the cover size, while the width follows
 * the surrounding layout.
 */
#include "modules/reading/widgets/optimized_article_card.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "modules/reading/widgets/article_cover_generator.h"
#include "modules/reading/widgets/reading_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
constexpr qreal kArticleCardRadius = 12;
constexpr qreal kArticleCardPadding = 12;
} // namespace

OptimizedArticleCard::OptimizedArticleCard(
    Article article, std::function<void()> onTap, bool isLargeScreen, QWidget *parent)
    : QWidget(parent), m_article(std::move(article)), m_onTap(std::move(onTap)), m_large(isLargeScreen)
{
    setObjectName(QStringLiteral("OptimizedArticleCard"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height depends on m_large, which the initialiser list has already set: 150 + 12 = 162 on
    // large screens, otherwise 120 + 12 = 132.
    setFixedHeight(sizeHint().height());
}

QSize OptimizedArticleCard::sizeHint() const
{
    const QSize cover = coverSize(m_large);
    // The 200 is room for text beside the cover. As minimumSizeHint returns the same size, it also
    // acts as the least width in a layout: 315 large, 290 small.
    return QSize(cover.width() + 200, cover.height() + bottomGap);
}

// Wraps up to maxLines - 1 lines with QTextLayout, then puts all remaining text on one last line
// and elides it. With maxLines 2, the first line breaks at a word and the second holds the rest,
// cut with an ellipsis if too wide. Empty text, no width or no lines gives an empty list.
QStringList OptimizedArticleCard::layoutLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    // Line breaks of the text itself count as spaces: a card shows running text.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    layout.beginLayout();
    int lastStart = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // This slot belongs to the elided line, so only its start is needed. With maxLines 1 this
        // happens at once and the whole text goes to the elision step.
        if (lines.size() == maxLines - 1) {
            lastStart = line.textStart();
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
        lastStart = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // When the wrapped lines used up the text, lastStart equals its size and no empty last line is
    // added.
    if (lines.size() == maxLines - 1 && lastStart < flat.size()) {
        const QFontMetricsF metrics(font);
        lines << metrics.elidedText(flat.mid(lastStart).trimmed(), Qt::ElideRight, width);
    }
    return lines;
}

void OptimizedArticleCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QSize cover = coverSize(m_large);
    // The card covers only the cover's height; the bottomGap strip below stays free for the shadow
    // and the spacing to the next card.
    const QRectF card(0, 0, width(), cover.height());

    // A light shadow, then the card.
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        // Each layer is moved down by i and widened by i - 1 on both sides, so i = 3 gives 3 down
        // and 2 wider. The overlapping faint fills are darkest close to the card.
        shadow.addRoundedRect(card.adjusted(-i + 1, i, i - 1, i), kArticleCardRadius + i, kArticleCardRadius + i);
        p.fillPath(shadow, withOpacity(DesignTokens::getThemeShadowColor(dark), 0.05));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, kArticleCardRadius, kArticleCardRadius);
    p.fillPath(shape, DesignTokens::cardColor(dark));

    p.save();
    // The clip rounds the cover's left corners to match the card. It has to be lifted again by
    // restore before the text is drawn.
    p.setClipPath(shape);
    p.drawPixmap(0, 0, ArticleCoverGenerator::coverPixmap(m_article.id, cover, devicePixelRatioF()));
    p.restore();

    const qreal left = cover.width() + kArticleCardPadding;
    const qreal textWidth = width() - left - kArticleCardPadding;
    qreal y = kArticleCardPadding;

    const QFont titleFont = AppFont::font(m_large ? 18 : 16, QFont::DemiBold);
    const QFontMetricsF titleMetrics(titleFont);
    p.setFont(titleFont);
    p.setPen(DesignTokens::mainText(dark));
    for (const QString &line : layoutLines(m_article.title, titleFont, textWidth, 2)) {
        // Drawing at a point places the baseline there, so the ascent is added to the line's top.
        p.drawText(QPointF(left, y + titleMetrics.ascent()), line);
        y += titleMetrics.lineSpacing();
    }
    y += 6;

    const QFont tagFont = AppFont::font(10, QFont::Bold);
    const QFontMetricsF tagMetrics(tagFont);
    const qreal tagHeight = tagMetrics.height() + 4;
    // Measured from the card's bottom, so the tags stay in place whatever the length of title and
    // summary.
    const qreal tagTop = cover.height() - kArticleCardPadding - tagHeight;

    const QFont summaryFont = AppFont::font(m_large ? 13 : 11);
    const QFontMetricsF summaryMetrics(summaryFont);
    // Whole summary lines that fit above the tags with a 6 pixel gap: 56 pixels left at 18 per
    // line gives 3. A tall title can make the space negative; the result is then 0 and layoutLines
    // returns nothing.
    const int room = qMax(0, int((tagTop - 6 - y) / summaryMetrics.lineSpacing()));
    p.setFont(summaryFont);
    p.setPen(DesignTokens::secondaryText(dark));
    for (const QString &line :
        layoutLines(m_article.summary, summaryFont, textWidth, qMin(room, summaryLines(m_large)))) {
        p.drawText(QPointF(left, y + summaryMetrics.ascent()), line);
        y += summaryMetrics.lineSpacing();
    }

    // Draws one pill, sized to its text plus 6 pixels on each side, and returns its width so that
    // the next tag can be placed after it.
    auto tag = [&](qreal x, const QString &text, const QColor &colour) {
        const qreal w = tagMetrics.horizontalAdvance(text) + 12;
        const QRectF box(x, tagTop, w, tagHeight);
        QPainterPath pill;
        pill.addRoundedRect(box, 6, 6);
        p.fillPath(pill, withOpacity(colour, 0.12));
        p.setFont(tagFont);
        p.setPen(colour);
        TextPaint::draw(p, box, Qt::AlignCenter, text);
        return w;
    };
    const qreal categoryWidth = tag(left, articleCategoryLabel(m_article.category), DesignTokens::primary());
    tag(left + categoryWidth + 6, articleDifficultyLabel(m_article.difficulty),
        ReadingPalette::difficultyColor(m_article.difficulty));
}

void OptimizedArticleCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget cancels the tap. Returning without the base call keeps the
    // event accepted, so it does not travel on to the parent widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
