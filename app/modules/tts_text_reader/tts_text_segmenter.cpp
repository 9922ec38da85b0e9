/*
 * Turns a text into short utterances for speech, each tagged with the language that reads it.
 * Whitespace is normalised first, the result is cut into runs of one language, and every run is
 * then cut at sentence punctuation and line feeds and, where still too long, by length. The steps
 * are static and keep no state, and the order of the text is kept throughout.
 */
#include "modules/tts_text_reader/tts_text_segmenter.h"

namespace {

// The mark counts wherever it stands, so "3.14" is cut into "3." and "14".
bool ttsSegmenterIsBreak(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u'!':
    case u'?':
    case u'。':
    case u'！':
    case u'？':
    case u'；':
    case u';':
    case u':':
        return true;
    default:
        return false;
    }
}

// Closes the part collected so far. A blank one is dropped, but the buffer is emptied either way,
// so the next part starts clean.
void ttsSegmenterAddPart(QList<QString> &parts, QString &buffer)
{
    if (!buffer.trimmed().isEmpty())
        parts.append(buffer);
    buffer.clear();
}

} // namespace

QString TtsTextSegmenter::languageOf(QChar unit)
{
    const char16_t u = unit.unicode();
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF))
        return QStringLiteral("zh");
    if (u >= 0x0400 && u <= 0x052F)
        return QStringLiteral("ru");
    return {};
}

QString TtsTextSegmenter::normalizeWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inBlankRun = false;
    for (QChar c : text) {
        if (c == u'\r')
            c = u'\n';
        // A run of tabs and no-break spaces is one space; ordinary spaces stay as they are.
        if (c == u'\t' || c == QChar(0x00A0)) {
            if (!inBlankRun)
                out.append(u' ');
            inBlankRun = true;
            continue;
        }
        inBlankRun = false;
        // CRLF has become two line feeds by now, so this folds it into one as well.
        if (c == u'\n' && !out.isEmpty() && out.back() == u'\n')
            continue;
        out.append(c);
    }
    return out.trimmed();
}

QList<TtsPiece> TtsTextSegmenter::splitToLanguageRuns(const QString &text, const std::optional<QString> &preferredLang)
{
    QList<TtsPiece> pieces;
    QString buffer;
    QString current;
    for (const QChar c : text) {
        const QString lang = languageOf(c);
        if (!lang.isEmpty()) {
            // Neutral characters ahead of the first Chinese or Cyrillic one wait in the buffer and
            // join its run: "1. Привет" is a single "ru" piece.
            if (current.isEmpty()) {
                current = lang;
            } else if (lang != current) {
                if (!buffer.isEmpty())
                    pieces.append({ buffer, current });
                buffer.clear();
                current = lang;
            }
        }
        buffer.append(c);
    }
    if (!buffer.isEmpty()) {
        const QString lang = !current.isEmpty() ? current : preferredLang.value_or(QStringLiteral("ru"));
        pieces.append({ buffer, lang });
    }
    return pieces;
}

QList<TtsSegment> TtsTextSegmenter::chunkByLengthAndPunct(const QString &text, const QString &lang)
{
    QList<QString> parts;
    QString buffer;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            ttsSegmenterAddPart(parts, buffer);
            continue;
        }
        buffer.append(c);
        if (ttsSegmenterIsBreak(c)) {
            ttsSegmenterAddPart(parts, buffer);
            // The blanks after a mark belong to neither part; left in, they would use up units of
            // the next part's limit.
            while (i + 1 < text.size() && text.at(i + 1).isSpace())
                ++i;
        }
    }
    ttsSegmenterAddPart(parts, buffer);

    QList<TtsSegment> segments;
    for (const QString &part : parts) {
        if (part.size() <= maxSegmentUnits) {
            segments.append({ part.trimmed(), lang });
            continue;
        }
        qsizetype start = 0;
        while (start < part.size()) {
            // A part of 600 units gives windows of 280, 280 and 40. When a pair straddles the edge
            // the window shrinks to 279, and since start moves by the shortened length, the next
            // window begins with the whole pair.
            qsizetype length = qMin(maxSegmentUnits, part.size() - start);
            const qsizetype end = start + length;
            // Half a character is not speakable text: the pair goes to the next window whole.
            if (end < part.size() && part.at(end - 1).isHighSurrogate() && part.at(end).isLowSurrogate())
                --length;
            const QString window = part.mid(start, length).trimmed();
            // A window cut from a long stretch of spaces can be blank after trimming.
            if (!window.isEmpty())
                segments.append({ window, lang });
            start += length;
        }
    }
    return segments;
}

QList<TtsSegment> TtsTextSegmenter::buildSegments(const QString &text, const std::optional<QString> &preferredLang)
{
    const QString normalized = normalizeWhitespace(text);
    if (normalized.isEmpty())
        return {};
    QList<TtsSegment> segments;
    for (const TtsPiece &piece : splitToLanguageRuns(normalized, preferredLang))
        segments.append(chunkByLengthAndPunct(piece.text, piece.lang));
    return segments;
}
