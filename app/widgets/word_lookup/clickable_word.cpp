/*
 * Splits text into tappable words and plain pieces, and shows single words, whole texts and
 * pronunciations as labels. For a text, _extractWords() finds the runs of letters,
 * _buildTextSpans() puts the text between them back, and build() renders the spans as links that
 * carry their index. A click brings that index to tapSpan(), which calls the caller's function
 * with the word. ClickableWord does the same for one word without links, and both share the font
 * and colour helpers.
 */
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/outside_text.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "utils/log_utils.h"
#include "utils/reroror_to_ipa_converter.h"
#include "widgets/word_lookup/word_actions_palette.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
bool clickableIsCyrillicLetter(QChar c)
{
    const char16_t u = c.unicode();
    // The two single code points lie outside the two ranges; without their own tests, a word
    // containing one would be split there.
    return (u >= 0x0430 && u <= 0x044F) || (u >= 0x0410 && u <= 0x042F) || u == 0x0451 || u == 0x0401;
}

bool clickableIsIdeograph(QChar c)
{
    const char16_t u = c.unicode();
    // Tests one UTF-16 unit, so characters stored as surrogate pairs, and ideographs of other
    // blocks, count as plain text.
    return u >= 0x4E00 && u <= 0x9FFF;
}

QFont clickableFont(const WordTextStyle &style)
{
    QFont font = AppFont::font(style.pixelSize, style.weight);
    // An empty family or zero spacing leaves what AppFont chose in place.
    if (!style.family.isEmpty())
        font.setFamilies({ style.family });
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

QString clickableHtmlPiece(const QString &text)
{
    // Escaping has to come first, or the inserted line breaks would be escaped and shown as text.
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}
} // namespace

QColor ClickableWord::textColour(const WordTextStyle &style, bool highlight, bool dark)
{
    // The highlight wins over the style's own colour, and the theme's colour is used only when
    // neither is given.
    if (highlight)
        return DesignTokens::primary();
    return style.color.value_or(WordActionsPalette::plainWord(dark));
}

QColor ClickableWord::underlineColour(const WordTextStyle &style, bool highlight)
{
    if (highlight)
        return DesignTokens::primary();
    return style.color.value_or(WordActionsPalette::underlineFallback());
}

ClickableWord::ClickableWord(QString word, qreal pixelSize, bool highlight, std::function<void(const QString &)> onTap,
    bool underline, Qt::Alignment alignment, QWidget *parent)
    : QLabel(parent), m_word(std::move(word)), m_onTap(std::move(onTap))
{
    WordTextStyle style;
    style.pixelSize = pixelSize;
    build(style, highlight, underline, alignment);
}

ClickableWord::ClickableWord(QString word, WordTextStyle style, bool highlight,
    std::function<void(const QString &)> onTap, bool underline, QWidget *parent)
    : QLabel(parent), m_word(std::move(word)), m_onTap(std::move(onTap))
{
    build(style, highlight, underline, Qt::AlignCenter);
}

void ClickableWord::build(const WordTextStyle &style, bool highlight, bool underline, Qt::Alignment alignment)
{
    setText(m_word);
    setTextFormat(Qt::PlainText);
    QFont font = clickableFont(style);
    font.setUnderline(underline);
    AppFont::setScaledFont(this, font, style.pixelSize);
    setAlignment(alignment);
    setContentsMargins(4, 2, 4, 2);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, textColour(style, highlight, DesignTokens::isDark()));
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
}

