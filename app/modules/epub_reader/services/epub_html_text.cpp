#include "modules/epub_reader/services/epub_html_text.h"

#include "modules/epub_reader/services/epub_html_body.h"

#include "framework/platform/formats_module.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString indent = QStringLiteral("\u3000\u3000");

bool isHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

/// Trimmed off a paragraph: Unicode white space, the ideographic space and the byte-order mark
/// (an indentation already in the book gives way to the reader's own).
bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x3000) || c == QChar(0xFEFF);
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

/// What HTML makes of the character references 128–159: the Windows-1252 characters.
char32_t windows1252(char32_t cp)
{
    static const char16_t table[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };
    return cp >= 0x80 && cp <= 0x9F ? table[cp - 0x80] : cp;
}

/// The five of XML and the space, known without the formats module's table.
char32_t commonEntity(QStringView name)
{
    static const std::pair<const char *, char32_t> common[]
        = { { "lt", u'<' }, { "gt", u'>' }, { "amp", u'&' }, { "quot", u'"' }, { "apos", u'\'' }, { "nbsp", 0xA0 } };
    for (const auto &[known, cp] : common)
        if (name == QLatin1String(known))
            return cp;
    return 0;
}

/// The character of the entity at `at` (an "&") and its length; false when none starts there.
/// Named ones are those of HTML 4 (the set the XHTML document types declare), by the formats
/// module's table (`formats`; null: the common ones only).
bool entityAt(QStringView s, qsizetype at, char32_t &cp, qsizetype &length, fw::FormatsModule *formats)
{
    const qsizetype n = s.size();
    qsizetype i = at + 1;
    if (i < n && s[i] == u'#') {
        ++i;
        const bool hex = i < n && (s[i] == u'x' || s[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digitsFrom = i;
        quint64 value = 0;
        while (i < n && i - digitsFrom < 10) {
            const QChar c = s[i];
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c.unicode() - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c.unicode() - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c.unicode() - u'A' + 10;
            if (d < 0)
                break;
            value = value * (hex ? 16 : 10) + quint64(d);
            ++i;
        }
        if (i == digitsFrom)
            return false;
        if (i < n && s[i] == u';')
            ++i;
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            cp = 0xFFFD;
        else
            cp = windows1252(char32_t(value));
        length = i - at;
        return true;
    }
    const qsizetype nameFrom = i;
    while (i < n && i - nameFrom <= 32 && isAsciiAlnum(s[i]))
        ++i;
    if (i == nameFrom || i >= n || s[i] != u';' || !isAsciiLetter(s[nameFrom]))
        return false;
    const QStringView name = s.mid(nameFrom, i - nameFrom);
    cp = commonEntity(name);
    if (cp == 0 && formats)
        cp = formats->htmlEntity(name.toLatin1().constData());
    if (cp == 0)
        return false;
    length = i + 1 - at;
    return true;
}

enum class Tag { other, lineBreak, blockEnd, preStart, preEnd };

/// Elements whose end closes a paragraph (a heading, a list item, a table row …).
bool endsBlock(QStringView name)
{
    static const char *const names[]
        = { "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "dt", "dd", "tr", "blockquote", "section", "article",
              "header", "footer", "aside", "nav", "figure", "figcaption", "table", "caption", "ul", "ol", "dl" };
    for (const char *known : names)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct ParsedTag {
    Tag kind = Tag::other;
    qsizetype end = -1; ///< just past its ">"
    qsizetype nameLength = 0; ///< of the name as written, prefix included
    QStringView attributes;
};

/// Elements that never show as text (epubVisibleMarkup's).
bool isHidden(QStringView name)
{
    static const char *const names[] = { "head", "title", "style", "script", "template", "noscript" };
    for (const char *hidden : names)
        if (name.compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

/// The tag at `at` ("<" followed by a letter or "/" and a letter); `end` -1 when it never closes.
ParsedTag tagAt(QStringView s, qsizetype at)
{
    ParsedTag t;
    const qsizetype close = s.indexOf(u'>', at);
    if (close < 0)
        return t;
    t.end = close + 1;
    const bool closing = s[at + 1] == u'/';
    qsizetype i = at + (closing ? 2 : 1);
    const qsizetype nameFrom = i;
    while (i < close && !isHtmlSpace(s[i]) && s[i] != u'/')
        ++i;
    QStringView name = s.mid(nameFrom, i - nameFrom);
    t.nameLength = name.size();
    if (const qsizetype colon = name.lastIndexOf(u':'); colon >= 0)
        name = name.mid(colon + 1);
    t.attributes = s.mid(i, close - i);
    const bool selfClosing = close > at && s[close - 1] == u'/';
    if (name.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0)
        t.kind = Tag::lineBreak;
    else if (name.compare(QLatin1String("pre"), Qt::CaseInsensitive) == 0)
        t.kind = closing || selfClosing ? Tag::preEnd : Tag::preStart;
    else if ((closing || selfClosing) && endsBlock(name))
        t.kind = Tag::blockEnd;
    return t;
}

/// The value of the attribute `id` among a start tag's attributes, or a null string.
QString idOf(QStringView attributes)
{
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        while (i < n && (isHtmlSpace(attributes[i]) || attributes[i] == u'/'))
            ++i;
        const qsizetype nameFrom = i;
        while (i < n && !isHtmlSpace(attributes[i]) && attributes[i] != u'=' && attributes[i] != u'/')
            ++i;
        const QStringView name = attributes.mid(nameFrom, i - nameFrom);
        while (i < n && isHtmlSpace(attributes[i]))
            ++i;
        QStringView value;
        if (i < n && attributes[i] == u'=') {
            ++i;
            while (i < n && isHtmlSpace(attributes[i]))
                ++i;
            if (i < n && (attributes[i] == u'"' || attributes[i] == u'\'')) {
                const QChar quote = attributes[i];
                const qsizetype valueEnd = attributes.indexOf(quote, i + 1);
                const qsizetype stop = valueEnd < 0 ? n : valueEnd;
                value = attributes.mid(i + 1, stop - i - 1);
                i = stop + 1;
            } else {
                const qsizetype valueFrom = i;
                while (i < n && !isHtmlSpace(attributes[i]))
                    ++i;
                value = attributes.mid(valueFrom, i - valueFrom);
            }
        }
        if (name == QLatin1String("id") || name == QLatin1String("xml:id"))
            return value.toString();
        if (name.isEmpty() && i < n)
            ++i;
    }
    return {};
}

/// Paragraphs as the walk finds them, written straight into the result (a paragraph's text is
/// copied once); a preformatted block is gathered first, its blank lines around it dropped.
class Writer {
public:
    explicit Writer(qsizetype capacity) { m_out.reserve(capacity); }

    /// A character of the source: white space folds (outside a <pre>).
    void source(QChar c)
    {
        if (m_preDepth > 0) {
            if (c == u'\n' && m_skipNewline) {
                m_skipNewline = false;
                return;
            }
            m_skipNewline = false;
            m_pre += c;
            return;
        }
        if (isHtmlSpace(c)) {
            m_space = true;
            return;
        }
        literal(c);
    }

    /// Characters of the source without white space or markup in them.
    void run(QStringView text)
    {
        if (m_preDepth > 0) {
            m_skipNewline = false;
            m_pre += text;
            return;
        }
        if (!m_open) {
            // Blanks other than HTML's white space (an ideographic space, a byte-order mark) never
            // start a paragraph.
            while (!text.isEmpty() && isBlank(text.front()))
                text = text.mid(1);
            if (text.isEmpty())
                return;
            open();
        } else if (m_space) {
            m_out += u' ';
        }
        m_space = false;
        m_out += text;
    }

    /// A character that shows as it is (an entity's): only white space folds.
    void decoded(char32_t cp)
    {
        if (cp == 0xA0) { // "&nbsp;" is a space that never folds
            literal(QChar(u' '));
            return;
        }
        if (cp < 0x10000) {
            const QChar c{ char16_t(cp) };
            if (m_preDepth > 0 || isHtmlSpace(c))
                source(c);
            else
                literal(c);
            return;
        }
        const char16_t pair[2] = { QChar::highSurrogate(cp), QChar::lowSurrogate(cp) };
        run(QStringView(pair, 2));
    }

    void lineBreak()
    {
        if (m_preDepth > 0) {
            m_skipNewline = false;
            m_pre += u'\n';
        } else {
            endParagraph();
        }
    }

    void preStart()
    {
        if (m_preDepth == 0)
            endParagraph();
        ++m_preDepth;
        m_skipNewline = true;
    }

    void preEnd()
    {
        if (m_preDepth == 0)
            return endParagraph();
        if (--m_preDepth == 0)
            endPre();
    }

    /// Where text written next will start in the result.
    int offsetHere() const
    {
        const qsizetype separator = m_out.isEmpty() ? 0 : 2;
        if (m_preDepth > 0)
            return int(m_out.size() + separator + m_pre.size());
        if (m_open)
            return int(m_out.size() + (m_space ? 1 : 0));
        return int(m_out.size() + separator + indent.size());
    }

    QString finish()
    {
        if (m_preDepth > 0)
            endPre();
        else
            endParagraph();
        return std::move(m_out);
    }

private:
    void literal(QChar c) { run(QStringView(&c, 1)); }

    void open()
    {
        m_before = m_out.size();
        if (!m_out.isEmpty())
            m_out += QStringLiteral("\n\n");
        m_out += indent;
        m_begin = m_out.size();
        m_open = true;
    }

    void endParagraph()
    {
        if (m_open) {
            qsizetype to = m_out.size();
            while (to > m_begin && isBlank(m_out.at(to - 1)))
                --to;
            m_out.truncate(to > m_begin ? to : m_before);
        }
        m_open = false;
        m_space = false;
    }

    void endPre()
    {
        QStringView block(m_pre);
        qsizetype firstLine = 0;
        for (qsizetype i = 0; i < block.size(); ++i) {
            if (block[i] == u'\n')
                firstLine = i + 1;
            else if (!isBlank(block[i]))
                break;
        }
        block = block.mid(firstLine);
        qsizetype to = block.size();
        while (to > 0 && isBlank(block[to - 1]))
            --to;
        block = block.left(to);
        if (!block.isEmpty()) {
            if (!m_out.isEmpty())
                m_out += QStringLiteral("\n\n");
            m_out += block;
        }
        m_pre.clear();
        m_open = false;
        m_space = false;
        m_skipNewline = false;
    }

    QString m_out;
    QString m_pre; ///< the preformatted block being read
    bool m_open = false; ///< a paragraph has text in `m_out`
    qsizetype m_before = 0; ///< where the open paragraph's separator starts
    qsizetype m_begin = 0; ///< where its text starts
    bool m_space = false;
    int m_preDepth = 0;
    bool m_skipNewline = false;
};

/// Text of `markup` with its tags removed and entities decoded, white space simplified.
QString flatText(QStringView markup)
{
    QString text;
    qsizetype i = 0;
    while (i < markup.size()) {
        const qsizetype open = markup.indexOf(u'<', i);
        const qsizetype stop = open < 0 ? markup.size() : open;
        text += EpubHtmlText::decodeEntities(markup.mid(i, stop - i));
        if (open < 0)
            break;
        const qsizetype close = markup.indexOf(u'>', open);
        if (close < 0)
            break;
        i = close + 1;
    }
    return text.simplified();
}

/// The inner markup of the first `name` element (any case) from `from`, or a null view.
QStringView firstElement(QStringView html, QLatin1String name, qsizetype from = 0, qsizetype before = -1)
{
    const QString open = QLatin1Char('<') + name;
    const QString close = QStringLiteral("</") + name;
    for (qsizetype at = html.indexOf(open, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(open, at + 1, Qt::CaseInsensitive)) {
        if (before >= 0 && at > before)
            return {};
        const qsizetype after = at + open.size();
        if (after >= html.size())
            return {};
        const QChar next = html[after];
        if (next != u'>' && !isHtmlSpace(next))
            continue;
        const qsizetype contentFrom = html.indexOf(u'>', after);
        if (contentFrom < 0)
            return {};
        const qsizetype end = html.indexOf(close, contentFrom, Qt::CaseInsensitive);
        if (end < 0)
            return {};
        return html.mid(contentFrom + 1, end - contentFrom - 1);
    }
    return {};
}

} // namespace

QString EpubHtmlText::decodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    fw::FormatsModule *formats = fw::FormatsModule::instance();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, amp - i);
        char32_t cp = 0;
        qsizetype length = 0;
        if (entityAt(text, amp, cp, length, formats)) {
            out += QString::fromUcs4(&cp, 1);
            i = amp + length;
        } else {
            out += u'&';
            i = amp + 1;
        }
    }
    return out;
}

QString EpubHtmlText::plainText(const QString &html, QHash<QString, int> *anchors)
{
    const QStringView s(html);
    const qsizetype n = s.size();
    Writer w(n);
    fw::FormatsModule *formats = fw::FormatsModule::instance();
    // The document head and elements that never show as text are passed over with what they
    // hold (as epubVisibleMarkup has it); a closing tag once found missing is missing for every
    // later start.
    QSet<QString> unclosed;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'&') {
            char32_t cp = 0;
            qsizetype length = 0;
            if (entityAt(s, i, cp, length, formats)) {
                w.decoded(cp);
                i += length;
                continue;
            }
            w.source(c);
            ++i;
            continue;
        }
        if (c == u'\r') { // CR LF and a lone CR are one line break
            if (i + 1 >= n || s[i + 1] != u'\n')
                w.source(QChar(u'\n'));
            ++i;
            continue;
        }
        if (c != u'<' && !isHtmlSpace(c)) {
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = s[j];
                if (d == u'<' || d == u'&' || d == u'\r' || isHtmlSpace(d))
                    break;
                ++j;
            }
            w.run(s.mid(i, j - i));
            i = j;
            continue;
        }
        if (c != u'<' || i + 1 >= n) {
            w.source(c);
            ++i;
            continue;
        }
        const QChar next = s[i + 1];
        if (s.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = s.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (s.mid(i, 9) == QLatin1String("<![CDATA[")) {
            const qsizetype end = s.indexOf(QLatin1String("]]>"), i + 9);
            const qsizetype stop = end < 0 ? n : end;
            for (qsizetype k = i + 9; k < stop; ++k)
                w.source(s[k]);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (next == u'!' || next == u'?') {
            const qsizetype end = s.indexOf(u'>', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool startsTag = isAsciiLetter(next) || (next == u'/' && i + 2 < n && isAsciiLetter(s[i + 2]));
        if (!startsTag) {
            w.source(c);
            ++i;
            continue;
        }
        const ParsedTag tag = tagAt(s, i);
        if (tag.end < 0) { // never closed: the rest is text, as written
            w.source(c);
            ++i;
            continue;
        }
        if (next != u'/' && isHidden(s.mid(i + 1, tag.nameLength))) {
            if (s[tag.end - 2] == u'/') { // "<script src=… />": no content
                i = tag.end;
                continue;
            }
            const QString name = s.mid(i + 1, tag.nameLength).toString().toLower();
            const qsizetype close
                = unclosed.contains(name) ? -1 : s.indexOf(QStringLiteral("</") + name, tag.end, Qt::CaseInsensitive);
            if (close >= 0) {
                const qsizetype closeEnd = s.indexOf(u'>', close);
                i = closeEnd < 0 ? n : closeEnd + 1;
                continue;
            }
            unclosed.insert(name);
        }
        switch (tag.kind) {
        case Tag::lineBreak:
            w.lineBreak();
            break;
        case Tag::blockEnd:
            w.lineBreak();
            break;
        case Tag::preStart:
            w.preStart();
            break;
        case Tag::preEnd:
            w.preEnd();
            break;
        case Tag::other:
            break;
        }
        if (anchors && next != u'/' && tag.kind != Tag::blockEnd) {
            const QString id = idOf(tag.attributes);
            if (!id.isEmpty() && !anchors->contains(id))
                anchors->insert(id, w.offsetHere());
        }
        i = tag.end;
    }
    QString text = w.finish();
    if (anchors)
        for (int &offset : *anchors)
            offset = qMin(offset, int(text.size()));
    return text;
}

QString EpubHtmlText::titleOf(const QString &html)
{
    static const QRegularExpression fileName(
        QStringLiteral("^[\\w.-]+\\.(x?html?|xml)$"), QRegularExpression::CaseInsensitiveOption);
    const QStringView view(html);
    const qsizetype body = view.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const QStringView title = firstElement(view, QLatin1String("title"), 0, body);
    if (!title.isNull()) {
        const QString text = flatText(title);
        if (!text.isEmpty() && !fileName.match(text).hasMatch())
            return text;
    }
    // The first heading of any level.
    const QString visible = epubVisibleMarkup(html);
    const QStringView v(visible);
    for (qsizetype at = v.indexOf(QLatin1String("<h"), 0, Qt::CaseInsensitive); at >= 0;
         at = v.indexOf(QLatin1String("<h"), at + 2, Qt::CaseInsensitive)) {
        if (at + 3 >= v.size())
            break;
        const QChar level = v[at + 2];
        if (level < u'1' || level > u'6' || (v[at + 3] != u'>' && !isHtmlSpace(v[at + 3])))
            continue;
        const QString name = QStringLiteral("h") + level;
        const QStringView inner = firstElement(v, QLatin1String(name.toLatin1()), at);
        if (inner.isNull())
            return {};
        const QString text = flatText(inner);
        if (!text.isEmpty())
            return text;
    }
    return {};
}
