/*
 * Provides the panel, labels and layout helpers that cards and chips are assembled from.
 * VocabularyPanel stores its look as either fixed colours or theme tokens; setters update that
 * state and ask for a repaint, and a theme switch resolves the tokens again. VocabularyElidedLabel
 * keeps the full text apart from the shown text and shortens it anew on each resize. The free
 * functions create or restyle these widgets, and clearVocabularyLayout empties a layout for
 * refilling.
 */
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/outside_text.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

VocabularyPanel::VocabularyPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    ThemeWatch::onThemeChanged(this, [this] {
        // A panel with fixed colours only has nothing to resolve, so it skips the repaint.
        if (!m_fillToken && !m_borderToken)
            return;
        const bool dark = DesignTokens::isDark();
        if (m_fillToken)
            m_fill = m_fillToken(dark);
        if (m_borderToken)
            m_border = m_borderToken(dark);
        update();
    });
}

void VocabularyPanel::setFill(ThemeWatch::TokenColour token)
{
    // The colour overload clears the stored token, so it has to run first; storing the token
    // before it would lose it, and the fill would stop following the theme.
    setFill(token(DesignTokens::isDark()));
    m_fillToken = std::move(token);
}

void VocabularyPanel::setBorder(ThemeWatch::TokenColour token, qreal width)
{
    // Same order as in setFill: the colour overload resets m_borderToken.
    setBorder(token(DesignTokens::isDark()), width);
    m_borderToken = std::move(token);
}

void VocabularyPanel::setFill(const QColor &colour)
{
    m_fillToken = {};
    m_fill = colour;
    // paintEvent prefers a gradient to the flat fill, so an old gradient would hide the new
    // colour.
    m_gradient.clear();
    update();
}

// The flat fill and its token stay stored underneath, and paintEvent falls back to them when fewer
// than two colours are given. Call this after setFill, which drops the gradient.
void VocabularyPanel::setGradient(QList<QColor> colours, QPointF start, QPointF end)
{
    m_gradient = std::move(colours);
    m_start = start;
    m_end = end;
    update();
}

void VocabularyPanel::setBorder(const QColor &colour, qreal width)
{
    m_borderToken = {};
    m_border = colour;
    m_borderWidth = width;
    update();
}

void VocabularyPanel::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void VocabularyPanel::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    // An empty action makes the panel untappable again, and the cursor follows.
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void VocabularyPanel::tap()
{
    if (m_onTap) {
        std::function<void()> action = m_onTap; // the action may rebuild and delete this panel
        action();
    }
}

void VocabularyPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void VocabularyPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the path in by half the pen width, so that the outer half of the border is not clipped
    // at the widget's edge.
    const qreal inset = m_border ? m_borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    if (m_gradient.size() >= 2) {
        // Start and end are fractions of the box: with (0,0) and (1,0) the line runs along the top
        // edge from left to right. Stops are spread evenly, so three colours sit at 0, 0.5 and 1;
        // the division needs the two colours checked above.
        QLinearGradient g(box.left() + m_start.x() * box.width(), box.top() + m_start.y() * box.height(),
            box.left() + m_end.x() * box.width(), box.top() + m_end.y() * box.height());
        for (int i = 0; i < m_gradient.size(); ++i)
            g.setColorAt(qreal(i) / (m_gradient.size() - 1), m_gradient[i]);
        p.fillPath(path, g);
    } else if (m_fill.isValid()) {
        p.fillPath(path, m_fill);
    }
    if (m_border) {
        p.setPen(QPen(*m_border, m_borderWidth));
        p.drawPath(path);
    }
}

QLabel *vocabularyLabel(const QString &text, qreal pixelSize, QColor colour, int weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Titles and words come from servers and other users: markup in them is shown as typed.
    label->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(label, pixelSize, weight);
    setVocabularyLabelColour(label, colour);
    return label;
}

VocabularyElidedLabel::VocabularyElidedLabel(QString text, int lines, QWidget *parent)
    : QLabel(parent), m_full(std::move(text)), m_lines(lines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(lines > 1);
    // The width hint is ignored, so a long text cannot force the layout wider, and the shortened
    // text cannot feed back into the width it was computed from.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    OutsideText::setToolTip(this, m_full);
    setText(m_full);
}

void VocabularyElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

// Starts from m_full each time, so text cut in a narrow label comes back when the label widens.
void VocabularyElidedLabel::elide()
{
    const QFontMetrics fm(font());
    if (m_lines <= 1) {
        setText(fm.elidedText(m_full, Qt::ElideRight, qMax(0, width())));
        return;
    }
    // Several lines: keep what fits in that many widths, a little short for the wrap.
    const QString flat = QString(m_full).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // With 2 lines, a width of 200 and an average character of 7, the text may take 400 - 28 = 372
    // pixels. The reserve covers the space that wrapping leaves at line ends, and qMax keeps a
    // very narrow label from asking for a negative width.
    setText(fm.elidedText(flat, Qt::ElideRight, qMax(0, width() * m_lines - fm.averageCharWidth() * 4)));
}

QLabel *vocabularyElidedLabel(const QString &text, int lines, qreal pixelSize, QColor colour, int weight)
{
    auto *label = new VocabularyElidedLabel(text, lines);
    AppFont::setScaledFont(label, pixelSize, weight);
    setVocabularyLabelColour(label, colour);
    return label;
}

void setVocabularyLabelColour(QLabel *label, const QColor &colour)
{
    const ThemeWatch::TokenColour token = ThemeWatch::textColourOf(colour);
    // Both text roles get the same token, so the colour holds whichever of them is used for
    // drawing.
    ThemeWatch::followColour(label, QPalette::WindowText, token);
    ThemeWatch::followColour(label, QPalette::Text, token);
}

void clearVocabularyLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hiding and detaching take the widget off the page now, while deleteLater keeps the
            // object alive until control is back in the event loop, so a handler of that same
            // widget may trigger the clearing.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // Deleting a layout does not delete the widgets it manages, so they are cleared before
            // the inner layout goes.
            clearVocabularyLayout(inner);
        }
        delete item;
    }
}

QColor vocabularyAlpha(QColor colour, qreal alpha)
{
    // Scales the alpha the colour already has instead of replacing it: half-transparent at 0.1
    // becomes about 0.05.
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

// The tile is created without a parent, so the caller must place it in a layout or otherwise own
// it; the icon becomes its child. Until a fill is set, nothing is painted behind the icon.
VocabularyPanel *vocabularyIconTile(int side, QWidget *icon)
{
    auto *tile = new VocabularyPanel;
    tile->setFixedSize(side, side);
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    return tile;
}

QVBoxLayout *vocabularyCardColumn(VocabularyPanel *card)
{
    // Passing the token functions, not their current colours, keeps the card in step with theme
    // switches.
    card->setFill(&DesignTokens::cardColor);
    card->setBorder(&DesignTokens::getThemeBorderColor);
    card->setRadius(16);
    // The column is installed as the card's own layout, so the card must not have one yet.
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    return column;
}
