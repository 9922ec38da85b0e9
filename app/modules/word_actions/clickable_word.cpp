/*
 * Makes Reroror words tappable and hands the tapped word to a callback. One pattern finds the runs
 * both for the word list and for the links. A single word answers the mouse release itself, while
 * a longer text is rebuilt as rich text in which each link carries its word percent-encoded, to be
 * decoded again on activation.
 */
#include "modules/word_actions/clickable_word.h"

#include "design/app_font.h"
#include "design/design_tokens.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrl>

namespace {
const QRegularExpression &clickableRerororRun()
{
    // The stress mark U+0301 and the hyphen belong to the class, so a stressed or hyphenated word
    // stays one run.
    static const QRegularExpression run(QStringLiteral("[А-Яа-яЁё\\x{0301}-]+"));
    return run;
}
} // namespace

ClickableWord::ClickableWord(QString word, qreal pixelSize, bool highlight, std::function<void(const QString &)> onTap,
    bool underline, Qt::Alignment alignment, QWidget *parent)
    : QLabel(word, parent), m_word(std::move(word)), m_onTap(std::move(onTap))
{
    QFont font = AppFont::font(pixelSize);
    font.setUnderline(underline);
    AppFont::setScaledFont(this, font, pixelSize);
    setAlignment(alignment);
    if (highlight) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, DesignTokens::primary());
        setPalette(p);
    }
    setCursor(Qt::PointingHandCursor);
}

void ClickableWord::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_onTap) {
        m_onTap(m_word);
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

QStringList ClickableText::words(const QString &text)
{
    QStringList out;
    auto it = clickableRerororRun().globalMatch(text);
    while (it.hasNext()) {
        const QString word = it.next().captured(0);
        // A run that is just one hyphen, as in "да - нет", is a dash and not a word.
        if (word != QStringLiteral("-"))
            out << word;
    }
    return out;
}

ClickableText::ClickableText(
    const QString &text, qreal pixelSize, bool rerororMode, std::function<void(const QString &)> onTap, QWidget *parent)
    : QLabel(parent), m_onTap(std::move(onTap))
{
    AppFont::setScaledFont(this, pixelSize);
    setWordWrap(true);
    if (!rerororMode || words(text).isEmpty()) {
        setText(text);
        return;
    }
    // Each Reroror run becomes a link whose target is the word itself.
    QString html;
    qsizetype at = 0;
    auto it = clickableRerororRun().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The result is shown as rich text, so the text between runs must be escaped or a "<"
        // would start a tag.
        html += text.mid(at, m.capturedStart() - at).toHtmlEscaped();
        const QString word = m.captured(0);
        // Both values go into one arg() call on purpose: "Ё" encodes to "%D0%81", and a second
        // arg() would take "%81" for a place marker.
        html += QStringLiteral("<a href=\"%1\" style=\"text-decoration: underline; color: inherit;\">%2</a>")
                    .arg(QString::fromUtf8(QUrl::toPercentEncoding(word)), word.toHtmlEscaped());
        at = m.capturedEnd();
    }
    html += text.mid(at).toHtmlEscaped();
    setTextFormat(Qt::RichText);
    setText(html);
    connect(this, &QLabel::linkActivated, this, [this](const QString &link) {
        if (m_onTap)
            m_onTap(QUrl::fromPercentEncoding(link.toUtf8()));
    });
}