void ClickableWord::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the label cancels the tap, and other buttons take the default path.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        LogUtils::printLog(QStringLiteral("ClickableWord"), QStringLiteral("点击单词: ") + m_word);
        if (m_onTap)
            m_onTap(m_word);
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// Collects maximal runs of matching characters in text order, repeats included: in the Cyrillic
// mode "да, нет да" gives "да", "нет", "да". A hyphen, space or digit ends a run. In the other
// mode a whole unbroken run of ideographs is one word.
QStringList ClickableText::_extractWords(const QString &text, bool isReroror)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const auto inRun = [&](qsizetype at) {
            return isReroror ? clickableIsCyrillicLetter(text[at]) : clickableIsIdeograph(text[at]);
        };
        if (!inRun(i)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        // The character at i has just matched, so this moves on by at least one and the outer loop
        // cannot stall.
        while (i < n && inRun(i))
            ++i;
        out.append(text.mid(start, i - start));
    }
    return out;
}

// Expects the words in text order. Joined together, the spans give the whole text again, which
// lets build() render from them alone.
QList<ClickableTextSpan> ClickableText::_buildTextSpans(const QStringList &words, const QString &text)
{
    QList<ClickableTextSpan> out;
    qsizetype cursor = 0;
    for (const QString &word : words) {
        // Searching from the cursor ties a repeated word to its own place: for "да, да" the second
        // search starts after the first word and yields "да", ", ", "да". Starting from 0 would
        // find the first one again.
        const qsizetype at = text.indexOf(word, cursor);
        if (at < 0)
            continue;
        if (at > cursor)
            out.append({ text.mid(cursor, at - cursor), false });
        out.append({ word, true });
        cursor = at + word.size();
    }
    if (cursor < text.size())
        out.append({ text.mid(cursor), false });
    return out;
}

QList<ClickableTextSpan> ClickableText::spans(const QString &text, bool isReroror)
{
    const QStringList words = _extractWords(text, isReroror);
    // Text without words becomes one plain span, and empty text gives no spans at all.
    if (words.isEmpty())
        return text.isEmpty() ? QList<ClickableTextSpan>() : QList<ClickableTextSpan>{ { text, false } };
    return _buildTextSpans(words, text);
}

QStringList ClickableText::words(const QString &text)
{
    // Always looks for Cyrillic runs; ideographs are not returned here.
    return _extractWords(text, true);
}

ClickableText::ClickableText(
    const QString &text, qreal pixelSize, bool rerororMode, std::function<void(const QString &)> onTap, QWidget *parent)
    : WrapLabel(parent), m_onTap(std::move(onTap))
{
    WordTextStyle style;
    style.pixelSize = pixelSize;
    build(text, style, rerororMode, std::nullopt);
}

ClickableText::ClickableText(const QString &text, WordTextStyle style, bool isReroror,
    std::function<void(const QString &)> onWordTap, std::optional<Qt::Alignment> textAlign, QWidget *parent)
    : WrapLabel(parent), m_onTap(std::move(onWordTap))
{
    build(text, style, isReroror, textAlign);
}

void ClickableText::build(
    const QString &text, const WordTextStyle &style, bool isReroror, std::optional<Qt::Alignment> align)
{
    AppFont::setScaledFont(this, clickableFont(style), style.pixelSize);
    setWordWrap(true);
    // Colours the plain pieces through the palette; the links get their colour in the markup
    // below.
    if (style.color) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, *style.color);
        setPalette(p);
    }
    // Filled before the links are made, because their indices point into this list.
    m_spans = spans(text, isReroror);
    const bool anyTappable = std::any_of(m_spans.cbegin(), m_spans.cend(), [](const auto &s) { return s.tappable; });
    if (!anyTappable) {
        // A text without a word takes the default alignment, whatever was asked.
        setTextFormat(Qt::PlainText);
        setText(text);
        return;
    }
    setAlignment(align.value_or(Qt::AlignLeft) | Qt::AlignVCenter);
    // In the Cyrillic mode words take the primary colour even if the style names one; otherwise
    // they follow the style, then the theme.
    const QColor word
        = isReroror ? DesignTokens::primary() : ClickableWord::textColour(style, false, DesignTokens::isDark());
    // Each word is a link to its span index, so a tap names exactly the piece it hit.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    // The index counts plain spans too, so the two words of "да, да" are links 0 and 2.
    for (qsizetype i = 0; i < m_spans.size(); ++i) {
        const ClickableTextSpan &span = m_spans[i];
        if (!span.tappable) {
            html += clickableHtmlPiece(span.text);
            continue;
        }
        // The three values go into a single arg() call, so a "%1" within the text itself is not
        // taken for a placeholder.
        html += QStringLiteral("<a href=\"%1\" style=\"text-decoration: underline; color: %2;\">%3</a>")
                    .arg(QString::number(i), word.name(QColor::HexArgb), clickableHtmlPiece(span.text));
    }
    html += QStringLiteral("</span>");
    OutsideText::useAppMarkup(this);
    // Links answer to the mouse only, and the text cannot be selected.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setText(html);
    connect(this, &QLabel::linkActivated, this, [this](const QString &link) {
        bool ok = false;
        const int index = link.toInt(&ok);
        if (ok)
            tapSpan(index);
    });
}

