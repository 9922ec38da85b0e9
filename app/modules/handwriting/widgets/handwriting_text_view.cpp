/*
 * Lays text out in a `QTextDocument` and reports its height and baselines, so that a parent layout
 * can size the view and lines can be ruled under the text. `setContent` rebuilds the document;
 * measuring, painting and `baselines` then reuse it. They share its one text width, so each sets
 * that width before it reads the layout.
 */
#include "modules/handwriting/widgets/handwriting_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

HandwritingTextView::HandwritingTextView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HandwritingTextView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The default margin would shift the text and its baselines away from the widget's edges.
    m_document.setDocumentMargin(0);
}

void HandwritingTextView::setContent(const QString &text, const HandwritingTextStyle &style)
{
    m_text = text;
    m_style = style;
    _layout();
    updateGeometry();
    update();
}

void HandwritingTextView::_layout()
{
    m_document.setDefaultFont(m_style.font());
    m_document.setPlainText(m_text);
    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    // Line height as a multiple of the font size, as the sheet's ruling expects.
    block.setLineHeight(m_style.fontSize * m_style.lineHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(block);
    QTextCharFormat chars;
    chars.setForeground(m_style.color);
    cursor.mergeCharFormat(chars);
    // A width of -1 turns wrapping off while the widget has no width.
    m_document.setTextWidth(width() > 0 ? width() : -1);
}

int HandwritingTextView::heightForWidth(int width) const
{
    // Measuring changes the shared document, even from a const method, and leaves it at the
    // measured width.
    m_document.setTextWidth(width);
    return qCeil(m_document.size().height());
}

QSize HandwritingTextView::sizeHint() const
{
    const int w = width() > 0 ? width() : 300;
    return QSize(w, heightForWidth(w));
}

void HandwritingTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document.setTextWidth(width());
}

void HandwritingTextView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_document.setTextWidth(width());
    m_document.drawContents(&p, QRectF(rect()));
}

QList<qreal> HandwritingTextView::baselines() const
{
    m_document.setTextWidth(width());
    QList<qreal> out;
    QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        // Line positions are relative to their block, so the block's top is added: top 40, y 0 and
        // ascent 18 give a baseline of 58.
        const qreal top = layout->blockBoundingRect(block).top();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            out << top + line.y() + line.ascent();
        }
    }
    return out;
}
