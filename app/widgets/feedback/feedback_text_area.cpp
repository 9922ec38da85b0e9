/*
 * Builds the style sheet for filled fields, and a text editor that cuts its content to a length
 * limit and shows the count. An edit travels from the editor's textChanged to the constructor's
 * lambda, which trims the text, refreshes the counter and then emits the widget's own textChanged,
 * so listeners read text already within the limit.
 */
#include "widgets/feedback/feedback_text_area.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "widgets/feedback/feedback_palette.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>

QString feedbackFieldStyle(const QString &selector, QColor accent)
{
    const bool dark = DesignTokens::isDark();
    const QColor fill = dark ? FeedbackPalette::alpha(Qt::white, 0.05) : FeedbackPalette::grey(50);
    const QColor outline = dark ? FeedbackPalette::alpha(Qt::white, 0.1) : FeedbackPalette::grey(200);
    const QColor text = dark ? QColor(Qt::white) : QColor(Palette::midnightBlue);
    // On focus the border grows by 1 px and the padding shrinks by 1 px. Their sum stays 9 px
    // vertically and 11 px horizontally, so the text does not shift.
    return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: 12px; padding: 8px 10px;"
                          " color: %4; font-size: 14px; }"
                          "%1:focus { border: 2px solid %5; padding: 7px 9px; }")
        .arg(selector, fill.name(QColor::HexArgb), outline.name(QColor::HexArgb), text.name(QColor::HexArgb),
             accent.name(QColor::HexArgb));
}

FeedbackTextArea::FeedbackTextArea(const QString &hint, QColor accent, int maxLength, int maxLines, QWidget *parent)
    : QWidget(parent), m_maxLength(maxLength)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_edit = new QPlainTextEdit(this);
    m_edit->setPlaceholderText(hint);
    m_edit->setStyleSheet(feedbackFieldStyle(QStringLiteral("QPlainTextEdit"), accent));
    m_edit->setTabChangesFocus(true);
    QFont f = m_edit->font();
    f.setPixelSize(14);
    m_edit->setFont(f);
    const int lineHeight = QFontMetrics(f).lineSpacing();
    m_edit->setFixedHeight(lineHeight * maxLines + 26);
    layout->addWidget(m_edit);

    m_counter = new QLabel(this);
    m_counter->setAlignment(Qt::AlignRight);
    QFont small = m_counter->font();
    small.setPixelSize(12);
    m_counter->setFont(small);
    m_counter->setStyleSheet(QStringLiteral("color: %1;").arg(FeedbackPalette::subtle(DesignTokens::isDark()).name()));
    layout->addWidget(m_counter);
    m_counter->setText(QStringLiteral("0/%1").arg(m_maxLength));

    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        enforceLimit();
        m_counter->setText(QStringLiteral("%1/%2").arg(m_edit->toPlainText().size()).arg(m_maxLength));
        Q_EMIT textChanged();
    });
}

void FeedbackTextArea::enforceLimit()
{
    const QString current = m_edit->toPlainText();
    if (current.size() <= m_maxLength)
        return;
    QTextCursor cursor = m_edit->textCursor();
    // setPlainText moves the cursor to the start, so its place is saved first, capped at the new
    // end: with a limit of 500, position 510 becomes 500 and 120 stays 120.
    const int position = std::min(cursor.position(), m_maxLength);
    // Unblocked, setPlainText would emit textChanged from within its own handler and run the
    // constructor's lambda again.
    const QSignalBlocker block(m_edit);
    m_edit->setPlainText(current.left(m_maxLength));
    cursor = m_edit->textCursor();
    cursor.setPosition(position);
    m_edit->setTextCursor(cursor);
}