void ClickableText::tapSpan(int index)
{
    // The method checks the index itself, so a number outside the list or one of a plain span is
    // ignored.
    if (index < 0 || index >= m_spans.size() || !m_spans[index].tappable)
        return;
    // A copy, so the callback's argument stays valid even if the callback causes the spans to go
    // away.
    const QString word = m_spans[index].text;
    LogUtils::printLog(QStringLiteral("ClickableText"), QStringLiteral("点击单词: ") + word);
    if (m_onTap)
        m_onTap(word);
}

// Builds up to two centred lines, the given pronunciation and an IPA line made from the word. If
// neither applies, the widget stays empty.
PronunciationDisplayWidget::PronunciationDisplayWidget(std::optional<QString> pronunciation, QString word,
    QString language, bool showIpa, std::optional<WordTextStyle> style, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool dark = DesignTokens::isDark();
    const auto addLine = [&](const QString &text, const WordTextStyle &lineStyle) {
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        AppFont::setScaledFont(label, clickableFont(lineStyle), lineStyle.pixelSize);
        // Without a colour in the style, the label keeps its palette.
        if (lineStyle.color) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, *lineStyle.color);
            label->setPalette(p);
        }
        column->addWidget(label);
        m_lines.append(label);
    };
    const auto fallback = [&](qreal size, qreal opacity) {
        WordTextStyle s;
        s.family = QStringLiteral("monospace");
        s.pixelSize = size;
        s.weight = QFont::Medium;
        s.letterSpacing = 0.3;
        s.color = WordActionsPalette::pronunciation(dark, opacity);
        return s;
    };
    const bool showPronunciation = pronunciation && !pronunciation->isEmpty();
    // A style from the caller replaces the fallback as a whole; its unset fields are not filled
    // from it.
    if (showPronunciation)
        addLine(*pronunciation, style.value_or(fallback(12, 0.8)));
    // The language must be exactly "ru". The IPA line does not depend on a pronunciation being
    // given; only the gap above it does.
    if (language == QStringLiteral("ru") && showIpa) {
        if (showPronunciation) {
            column->addSpacing(8);
            m_gap = true;
        }
        WordTextStyle ipaStyle = fallback(11, 0.7);
        if (style) {
            ipaStyle = *style;
            // One pixel smaller than the line above: 16 gives 15, and a style without a size gives
            // 11 - 1 = 10. With no style at all the fallback size of 11 stays.
            ipaStyle.pixelSize = (style->pixelSize > 0 ? style->pixelSize : 11) - 1;
            // Fades relative to the style's own alpha: 0.5 becomes 0.4.
            if (ipaStyle.color)
                ipaStyle.color->setAlphaF(ipaStyle.color->alphaF() * 0.8f);
        }
        addLine(RerororToIpaConverter::convertToIpa(word), ipaStyle);
    }
}

// Returns the texts from top to bottom, in the order in which addLine() added them.
QStringList PronunciationDisplayWidget::lines() const
{
    QStringList out;
    for (const QLabel *label : m_lines)
        out << label->text();
    return out;
}
