#include "modules/epub_reader/services/epub_text_engine.h"

#include "design/app_font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

QString forLayout(QStringView text)
{
    // QTextLayout breaks lines at U+2028 only. The paragraph indent (U+3000, which the Latin and
    // Cyrillic face lacks) is laid out as an em space, as wide in every face and as breakable: a
    // page without Chinese then needs no CJK face, which costs each cutting thread some 3 MB.
    // Each replacement keeps every offset.
    QString s = text.toString();
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    s.replace(QChar(0x3000), QChar(0x2003));
    return s;
}

QTextOption wrapOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

/// Lays `text` out at `width` and hands each shown line's [start, end) to `visit` until it
/// returns false. The empty line after a final break shows nothing: it is not visited.
template <typename Visit> void forEachLine(QStringView text, const QFont &font, double width, Visit visit)
{
    QTextLayout layout(forLayout(text), font);
    layout.setTextOption(wrapOption());
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (line.textLength() == 0 && line.textStart() >= text.size())
            break;
        if (!visit(line.textStart(), line.textStart() + line.textLength()))
            break;
    }
    layout.endLayout();
}

} // namespace

QFont EpubBodyStyle::font(bool shaped) const
{
    QFont f;
    f.setFamilies(AppFont::families());
    f.setPixelSize(qMax(1, int(std::lround(fontSize * textScale))));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setKerning(true);
    if (!shaped)
        f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

double EpubBodyStyle::lineHeight() const
{
    return fontSize * textScale * lineHeightFactor;
}

EpubTextEngine::EpubTextEngine(EpubBodyStyle style)
    : m_style(style), m_font(style.font()), m_unshapedFont(style.font(false))
{
}

namespace {

/// Scripts whose letters stand alone, each as its font draws it: Latin, Greek, Cyrillic, the
/// punctuation and symbols, Chinese, Japanese kana and Korean syllables. Arabic joins its letters
/// and the scripts of India and South-East Asia reorder theirs: those need the shaper.
bool readsUnshaped(char16_t u)
{
    if (u < 0x0300)
        return u != 0x00AD; // the shaper hides a soft hyphen mid-line
    if (u >= 0x0370 && u <= 0x052F)
        return true;
    if (u >= 0x1E00 && u <= 0x1FFF)
        return true;
    if (u >= 0x2000 && u <= 0x2BFF)
        return !(u >= 0x200B && u <= 0x200F) && !(u >= 0x202A && u <= 0x202E) && !(u >= 0x2060 && u <= 0x206F);
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF)
        || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF);
}

} // namespace

bool EpubTextEngine::needsShaping(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x0300 && u != 0x00AD)
            continue;
        if (!readsUnshaped(u))
            return true;
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            return true;
    }
    return false;
}

int EpubTextEngine::lineCount(QStringView text, double width, int maxLines) const
{
    ++m_layoutCalls;
    m_shapedChars += text.size();
    if (text.isEmpty())
        return 0;
    int lines = 0;
    forEachLine(text, m_shaped ? m_font : m_unshapedFont, width, [&](qsizetype, qsizetype) {
        ++lines;
        return !(maxLines >= 0 && lines > maxLines);
    });
    return lines;
}

double EpubTextEngine::heightOf(QStringView text, double width) const
{
    return lineCount(text, width, -1) * m_style.lineHeight();
}

int EpubTextEngine::linesIn(double height) const
{
    if (!(height >= 0))
        return -1;
    // A little slack for the rounding of the pitch.
    return int(std::floor(height / m_style.lineHeight() + 1e-9));
}

bool EpubTextEngine::fits(QStringView text, double width, double height) const
{
    if (!(height >= 0) || !(width > 0))
        return text.isEmpty() && height >= 0;
    const int maxLines = linesIn(height);
    return lineCount(text, width, maxLines) <= maxLines;
}

qsizetype EpubTextEngine::endOfLines(QStringView text, double width, int lines) const
{
    ++m_layoutCalls;
    m_shapedChars += text.size();
    if (text.isEmpty() || lines < 0)
        return -1;
    qsizetype end = 0;
    int count = 0;
    bool more = false;
    forEachLine(text, m_shaped ? m_font : m_unshapedFont, width, [&](qsizetype, qsizetype lineEnd) {
        if (count == lines) {
            more = true;
            return false;
        }
        end = lineEnd;
        ++count;
        return true;
    });
    return more ? end : -1;
}

QList<qsizetype> EpubTextEngine::lineEnds(QStringView text, double width) const
{
    ++m_layoutCalls;
    m_shapedChars += text.size();
    QList<qsizetype> ends;
    if (text.isEmpty())
        return ends;
    forEachLine(text, m_shaped ? m_font : m_unshapedFont, width, [&](qsizetype, qsizetype lineEnd) {
        ends.append(lineEnd);
        return true;
    });
    return ends;
}

std::unique_ptr<QTextLayout> EpubTextEngine::layOut(
    const QString &text, double width, const QList<QTextLayout::FormatRange> &formats, bool shaped) const
{
    auto layout = std::make_unique<QTextLayout>(forLayout(text), shaped ? m_font : m_unshapedFont);
    layout->setTextOption(wrapOption());
    // A layout that is drawn keeps its shaped glyphs: without them each paint shapes the page again.
    layout->setCacheEnabled(true);
    if (!formats.isEmpty())
        layout->setFormats(QList<QTextLayout::FormatRange>(formats));
    layout->beginLayout();
    const double pitch = m_style.lineHeight();
    const QFontMetricsF metrics(m_font);
    // Each line sits in its fixed pitch, the glyphs centred in it.
    const double lead = (pitch - metrics.height()) / 2;
    int index = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, index * pitch + lead));
        ++index;
    }
    layout->endLayout();
    return layout;
}

void EpubTextEngine::draw(
    QPainter &painter, const QPointF &topLeft, double width, const QString &text, const QColor &colour) const
{
    if (text.isEmpty())
        return;
    const std::unique_ptr<QTextLayout> layout = layOut(text, width);
    painter.save();
    painter.setPen(colour);
    layout->draw(&painter, topLeft);
    painter.restore();
}

double EpubTextEngine::singleLineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}
