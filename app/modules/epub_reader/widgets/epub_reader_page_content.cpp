/*
 * Draws one page of chapter text and turns pointer input on it into selections, word lookups and
 * opened notes. Offsets inside the class are local to the page; adding `m_startOffset` gives the
 * positions that notes and the controller use. Notes and the passage read aloud become spans, and
 * spans become the formats of one cached text layout that painting, hit testing and menu placement
 * share, so whatever changes the formats or the width must drop it. The screen calls
 * `pointerDown`, `pointerMove` and `pointerUp` in that order; a drag that selects text ends in a
 * menu.
 */
#include "modules/epub_reader/widgets/epub_reader_page_content.h"

#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/widgets/epub_reader_note_detail_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

QColor noteColour(const EpubNoteModel &note)
{
    return QColor::fromRgba(QRgb(quint32(note.colorValue.value_or(EpubReaderPalette::noteDefault))));
}

} // namespace

EpubReaderPageContent::EpubReaderPageContent(QString text, int startOffset, int chapterIndex, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_startOffset(startOffset), m_chapter(chapterIndex)
{
    setObjectName(QStringLiteral("EpubReaderPageContent"));
    // The screen routes the pointer here, so its tap zones see every press first.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a controller nothing is bound, the page paints nothing and taps are not taken.
    m_controller = fw::Container::instance().tryFind<EpubReaderViewController>();
    if (!m_controller)
        return;
    // A slider being dragged restyles the page before it is laid out again.
    fw::bindView(this,
        { m_controller->fontSize.notifier(), m_controller->lineHeight.notifier(), m_controller->textColor.notifier(),
            m_controller->chapterNotes.notifier(), m_controller->isSpeaking.notifier(),
            m_controller->ttsHighlightStart.notifier(), m_controller->ttsHighlightEnd.notifier() },
        [this] { invalidate(); });
    // The reader cleared the selection (an action ran, another page selected): drop ours.
    fw::bindView(this, { m_controller->hasSelection.notifier() }, [this] {
        // Acts only when the controller has no selection and the page still has one. The clearing
        // does not report back to the controller, so the two cannot set each other off.
        if (m_controller && !m_controller->hasSelection() && hasSelection())
            clearOwnSelection();
    });
}

// The flag is an input to the layout, so a change drops the cached one. Setting the same value
// again returns early and keeps it.
void EpubReaderPageContent::setShaped(bool shaped)
{
    if (shaped == m_shaped)
        return;
    m_shaped = shaped;
    m_layout.reset();
    update();
}

// The menu is a child of the window, not of the page, so it would stay on screen if the page did
// not remove it.
EpubReaderPageContent::~EpubReaderPageContent()
{
    if (m_menu)
        m_menu->deleteLater();
}

// Cuts the page into spans that run in order from 0 to its length, given notes of length zero or
// more. Where ranges overlap, the one that starts first keeps the shared part. With `startOffset`
// 100, 20 characters, a note at 105 of length 10 and reading from 110 to 118, the result is plain
// 0-5, note 5-15, tts 15-18, plain 18-20.
QList<EpubTextSpan> EpubReaderPageContent::_buildFormattedTextWithHighlights(
    const QString &text, int startOffset, const QList<EpubNoteModel> &notes, bool isSpeaking, int ttsStart, int ttsEnd)
{
    const int length = int(text.size());
    const EpubTextSpan whole{ 0, length, EpubTextSpan::Kind::plain, {} };
    if (text.trimmed().isEmpty())
        return { whole };
    struct Range {
        int start;
        int end;
        EpubTextSpan::Kind kind;
        QColor colour;
    };
    QList<Range> ranges;
    for (const EpubNoteModel &note : notes) {
        // Moves the note into page offsets. One that began on the page before is cut at the edge:
        // start 95, length 10 and offset 100 give -5 to 5, kept as 0 to 5.
        const qint64 localStart = note.startPosition - startOffset;
        const qint64 localEnd = localStart + note.length;
        if (localEnd <= 0 || localStart >= length)
            continue;
        ranges.append({ int(std::max<qint64>(localStart, 0)), int(std::min<qint64>(localEnd, length)),
            EpubTextSpan::Kind::note, noteColour(note) });
    }
    if (isSpeaking && ttsStart < startOffset + length && ttsEnd > startOffset) {
        const int a = std::clamp(ttsStart - startOffset, 0, length);
        const int b = std::clamp(ttsEnd - startOffset, 0, length);
        // An empty or reversed range marks nothing.
        if (a < b)
            ranges.append({ a, b, EpubTextSpan::Kind::tts, QColor::fromRgba(EpubReaderPalette::readAloud) });
    }
    if (ranges.isEmpty())
        return { whole };
    // Stable, so at an equal start a note stays ahead of the passage read aloud, and of two notes
    // the earlier in the list wins.
    std::stable_sort(ranges.begin(), ranges.end(), [](const Range &x, const Range &y) { return x.start < y.start; });
    QList<EpubTextSpan> out;
    int cursor = 0;
    for (const Range &r : ranges) {
        // `cursor` is the end of what has been covered so far. A range that starts before it loses
        // its front, and one that ends before it is dropped.
        const int start = std::max(r.start, cursor);
        if (r.end <= cursor)
            continue;
        if (cursor < start)
            out.append({ cursor, start, EpubTextSpan::Kind::plain, {} });
        out.append({ start, r.end, r.kind, r.colour });
        cursor = r.end;
    }
    if (cursor < length)
        out.append({ cursor, length, EpubTextSpan::Kind::plain, {} });
    return out;
}

// The controller's notes that belong to this page's chapter. A negative chapter index switches the
// filter off and takes them all.
QList<EpubNoteModel> EpubReaderPageContent::ownNotes() const
{
    if (!m_controller)
        return {};
    QList<EpubNoteModel> notes;
    for (const EpubNoteModel &n : m_controller->chapterNotes())
        if (m_chapter < 0 || n.chapterIndex == m_chapter)
            notes.append(n);
    return notes;
}

QList<EpubTextSpan> EpubReaderPageContent::spans() const
{
    if (!m_controller)
        return { { 0, int(m_text.size()), EpubTextSpan::Kind::plain, {} } };
    // Equal ends mean there is no passage to mark, even while speech is on.
    const bool speaking = m_controller->isSpeaking() && m_controller->ttsChapterStart != m_controller->ttsChapterEnd;
    return _buildFormattedTextWithHighlights(
        m_text, m_startOffset, ownNotes(), speaking, m_controller->ttsChapterStart, m_controller->ttsChapterEnd);
}

// Joins the pieces of text that the spans cover. Spans without gaps give back the text itself,
// which is why the callers can cut the result with page offsets.
QString EpubReaderPageContent::_extractTextFromSpans(const QString &text, const QList<EpubTextSpan> &spans)
{
    QString out;
    for (const EpubTextSpan &s : spans)
        out += text.mid(s.start, s.end - s.start);
    return out;
}

// Turns a displayed fragment into running text: paragraph indents of two ideographic spaces go,
// and runs of line breaks, spaces and tabs shrink to one space.
QString EpubReaderPageContent::_mapFormattedToOriginalText(const QString &fragment)
{
    static const QRegularExpression breaks(QStringLiteral("\n+"));
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    QString s = fragment;
    s.remove(QStringLiteral("\u3000\u3000"));
    // Breaks become spaces before blanks are merged, so that "a", space, break, space, "b" ends up
    // as "a b" with a single space.
    s.replace(breaks, QStringLiteral(" "));
    s.replace(blanks, QStringLiteral(" "));
    s = s.trimmed();
    return s.isEmpty() ? fragment.trimmed() : s;
}

bool EpubReaderPageContent::_isRerororChar(QChar c)
{
    const char16_t u = c.unicode();
    // The range covers А to я. Ё and ё lie outside it in Unicode and need their own tests, or a
    // word such as "ещё" would be cut short.
    return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

// One Cyrillic letter is enough, so mixed text such as "глава 3" passes.
bool EpubReaderPageContent::_isRerororText(const QString &text)
{
    return !text.trimmed().isEmpty() && std::any_of(text.begin(), text.end(), _isRerororChar);
}

// Gives the trimmed text if it is one word made wholly of Cyrillic letters. " дом " gives "дом";
// "дом 2", "кто-то" and "house" give nothing.
std::optional<QString> EpubReaderPageContent::_extractSingleRerororWord(const QString &text)
{
    static const QRegularExpression separators(
        QStringLiteral("[\\s\\n\\r\\t，。！？、；：,.\\-—–]"), QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(separators))
        return std::nullopt;
    if (!std::all_of(trimmed.begin(), trimmed.end(), _isRerororChar))
        return std::nullopt;
    return trimmed;
}

// Dropping the layout is cheap, since it is rebuilt only at the next use. Several changes in a row
// therefore cost one new layout.
void EpubReaderPageContent::invalidate()
{
    m_layout.reset();
    update();
}

// Returns the cached layout, building it on first use after a reset. The reference is good only
// until `m_layout` is next reset, so callers must not keep it.
QTextLayout &EpubReaderPageContent::layout()
{
    if (m_layout)
        return *m_layout;
    QList<QTextLayout::FormatRange> formats;
    if (m_controller) {
        for (const EpubTextSpan &s : spans()) {
            if (s.kind == EpubTextSpan::Kind::plain)
                continue;
            QTextLayout::FormatRange range;
            range.start = s.start;
            range.length = s.end - s.start;
            // Notes and speech share the faint background; a note adds an underline in a stronger
            // tint, while speech gets a heavier weight.
            range.format.setBackground(withAlpha(s.colour, 0.3));
            if (s.kind == EpubTextSpan::Kind::note) {
                range.format.setFontUnderline(true);
                range.format.setUnderlineColor(withAlpha(s.colour, 0.6));
            } else {
                range.format.setFontWeight(QFont::Medium);
            }
            formats.append(range);
        }
        m_layout = m_controller->paginator().engine().layOut(m_text, width(), formats, m_shaped);
    } else {
        // This layout is never given any lines, so the line count is 0 and the position methods
        // take their early return.
        m_layout = std::make_unique<QTextLayout>(m_text);
    }
    return *m_layout;
}

void EpubReaderPageContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The lines were broken for the old width.
    m_layout.reset();
}

void EpubReaderPageContent::paintEvent(QPaintEvent *)
{
    if (!m_controller || m_text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QList<QTextLayout::FormatRange> selections;
    // The selection is handed over at drawing time rather than put into the layout's formats, so
    // dragging costs a repaint but no new layout. A backward drag has the cursor before the
    // anchor, hence the minimum and the absolute value.
    if (hasSelection()) {
        QTextLayout::FormatRange range;
        range.start = std::min(m_anchor, m_cursor);
        range.length = std::abs(m_cursor - m_anchor);
        range.format.setBackground(QColor::fromRgba(EpubReaderPalette::selection));
        selections.append(range);
    }
    p.setPen(m_controller->textColor());
    layout().draw(&p, QPointF(0, 0), selections);
}

// Gives a caret position between characters, from 0 up to and including the text length, or -1
// when the layout has no lines.
int EpubReaderPageContent::_getTextOffsetAtPosition(QPointF pos)
{
    QTextLayout &l = layout();
    if (l.lineCount() == 0)
        return -1;
    // The line under the point (the nearest one above or below the text).
    int lineIndex = 0;
    for (int i = 0; i < l.lineCount(); ++i) {
        if (pos.y() >= l.lineAt(i).y())
            lineIndex = i;
    }
    const QTextLine line = l.lineAt(lineIndex);
    const int offset = line.xToCursor(pos.x(), QTextLine::CursorBetweenCharacters);
    return offset >= 0 && offset <= m_text.size() ? offset : -1;
}

// Finds the first note in list order whose part on this page holds the offset.
std::optional<EpubNoteModel> EpubReaderPageContent::_findNoteAtTapOffset(int offset) const
{
    const int length = int(m_text.size());
    for (const EpubNoteModel &note : ownNotes()) {
        const qint64 start = std::clamp<qint64>(note.startPosition - m_startOffset, 0, length);
        const qint64 end = std::clamp<qint64>(note.startPosition - m_startOffset + note.length, 0, length);
        // Both ends of a note outside the page clamp to the same value, so `start < end` drops it.
        // The end itself counts as a hit, because a tap on the right half of the last letter gives
        // the caret position after it.
        if (start < end && start <= offset && offset <= end)
            return note;
    }
    return std::nullopt;
}

// Widens from the character at the offset to the Cyrillic letters on both sides. In "мой дом"
// offset 5 gives 4 to 7, "дом"; an offset on a space or at the end of the text gives an empty
// string.
QString EpubReaderPageContent::_findWordAtTapOffset(int offset) const
{
    if (offset < 0 || offset >= m_text.size() || !_isRerororChar(m_text.at(offset)))
        return {};
    int start = offset;
    int end = offset + 1;
    while (start > 0 && _isRerororChar(m_text.at(start - 1)))
        --start;
    while (end < m_text.size() && _isRerororChar(m_text.at(end)))
        ++end;
    return m_text.mid(start, end - start);
}

// The box of the range on its first line only, which is what the menu is placed by.
QRectF EpubReaderPageContent::rangeRect(int start, int end)
{
    QTextLayout &l = layout();
    if (l.lineCount() == 0)
        return {};
    const QTextLine first = l.lineForTextPosition(std::clamp(start, 0, int(m_text.size())));
    if (!first.isValid())
        return QRectF(0, 0, width(), 0);
    const double x0 = first.cursorToX(start);
    const int lineEnd = first.textStart() + first.textLength();
    // A range that goes on to the next line ends here at the right edge of this line's text.
    const double x1 = end <= lineEnd ? first.cursorToX(end) : first.naturalTextWidth();
    return QRectF(QPointF(std::min(x0, x1), first.y()), QPointF(std::max(x0, x1), first.y() + first.height()));
}

// Forgets the page's selection and its menu without telling the controller, because this runs in
// answer to the controller's own change. -1 in both fields means no selection.
void EpubReaderPageContent::clearOwnSelection()
{
    m_anchor = -1;
    m_cursor = -1;
    if (m_menu)
        m_menu->deleteLater();
    update();
}

// Takes page offsets and reports the selection to the controller; opening the menu is left to the
// caller.
void EpubReaderPageContent::select(int start, int end)
{
    m_anchor = start;
    m_cursor = end;
    update();
    onSelectionChanged();
}

// Passes the page's selection on to the controller, or clears the controller's when anchor and
// cursor do not span anything.
void EpubReaderPageContent::onSelectionChanged()
{
    if (!m_controller)
        return;
    if (m_anchor >= 0 && m_cursor >= 0 && m_anchor != m_cursor) {
        const int length = int(m_text.size());
        const int a = std::clamp(std::min(m_anchor, m_cursor), 0, length);
        const int b = std::clamp(std::max(m_anchor, m_cursor), 0, length);
        const QString displayed = _extractTextFromSpans(m_text, spans());
        const QString cleaned = _mapFormattedToOriginalText(displayed.mid(a, b - a));
        // The positions are those of the chapter, lower one first: anchor 15 and cursor 10 on a
        // page starting at 1200 give 1210 and 1215. They count raw characters, so they can span
        // more than the cleaned text's length.
        m_controller->handleTextSelection(
            cleaned, std::min(m_anchor, m_cursor) + m_startOffset, std::max(m_anchor, m_cursor) + m_startOffset);
        return;
    }
    // Reading aloud keeps the passage it reads as the selection.
    if (!m_controller->isSpeaking())
        m_controller->clearSelection();
}

// Chooses the entries by the selected text: one Cyrillic word gets the dictionary, longer Cyrillic
// text the grammar check, and both get follow-up reading. "hello" leaves copy, translate, read
// aloud and note.
QList<EpubReaderPageContent::MenuEntry> EpubReaderPageContent::_buildCustomContextMenu()
{
    if (!m_controller || !hasSelection())
        return {};
    const int length = int(m_text.size());
    const int a = std::clamp(std::min(m_anchor, m_cursor), 0, length);
    const int b = std::clamp(std::max(m_anchor, m_cursor), 0, length);
    const QString cleaned = _mapFormattedToOriginalText(_extractTextFromSpans(m_text, spans()).mid(a, b - a));
    const std::optional<QString> word = _extractSingleRerororWord(cleaned);
    const bool cyrillic = _isRerororText(cleaned);
    // The actions capture this guarded pointer and copies of the text, never the page, so they
    // still work if the page goes first.
    QPointer<EpubReaderViewController> c = m_controller;
    const int chapter = m_chapter;
    QList<MenuEntry> entries;
    entries.append({ QStringLiteral("复制"), [c, cleaned] {
                        QGuiApplication::clipboard()->setText(cleaned);
                        if (c)
                            c->clearSelection();
                    } });
    if (word)
        entries.append({ QStringLiteral("查词"), [c, w = *word] {
                            if (c)
                                c->openDictionaryDrawer(w);
                        } });
    if (cyrillic && !word)
        entries.append({ QStringLiteral("语法分析"), [c, cleaned] {
                            if (c)
                                c->openTextCheckDrawer(cleaned);
                        } });
    entries.append({ QStringLiteral("翻译"), [c, cleaned] {
                        if (c)
                            c->openTranslateDrawer(cleaned);
                    } });
    // Read once for both the label and the action, so that the entry does what it says even if
    // reading starts or stops while the menu is open.
    const bool speaking = m_controller->isSpeaking();
    entries.append({ speaking ? QStringLiteral("停止朗读") : QStringLiteral("朗读"), [c, cleaned, speaking] {
                        if (!c)
                            return;
                        if (speaking)
                            fw::fireAndForget(c->stopTts(), EpubReaderViewController::tag + QStringLiteral(".stopTts"));
                        else
                            fw::fireAndForget(c->speakSelectedText(cleaned),
                                EpubReaderViewController::tag + QStringLiteral(".speakSelectedText"));
                    } });
    if (cyrillic)
        entries.append({ QStringLiteral("跟读"), [c, cleaned] {
                            if (c)
                                fw::fireAndForget(c->openFollowReadingDialog(cleaned),
                                    EpubReaderViewController::tag + QStringLiteral(".openFollowReadingDialog"));
                        } });
    // The range is read from the controller when the entry is pressed, so its selection must last
    // until then. The text and the chapter are those from when the menu was built.
    entries.append({ QStringLiteral("笔记"), [c, cleaned, chapter] {
                        if (c)
                            fw::fireAndForget(c->createNote(cleaned, c->selectionStart(), c->selectionEnd(), chapter),
                                EpubReaderViewController::tag + QStringLiteral(".createNote"));
                    } });
    return entries;
}

// Opens the menu for the present selection, replacing one that is still up. Returns false when
// there is no selection or no controller.
bool EpubReaderPageContent::showMenu()
{
    QList<MenuEntry> entries = _buildCustomContextMenu();
    if (entries.isEmpty())
        return false;
    if (m_menu)
        m_menu->deleteLater();
    // The window is the parent, so the menu can reach beyond the page; positions therefore have to
    // be mapped to window coordinates.
    QWidget *host = window();
    auto *menu = new EpubReaderSelectionMenu(std::move(entries), host);
    m_menu = menu;
    // The placement below needs the final size.
    menu->adjustSize();
    const QRectF anchor = rangeRect(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor));
    const QPoint topLeft = mapTo(host, anchor.topLeft().toPoint());
    const QPoint bottomLeft = mapTo(host, anchor.bottomLeft().toPoint());
    // Above the first selected line with a gap of 8, or below that line if there is no room. A
    // line from 30 to 54 and a menu 40 high give 30 - 40 - 8 = -18, so the menu goes to 62.
    int y = topLeft.y() - menu->height() - 8;
    if (y < 0)
        y = bottomLeft.y() + 8;
    // The inner maximum keeps the upper bound from falling below 0 when the menu is wider than the
    // window; `std::clamp` is undefined for reversed bounds. The height is treated the same way
    // below.
    const int x = std::clamp(topLeft.x(), 0, std::max(0, host->width() - menu->width()));
    menu->move(x, std::clamp(y, 0, std::max(0, host->height() - menu->height())));
    menu->show();
    menu->raise();
    return true;
}

// Selects the word at a point and opens its menu. Letters and digits of any script count here,
// unlike the tap lookup, which takes Cyrillic only.
bool EpubReaderPageContent::selectWordAt(QPointF pos)
{
    const int offset = _getTextOffsetAtPosition(pos);
    const int length = int(m_text.size());
    auto wordChar = [&](int i) { return i >= 0 && i < length && m_text.at(i).isLetterOrNumber(); };
    // The caret may sit just after the word's last letter.
    int at = wordChar(offset) ? offset : wordChar(offset - 1) ? offset - 1 : -1;
    if (at < 0)
        return false;
    int start = at;
    int end = at + 1;
    while (wordChar(start - 1))
        --start;
    while (wordChar(end))
        ++end;
    // Ends the pending press: later moves are ignored, and the release neither counts as a tap nor
    // starts a new selection.
    m_downPos.reset();
    m_downMs.reset();
    select(start, end);
    return showMenu();
}

// Starts a press, closing the menu and dropping the page's selection.
void EpubReaderPageContent::pointerDown(QPointF pos)
{
    m_downPos = pos;
    m_downMs = fw::Clock::instance().nowMs();
    m_dragging = false;
    if (m_menu)
        m_menu->deleteLater();
    // The controller is not told yet. `pointerUp` then finds its selection still set and treats
    // the tap as one that only dismisses it.
    if (hasSelection()) {
        m_anchor = -1;
        m_cursor = -1;
        update();
    }
}

void EpubReaderPageContent::pointerMove(QPointF pos)
{
    if (!m_downPos)
        return;
    if (!m_dragging) {
        // Small movements still belong to a tap.
        if (QLineF(*m_downPos, pos).length() <= tapMaxDistance)
            return;
        m_dragging = true;
        // The anchor is taken where the press began, not where the threshold was passed, so the
        // first characters are not lost.
        m_anchor = _getTextOffsetAtPosition(*m_downPos);
    }
    const int offset = _getTextOffsetAtPosition(pos);
    // Most moves stay on the same caret position; skipping them saves a repaint and a report to
    // the controller.
    if (m_anchor < 0 || offset < 0 || offset == m_cursor)
        return;
    m_cursor = offset;
    update();
    onSelectionChanged();
}

// Ends the press. True means the page has used the release; false leaves it to the caller.
bool EpubReaderPageContent::pointerUp(QPointF pos)
{
    const std::optional<QPointF> downPos = m_downPos;
    const std::optional<qint64> downMs = m_downMs;
    // Reset before any return, so that each way out leaves no press pending.
    m_downPos.reset();
    m_downMs.reset();
    if (m_dragging) {
        m_dragging = false;
        // A mouse selection that ends opens the menu.
        if (hasSelection()) {
            showMenu();
            return true;
        }
        return false;
    }
    // No drag, but the controller still holds a selection: this release clears it, unless reading
    // aloud keeps it, and does nothing else.
    const bool collapsed = m_controller && m_controller->hasSelection();
    if (collapsed) {
        onSelectionChanged();
        return true;
    }
    if (!downPos || !downMs)
        return false;
    // Held too long or released too far away, it is not a tap.
    if (fw::Clock::instance().nowMs() - *downMs > tapMaxMs || QLineF(*downPos, pos).length() > tapMaxDistance)
        return false;
    return tap(pos);
}

bool EpubReaderPageContent::tap(QPointF pos)
{
    if (!m_controller)
        return false;
    const int offset = _getTextOffsetAtPosition(pos);
    if (offset < 0 || offset > m_text.size())
        return false;
    // A note comes before a word, so tapping a word inside a note opens the note.
    if (const std::optional<EpubNoteModel> note = _findNoteAtTapOffset(offset)) {
        m_controller->clearSelection();
        EpubReaderNoteDetailSheet::show(*note);
        return true;
    }
    const QString word = _findWordAtTapOffset(offset);
    // Blank space, punctuation and text in other scripts leave the tap to the caller.
    if (word.isEmpty())
        return false;
    m_controller->handleWordClick(word);
    // A word action that opened a sheet takes the tap; with none the tap zones still apply.
    return m_controller->wordTapGuard;
}

// Makes one button per entry. A button knows only its label and `press` runs the first entry with
// that label, so labels have to differ within a menu.
EpubReaderSelectionMenu::EpubReaderSelectionMenu(QList<EpubReaderPageContent::MenuEntry> entries, QWidget *parent)
    : QWidget(parent), m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("EpubReaderSelectionMenu"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(0);
    for (const EpubReaderPageContent::MenuEntry &entry : m_entries) {
        auto *button = new QPushButton(entry.label, this);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                             "padding: 8px 10px; font-size: 14px; }"
                                             "QPushButton:hover { background: %2; border-radius: 6px; }")
                                  .arg(QColor::fromRgba(EpubReaderStyle::white).name(),
                                      EpubReaderStyle::rgba(EpubReaderStyle::white, 0.12).name(QColor::HexArgb)));
        const QString label = entry.label;
        connect(button, &QPushButton::clicked, this, [this, label] { press(label); });
        row->addWidget(button);
    }
}

QStringList EpubReaderSelectionMenu::labels() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out << e.label;
    return out;
}

// Runs the entry with this label and closes the menu; an unknown label returns false and leaves it
// open.
bool EpubReaderSelectionMenu::press(const QString &label)
{
    for (const auto &e : m_entries) {
        if (e.label != label)
            continue;
        // A copy, so the action does not depend on the menu while it runs.
        const std::function<void()> action = e.action;
        hide();
        // Deferred because this usually runs inside a click of one of the menu's own buttons. An
        // action that clears the selection may ask for the deletion again, which is harmless.
        deleteLater();
        if (action)
            action();
        return true;
    }
    return false;
}

void EpubReaderSelectionMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // Slightly see-through, so a little of the page shows behind the menu.
    p.fillPath(path, EpubReaderStyle::rgba(EpubReaderStyle::iconLight, 0.94));
}
