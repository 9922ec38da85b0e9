/*
 * Tests what happens to text that is selected or tapped on an EPUB page: it is highlighted, looked
 * up, read aloud or kept as a note. The first tests call the text and timing rules directly; the
 * others open a three-chapter book in a window and drive it with mouse events, menu actions and
 * dialog buttons. Page content counts positions from the start of its own text, while the reader's
 * selection and the stored notes count from the start of the chapter, and startOffset is the
 * difference. Time is moved by hand through the fixture's clock, so a test has to advance it and
 * let events run before it checks a result.
 */
#include "epub_ui_fixture.h"

#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/services/epub_note_service.h"
#include "modules/epub_reader/widgets/epub_paged_view.h"
#include "modules/epub_reader/widgets/epub_reader_note_detail_sheet.h"
#include "modules/epub_reader/widgets/epub_reader_note_editor_dialog.h"
#include "modules/epub_reader/widgets/epub_reader_page_content.h"
#include "modules/epub_reader/widgets/epub_reader_page_view.h"
#include "support/doubles/fake_speech.h"
#include "utils/sp_service.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using testsupport::runTask;

namespace {

// Builds a note from a chapter offset and a raw length. The id is made of both numbers, so two
// notes with the same range would share an id. Book id, texts and times stay at their defaults,
// and tests that store the note fill them in first.
EpubNoteModel noteAt(qint64 start, qint64 length, std::optional<qint64> colour = std::nullopt)
{
    EpubNoteModel n;
    n.id = QStringLiteral("n%1_%2").arg(start).arg(length);
    n.startPosition = start;
    n.length = length;
    n.colorValue = colour;
    return n;
}

using Kind = EpubTextSpan::Kind;

// Note and read-aloud ranges go in as chapter offsets, and the expected spans come out as
// half-open page offsets. With the page starting at 100, a note at 102 of length 6 covers 2 to 8.
// A second one at 105 of length 6 would cover 5 to 11, but 5 to 8 is already drawn, so it gets
// only 8 to 11. Where a note meets the read-aloud range, the note wins in the same way: 2 to 6 is
// the note and only 6 to 9 is read-aloud.
TEST(EpubPageSpansTest, NotesAndTheReadAloudRangeDrawEachCharacterOnce)
{
    const QString text = QStringLiteral("\u3000\u3000Это было давно.\n\n\u3000\u3000Второй абзац.");
    const int L = int(text.size());
    const int S = 100; // the page starts at chapter offset 100
    const struct {
        const char *name;
        QList<EpubNoteModel> notes;
        bool speaking;
        int ttsStart, ttsEnd;
        QList<EpubTextSpan> expected;
    } cases[] = {
        { "no range", {}, false, 0, 0, { { 0, L, Kind::plain, {} } } },
        { "overlapping notes: the first drawn whole, the second from its end",
            { noteAt(S + 2, 6, 0xFFF44336), noteAt(S + 5, 6, 0xFF2196F3) }, false, 0, 0,
            { { 0, 2, Kind::plain, {} }, { 2, 8, Kind::note, QColor::fromRgba(0xFFF44336) },
                { 8, 11, Kind::note, QColor::fromRgba(0xFF2196F3) }, { 11, L, Kind::plain, {} } } },
        { "a note crossing the page start", { noteAt(S - 4, 7, 0xFF4CAF50) }, false, 0, 0,
            { { 0, 3, Kind::note, QColor::fromRgba(0xFF4CAF50) }, { 3, L, Kind::plain, {} } } },
        { "a note ending exactly at the page start", { noteAt(S - 4, 4, 0xFF4CAF50) }, false, 0, 0,
            { { 0, L, Kind::plain, {} } } },
        { "a note without colour is yellow", { noteAt(S, 3) }, false, 0, 0,
            { { 0, 3, Kind::note, QColor::fromRgba(EpubReaderPalette::noteDefault) }, { 3, L, Kind::plain, {} } } },
        { "the read-aloud range, clamped to the page", {}, true, S + L - 5, S + L + 40,
            { { 0, L - 5, Kind::plain, {} },
                { L - 5, L, Kind::tts, QColor::fromRgba(EpubReaderPalette::readAloud) } } },
        { "read-aloud range not drawn while silent", {}, false, S, S + 5, { { 0, L, Kind::plain, {} } } },
        { "a note and the read-aloud range at the same start: the note first", { noteAt(S + 2, 4, 0xFFF44336) }, true,
            S + 2, S + 9,
            { { 0, 2, Kind::plain, {} }, { 2, 6, Kind::note, QColor::fromRgba(0xFFF44336) },
                { 6, 9, Kind::tts, QColor::fromRgba(EpubReaderPalette::readAloud) }, { 9, L, Kind::plain, {} } } },
    };
    // The spans have to cover the page from 0 to L without a gap or an overlap. Joining their
    // pieces therefore gives back the exact text, blanks and paragraph indents included, which the
    // second check confirms.
    for (const auto &c : cases) {
        const QList<EpubTextSpan> spans = EpubReaderPageContent::_buildFormattedTextWithHighlights(
            text, S, c.notes, c.speaking, c.ttsStart, c.ttsEnd);
        EXPECT_EQ(spans, c.expected) << c.name;
        EXPECT_EQ(EpubReaderPageContent::_extractTextFromSpans(text, spans), text) << c.name;
    }
    // Only blanks: one plain span even under a note.
    const QString blank = QStringLiteral("  \n\n  ");
    const QList<EpubTextSpan> plain
        = EpubReaderPageContent::_buildFormattedTextWithHighlights(blank, 0, { noteAt(0, 4) }, false, 0, 0);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].kind, Kind::plain);
}

// Cleaning trims the ends and turns each inner run of blanks, line breaks and ideographic spaces
// into one space. For example, the 16 characters of "давно.", two breaks, two indents and "Второй"
// shrink to 13. The single word is then sought in the cleaned text, which is why " привет \n"
// still gives a word, while a comma, an inner space or a hyphen gives none.
TEST(EpubPageTextRulesTest, CleaningAndTheSingleWord)
{
    const struct {
        QString fragment;
        QString cleaned;
        std::optional<QString> word;
        bool rerorror;
    } cases[] = {
        { QStringLiteral("привет"), QStringLiteral("привет"), QStringLiteral("привет"), true },
        { QStringLiteral(" привет \n"), QStringLiteral("привет"), QStringLiteral("привет"), true },
        { QStringLiteral("привет, мир"), QStringLiteral("привет, мир"), std::nullopt, true },
        { QStringLiteral("как-то"), QStringLiteral("как-то"), std::nullopt, true },
        { QStringLiteral("давно.\n\n\u3000\u3000Второй"), QStringLiteral("давно. Второй"), std::nullopt, true },
        { QStringLiteral("a \t  b"), QStringLiteral("a b"), std::nullopt, false },
        { QStringLiteral("你好世界"), QStringLiteral("你好世界"), std::nullopt, false },
        // Ukrainian letters are not Reroror ones.
        { QStringLiteral("їжак"), QStringLiteral("їжак"), std::nullopt, true },
        // Only blanks, or only emoji: nothing to look up, no Reroror.
        { QStringLiteral("\u3000\u3000 \n"), QString(), std::nullopt, false },
        { QStringLiteral("😀👍"), QStringLiteral("😀👍"), std::nullopt, false },
    };
    for (const auto &c : cases) {
        const QString cleaned = EpubReaderPageContent::_mapFormattedToOriginalText(c.fragment);
        EXPECT_EQ(cleaned, c.cleaned) << c.fragment.toStdString();
        EXPECT_EQ(EpubReaderPageContent::_extractSingleRerororWord(cleaned), c.word) << c.fragment.toStdString();
    }
    // A single matching letter among Latin ones is enough for true. The letter "ї" alone gives
    // false, so "їжак" counts as such text only through its other letters.
    EXPECT_TRUE(EpubReaderPageContent::_isRerororText(QStringLiteral("abc ж")));
    EXPECT_FALSE(EpubReaderPageContent::_isRerororText(QStringLiteral("їжак").mid(0, 1)));
    // Chinese characters decide the language even when Cyrillic letters outnumber them. Text
    // without any falls back to "ru", Latin words included.
    EXPECT_EQ(EpubReaderViewController::_detectLanguage(QStringLiteral("Это 书 книга")), QStringLiteral("zh"));
    EXPECT_EQ(EpubReaderViewController::_detectLanguage(QStringLiteral("hello")), QStringLiteral("ru"));
}

// The limit is 100 ms per character, held between 1000 and 60000 ms. So 80 characters give 8000, 5
// are raised to the floor of 1000, and 700 would give 70000 but are cut to 60000.
TEST(EpubReadAloudRulesTest, TheWaitGrowsWithTheSpokenText)
{
    const struct {
        int length;
        qint64 ms;
    } cases[]
        = { { 0, 1000 }, { 5, 1000 }, { 10, 1000 }, { 80, 8000 }, { 600, 60000 }, { 700, 60000 }, { 10000, 60000 } };
    for (const auto &c : cases)
        EXPECT_EQ(EpubReaderViewController::ttsWaitLimitMs(c.length), c.ms) << c.length;
}

/// A book whose pages hold the words the menu rules are about.
class EpubSelectionTest : public EpubUiFixture {
protected:
    // Writes the three chapters to a file under the test's home, parses that file and saves the
    // resulting record, so the reader opens a book that the storage knows too. Both %1 marks in
    // the body take the same chapter number, because arg replaces every occurrence of the lowest
    // marker.
    EpubBookModel wordsBook()
    {
        EpubBuilder b;
        for (int c = 0; c < 3; ++c) {
            const QString body = QStringLiteral("<p>Глава %1: привет, мир. Мы как-то читали 你好世界 вместе.</p>"
                                                "<p>Второй абзац главы %1 здесь.</p>")
                                     .arg(c + 1);
            b.addChapter(QStringLiteral("text/ch%1.xhtml").arg(c + 1), QStringLiteral("Часть %1").arg(c + 1),
                EpubBuilder::xhtml(QStringLiteral("Часть %1").arg(c + 1), body));
        }
        const QString file = b.writeTo(QDir(home).filePath(QStringLiteral("documents/epub_books/words.epub")));
        EpubService service;
        std::optional<EpubBookModel> book = runTask(service.parseEpubFile(file));
        // ASSERT_TRUE cannot stand here: it returns without a value, and this function has to
        // return a book.
        EXPECT_TRUE(book);
        EpubStorageService storage;
        EXPECT_TRUE(runTask(storage.saveBook(*book)));
        return *book;
    }

    EpubReaderViewPage *open(QSize size = QSize(700, 900))
    {
        EpubReaderViewPage *page = openReader(wordsBook(), size);
        // The reader is reached through the open page, so the speech double can be handed over
        // only after openReader. The test keeps a share of the same object and can read what was
        // spoken.
        reader()->setSpeechPlayback(speech);
        return page;
    }

    // Null as long as the page, its paged view or the current page view is absent, so callers can
    // poll it. The result belongs to the page now showing; fetch it again after a chapter change
    // or a reopened window.
    EpubReaderPageContent *content()
    {
        EpubReaderViewPage *page = currentPage<EpubReaderViewPage>();
        if (!page || !page->pagedView() || !page->pagedView()->currentPageView())
            return nullptr;
        return page->pagedView()->currentPageView()->content();
    }

    /// Selects the first occurrence of `fragment` on the page; false when it is not there.
    bool selectFragment(const QString &fragment)
    {
        // The offsets passed to select are those of the page text, not of the chapter. Only the
        // first occurrence counts, so a fragment has to be unique on the page or wanted at its
        // first place.
        EpubReaderPageContent *c = content();
        const int at = c ? int(c->text().indexOf(fragment)) : -1;
        if (at < 0)
            return false;
        c->select(at, at + int(fragment.size()));
        return true;
    }

    QStringList menuLabels()
    {
        QStringList out;
        for (const auto &e : content()->_buildCustomContextMenu())
            out << e.label;
        return out;
    }

    // The event goes to the reader page itself, with positions in that page's coordinates. The
    // buttons argument is the state after the event: the left button for a press or a move, none
    // for a release.
    void sendMouse(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
    {
        EpubReaderViewPage *page = currentPage<EpubReaderViewPage>();
        QMouseEvent e(type, pos, page->mapToGlobal(pos), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(page, &e);
    }

    /// The middle of the glyphs `start`..`end` of the page, in the screen's coordinates.
    QPointF pointOf(int start, int end)
    {
        // Both ends are page text offsets. The centre of the glyph box is used because a point on
        // an edge could be taken for the neighbouring character; mapTo works here since the
        // content is a descendant of the reader page.
        EpubReaderPageContent *c = content();
        const QRectF r = c->rangeRect(start, end);
        return QPointF(c->mapTo(currentPage<EpubReaderViewPage>(), r.center().toPoint()));
    }

    // Null unless the note editor is the topmost content of the modal layer, so waiting for it to
    // become non-null also proves that nothing lies over it.
    EpubReaderNoteEditorDialog *editor() const
    {
        return qobject_cast<EpubReaderNoteEditorDialog *>(window->modalLayer()->topContent());
    }

    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
};

// A single word gets the lookup entry "查词"; a phrase or a hyphenated word gets "语法分析" in its
// place. The Chinese fragment gets neither, and "跟读" is missing as well, which leaves four entries
// instead of six.
TEST_F(EpubSelectionTest, TheMenuOffersWhatTheSelectionAllows)
{
    open();
    ASSERT_NE(content(), nullptr);
    const struct {
        QString fragment;
        QStringList labels;
    } cases[] = {
        { QStringLiteral("привет"), { "复制", "查词", "翻译", "朗读", "跟读", "笔记" } },
        { QStringLiteral("привет, мир"), { "复制", "语法分析", "翻译", "朗读", "跟读", "笔记" } },
        { QStringLiteral("как-то"), { "复制", "语法分析", "翻译", "朗读", "跟读", "笔记" } },
        { QStringLiteral("你好世界"), { "复制", "翻译", "朗读", "笔记" } },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(selectFragment(c.fragment)) << c.fragment.toStdString();
        EXPECT_EQ(menuLabels(), c.labels) << c.fragment.toStdString();
        EXPECT_EQ(reader()->selectedText(), c.fragment);
    }
    // While reading aloud the fifth entry stops it.
    reader()->isSpeaking.set(true);
    ASSERT_TRUE(selectFragment(QStringLiteral("привет")));
    EXPECT_EQ(menuLabels()[3], QStringLiteral("停止朗读"));
    reader()->isSpeaking.set(false);
    // Nothing selected: no menu of ours.
    reader()->clearSelection();
    testsupport::spinEvents(5);
    EXPECT_TRUE(content()->_buildCustomContextMenu().isEmpty());
    EXPECT_FALSE(content()->showMenu());
}

// Drives the whole path of a mouse selection: the drag sets the range in page and reader, the
// release opens the menu, and the copy entry fills the clipboard and clears the selection on both
// sides.
TEST_F(EpubSelectionTest, AMouseDragSelectsAndOpensTheMenuAndCopyClearsIt)
{
    open();
    EpubReaderPageContent *c = content();
    ASSERT_NE(c, nullptr);
    const int at = int(c->text().indexOf(QStringLiteral("привет")));
    ASSERT_GE(at, 0);
    // From the left edge of "п" to the right edge of "т".
    const QRectF first = c->rangeRect(at, at + 1);
    const QRectF last = c->rangeRect(at + 5, at + 6);
    // Starts one unit inside the left edge of the first glyph: with a width of 10 the centre is 5,
    // and 5 - (10 / 2 - 1) is 1. The end point mirrors this on the last glyph. Starting at the
    // centres could lose a letter, because a hit there may round to either side of it.
    const QPointF from = QPointF(c->mapTo(currentPage<EpubReaderViewPage>(), first.center().toPoint()))
        - QPointF(first.width() / 2 - 1, 0);
    const QPointF to = QPointF(c->mapTo(currentPage<EpubReaderViewPage>(), last.center().toPoint()))
        + QPointF(last.width() / 2 - 1, 0);
    sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    testsupport::spinEvents(5);
    EXPECT_EQ(reader()->selectedText(), QStringLiteral("привет"));
    EXPECT_EQ(reader()->selectionStart(), c->startOffset() + at);
    // The end is exclusive: six letters starting at the offset end at the offset plus 6.
    EXPECT_EQ(reader()->selectionEnd(), c->startOffset() + at + 6);
    EXPECT_FALSE(reader()->showToolbar()) << "a selection is no tap";
    ASSERT_NE(c->menu(), nullptr) << "a finished mouse selection opens the menu";
    EXPECT_EQ(c->menu()->labels().first(), QStringLiteral("复制"));
    EXPECT_TRUE(c->menu()->isVisible());

    // A right click on the text opens the same menu again.
    c->menu()->deleteLater();
    testsupport::spinEvents(2);
    ASSERT_EQ(c->menu(), nullptr);
    {
        EpubReaderViewPage *page = currentPage<EpubReaderViewPage>();
        QMouseEvent e(QEvent::MouseButtonPress, to, page->mapToGlobal(to), Qt::RightButton, Qt::RightButton, {});
        QCoreApplication::sendEvent(page, &e);
    }
    ASSERT_NE(c->menu(), nullptr);
    EXPECT_EQ(reader()->selectedText(), QStringLiteral("привет")) << "the right click keeps the selection";

    EXPECT_TRUE(c->menu()->press(QStringLiteral("复制")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("привет"));
    testsupport::spinEvents(5);
    EXPECT_FALSE(reader()->hasSelection());
    EXPECT_FALSE(c->hasSelection());
    EXPECT_EQ(c->menu(), nullptr);
}

// The point lies on the third letter of the word, so the whole of "читали" can only come from
// widening the hit to both word ends. The release that follows moves nothing and must not be
// handled as a tap, since a tap would clear the selection.
TEST_F(EpubSelectionTest, ADoubleClickSelectsTheWordAndOpensTheMenu)
{
    open();
    EpubReaderPageContent *c = content();
    ASSERT_NE(c, nullptr);
    const int at = int(c->text().indexOf(QStringLiteral("читали")));
    EpubReaderViewPage *page = currentPage<EpubReaderViewPage>();
    const QPointF pos = pointOf(at + 2, at + 3);
    QMouseEvent e(QEvent::MouseButtonDblClick, pos, page->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(page, &e);
    sendMouse(QEvent::MouseButtonRelease, pos, Qt::NoButton);
    testsupport::spinEvents(5);
    EXPECT_EQ(reader()->selectedText(), QStringLiteral("читали"));
    ASSERT_NE(c->menu(), nullptr);
    EXPECT_EQ(c->menu()->labels(), QStringList({ "复制", "查词", "翻译", "朗读", "跟读", "笔记" }));
    EXPECT_TRUE(reader()->hasSelection()) << "the release of the double click keeps it";
}

// The selected text is cleaned, but the offsets stay raw. The stored length can therefore be
// greater than the length of the stored text, and it has to be, since the highlight is drawn from
// the position and length.
TEST_F(EpubSelectionTest, ASelectionAcrossAParagraphBreakKeepsItsRawOffsetsInTheNote)
{
    open();
    EpubReaderPageContent *c = content();
    ASSERT_NE(c, nullptr);
    const int a = int(c->text().indexOf(QStringLiteral("вместе.")));
    const int b = int(c->text().indexOf(QStringLiteral("Второй"))) + 6;
    ASSERT_GT(b, a);
    c->select(a, b);
    EXPECT_EQ(reader()->selectedText(), QStringLiteral("вместе. Второй"));
    const int start = reader()->selectionStart();
    EXPECT_EQ(start, c->startOffset() + a);

    // Cancelling the editor stores nothing and keeps the selection.
    fw::fireAndForget(
        reader()->createNote(reader()->selectedText(), reader()->selectionStart(), reader()->selectionEnd(), 0),
        QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor() != nullptr; }));
    editor()->cancelButton()->click();
    testsupport::spinEvents(10);
    EpubNoteService service;
    EXPECT_TRUE(runTask(service.getNotesByBookId(reader()->book().id)).isEmpty());
    EXPECT_TRUE(reader()->hasSelection());
    EXPECT_EQ(reader()->selectedText(), QStringLiteral("вместе. Второй"));

    // Blanks only in the field: as cancelled.
    for (const auto &e : content()->_buildCustomContextMenu())
        if (e.label == QStringLiteral("笔记"))
            e.action();
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor() != nullptr; }));
    editor()->noteField()->setPlainText(QStringLiteral("  \n\n "));
    editor()->saveButton()->click();
    testsupport::spinEvents(10);
    EXPECT_TRUE(runTask(service.getNotesByBookId(reader()->book().id)).isEmpty());

    // Saved through the menu: trimmed text, the chosen colour, the raw chapter offsets and length.
    for (const auto &e : content()->_buildCustomContextMenu())
        if (e.label == QStringLiteral("笔记"))
            e.action();
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor() != nullptr; }));
    editor()->selectColor(0xFF2196F3);
    editor()->noteField()->setPlainText(QStringLiteral("\n\n  Хорошее место  \n"));
    editor()->saveButton()->click();
    // The toast is the sign that saving has ended. Reading the notes right after the click could
    // find the store still without the new one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("笔记已保存")); }));
    const QList<EpubNoteModel> notes = runTask(service.getNotesByBookId(reader()->book().id));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].selectedText, QStringLiteral("вместе. Второй"));
    EXPECT_EQ(notes[0].noteContent, QStringLiteral("Хорошее место"));
    EXPECT_EQ(notes[0].startPosition, start);
    EXPECT_EQ(notes[0].length, b - a) << "the raw fragment's length, break and indent included";
    EXPECT_EQ(notes[0].colorValue, std::optional<qint64>(0xFF2196F3));
    EXPECT_FALSE(reader()->hasSelection());
    EXPECT_TRUE(testsupport::waitUntil([&] { return reader()->chapterNotes.size() == 1; }));
    // Spans use page offsets, so the drawn note is compared with a and b, not with the stored
    // chapter position. It must run unbroken across the paragraph break.
    const QList<EpubTextSpan> spans = content()->spans();
    EXPECT_TRUE(std::any_of(spans.begin(), spans.end(),
        [&](const EpubTextSpan &s) { return s.kind == Kind::note && s.start == a && s.end == b; }));
}

TEST_F(EpubSelectionTest, ANoteBelongsToTheChapterOfItsPage)
{
    open();
    // The pass has to be finished before the last index is taken, because the test relies on
    // chapter 2 showing on the last of all pages.
    ASSERT_TRUE(finishBackgroundPass());
    // The last chapter shows while the current chapter index still says 0.
    const int last = reader()->pages.size() - 1;
    reader()->goToChapter(2);
    ASSERT_EQ(reader()->currentPageIndex(), last);
    ASSERT_TRUE(testsupport::waitUntil([&] { return content() && content()->chapterIndex() == 2; }));
    // Makes the reader's chapter index disagree with the page on show. The note must take chapter
    // 2 from the page content; with the reader's index it would be stored under chapter 0 and its
    // highlight would appear in the wrong chapter.
    reader()->currentChapterIndex.set(0);
    ASSERT_TRUE(selectFragment(QStringLiteral("привет")));
    for (const auto &e : content()->_buildCustomContextMenu())
        if (e.label == QStringLiteral("笔记"))
            e.action();
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor() != nullptr; }));
    editor()->noteField()->setPlainText(QStringLiteral("в третьей главе"));
    editor()->saveButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("笔记已保存")); }));
    EpubNoteService service;
    const QList<EpubNoteModel> notes = runTask(service.getNotesByBookId(reader()->book().id));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].chapterIndex, 2);
}

// The earlier note is stored while commits still work, and only then is the store made to refuse
// them. A save that replaced the whole list and then failed would show up here as a lost or
// changed old note.
TEST_F(EpubSelectionTest, ANoteTheStoreRefusesIsReportedAndNoStoredNoteIsLost)
{
    open();
    EpubNoteService service;
    EpubNoteModel kept = noteAt(3, 4);
    kept.bookId = reader()->book().id;
    kept.selectedText = QStringLiteral("лава");
    kept.noteContent = QStringLiteral("старая");
    kept.createTime = kept.updateTime = clock->clock.now();
    ASSERT_TRUE(runTask(service.saveNote(kept)));
    ASSERT_TRUE(selectFragment(QStringLiteral("мир")));
    sp->setCommitHook([](int) { return false; });
    // Repeats the reset at teardown, because a failing ASSERT leaves the test early and would skip
    // the one further down.
    atTearDown([this] { sp->setCommitHook({}); });
    fw::fireAndForget(reader()->createNote(QStringLiteral("мир"), reader()->selectionStart(), reader()->selectionEnd()),
        QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor() != nullptr; }));
    editor()->noteField()->setPlainText(QStringLiteral("новая"));
    editor()->saveButton()->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("保存笔记失败")); }));
    sp->setCommitHook({});
    const QList<EpubNoteModel> notes = runTask(service.getNotesByBookId(reader()->book().id));
    // The old note is searched for by its id, so the check depends neither on the order nor on the
    // number of notes returned.
    const auto stored
        = std::find_if(notes.begin(), notes.end(), [&](const EpubNoteModel &n) { return n.id == kept.id; });
    ASSERT_NE(stored, notes.end()) << "the earlier note is still stored";
    EXPECT_EQ(stored->noteContent, QStringLiteral("старая"));
    EXPECT_FALSE(toastMessages().contains(QStringLiteral("笔记已保存")));
}

TEST_F(EpubSelectionTest, TapsOpenTheNoteUnderThemOrHandOverTheWord)
{
    open();
    EpubReaderPageContent *c = content();
    ASSERT_NE(c, nullptr);
    const int mir = int(c->text().indexOf(QStringLiteral("мир")));
    EpubNoteService service;
    EpubNoteModel n = noteAt(c->startOffset() + mir, 3, 0xFF4CAF50);
    n.bookId = reader()->book().id;
    n.chapterIndex = 0;
    n.selectedText = QStringLiteral("мир");
    n.noteContent = QStringLiteral("о мире");
    n.createTime = n.updateTime = clock->clock.now();
    ASSERT_TRUE(runTask(service.saveNote(n)));
    // The note was saved through the service, behind the reader's back. The reader has to load its
    // chapter notes again before a tap can find this one.
    runTask(reader()->loadChapterNotes());
    testsupport::spinEvents(5);
    ASSERT_EQ(reader()->chapterNotes.size(), 1);

    // Holds the button for a given time by advancing the clock between press and release, and
    // releases at an offset for a tap that slips. The clock does not move by itself, so the held
    // time is exact and the 250 ms limit can be tested on the spot.
    auto tapFor = [&](QPointF at, qint64 holdMs, QPointF move = {}) {
        sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        clock->clock.advance(holdMs);
        sendMouse(QEvent::MouseButtonRelease, at + move, Qt::NoButton);
        testsupport::spinEvents(10);
    };
    auto detail = [&] { return qobject_cast<EpubReaderNoteDetailSheet *>(window->modalLayer()->topContent()); };

    // Too long, or moved too far: nothing of the note.
    tapFor(pointOf(mir + 1, mir + 2), 260);
    EXPECT_EQ(detail(), nullptr);
    tapFor(pointOf(mir + 1, mir + 2), 10, QPointF(9, 0));
    EXPECT_EQ(detail(), nullptr);
    // Exactly 250 ms is still a tap: the note opens.
    tapFor(pointOf(mir + 1, mir + 2), 250);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->note().id, n.id);
    EXPECT_EQ(detail()->contentText(), QStringLiteral("о мире"));
    EXPECT_EQ(detail()->quote()->accent(), QColor::fromRgba(0xFF4CAF50));
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(5);

    // A word tap with "抽屉查词" looks the whole word up and does not toggle the bars.
    reader()->clickWordAction.set(2);
    const int privet = int(c->text().indexOf(QStringLiteral("привет")));
    const bool barsBefore = reader()->showToolbar();
    tapFor(pointOf(privet + 2, privet + 3), 50);
    EXPECT_EQ(wordQueryBottomSheetManager().lastWord(), QStringLiteral("привет"));
    EXPECT_EQ(reader()->showToolbar(), barsBefore);
    // The guard is raised by the word tap and falls after wordTapGuardMs on the clock. Advancing
    // by exactly that time is enough to lower it.
    EXPECT_TRUE(reader()->wordTapGuard);
    clock->clock.advance(EpubReaderViewController::wordTapGuardMs);
    testsupport::spinEvents(5);
    EXPECT_FALSE(reader()->wordTapGuard);
    window->modalLayer()->dismissAll();
}

// The note is shown directly instead of through a tap, so only the way from the delete button
// through the confirmation to the store is tested. At the end the modal layer must be empty, the
// store must hold no note and the reader's own list must follow.
TEST_F(EpubSelectionTest, DeletingFromTheDetailSheetClosesItFirst)
{
    open();
    EpubNoteService service;
    EpubNoteModel n = noteAt(content()->startOffset() + 2, 5);
    n.bookId = reader()->book().id;
    n.selectedText = QStringLiteral("лава 1");
    n.noteContent = QStringLiteral("без цвета");
    n.createTime = n.updateTime = clock->clock.now();
    ASSERT_TRUE(runTask(service.saveNote(n)));
    runTask(reader()->loadChapterNotes());
    EpubReaderNoteDetailSheet::show(n);
    testsupport::spinEvents(10);
    auto *sheet = qobject_cast<EpubReaderNoteDetailSheet *>(window->modalLayer()->topContent());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->quote()->accent(), QColor::fromRgba(EpubReaderPalette::noteDefault)) << "no colour: yellow";
    sheet->deleteButton()->click();
    testsupport::spinEvents(10);
    QAbstractButton *confirm = nullptr;
    // The confirmation lives in the same modal layer as the sheet, so its button is searched for
    // by label among all children. Hidden buttons are skipped, as one that is not yet shown could
    // not be clicked by a user.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (QAbstractButton *b : window->modalLayer()->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("确认删除") && b->isVisible())
                confirm = b;
        return confirm != nullptr;
    }));
    confirm->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("笔记已删除")); }));
    EXPECT_FALSE(window->modalLayer()->hasOpen()) << "dialog and sheet are gone";
    EXPECT_TRUE(runTask(service.getNotesByBookId(reader()->book().id)).isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return reader()->chapterNotes.isEmpty(); }));
}

// The text has 29 characters, which gives a waiting limit of 2900 ms. The double's item length of
// 5000 is longer, so the item does not end before the limit is reached.
TEST_F(EpubSelectionTest, ReadAloudLastsAsLongAsTheSpokenTextAllows)
{
    open();
    speech->itemMs = 5000;
    ASSERT_TRUE(selectFragment(QStringLiteral("Мы как-то читали 你好世界 вместе.")));
    const QString text = reader()->selectedText();
    const int start = reader()->selectionStart();
    fw::fireAndForget(reader()->speakSelectedText(text), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return reader()->isSpeaking(); }));
    EXPECT_EQ(speech->spoken.last().language, QStringLiteral("zh"));
    // Two ranges are kept for one passage: this one counts within the spoken text, from 0 to 29,
    // while ttsChapterStart counts within the chapter.
    EXPECT_EQ(reader()->ttsHighlightEnd(), text.size()) << "the sheet's range is within the spoken text";
    EXPECT_EQ(reader()->ttsChapterStart, start) << "the page's range is the chapter range being read";
    testsupport::spinEvents(5);
    const QList<EpubTextSpan> spans = content()->spans();
    // The span can be compared with the length of the spoken text only because this fragment has
    // single spaces and no paragraph break, so cleaning leaves its length unchanged.
    EXPECT_TRUE(std::any_of(spans.begin(), spans.end(), [&](const EpubTextSpan &s) {
        return s.kind == Kind::tts && s.start == start - content()->startOffset() && s.end - s.start == text.size();
    })) << "the page draws the passage being read";
    EXPECT_TRUE(window->modalLayer()->hasOpen()) << "the read-aloud sheet";
    // The selection goes, as after any action: the wait is still that of the spoken text.
    reader()->clearSelection();
    // If the limit were taken from the selection, now empty, it would fall to 1000 ms and speech
    // would be over at 1500. With 2900 ms from the spoken text it is still running.
    clock->clock.advance(1500);
    testsupport::spinEvents(10);
    EXPECT_TRUE(reader()->isSpeaking()) << "still speaking past the one-second floor";
    EXPECT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !reader()->isSpeaking(); }, 15000, 50));
    // The range is set back to 0 when speech ends, so no highlight stays behind.
    EXPECT_EQ(reader()->ttsHighlightEnd(), 0);

    // Blank text: only the warning.
    const int spokenBefore = int(speech->spoken.size());
    runTask(reader()->speakSelectedText(QStringLiteral("  \n")));
    EXPECT_EQ(speech->spoken.size(), spokenBefore);
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("请先选择要朗读的文本")); }));
}

// The same tap is sent twice, first while speaking and then in silence. Only the flag differs, so
// the second half proves that the point would have cleared the selection and that the flag held it
// back.
TEST_F(EpubSelectionTest, WhileReadingAloudATapKeepsTheSelectionAndTheBars)
{
    open();
    EpubReaderPageContent *c = content();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(selectFragment(QStringLiteral("Второй")));
    reader()->isSpeaking.set(true);
    const bool bars = reader()->showToolbar();
    // A tap in the middle of the page, on no word.
    const int blank = int(c->text().indexOf(QStringLiteral(": "))) + 1;
    const QPointF at = pointOf(blank, blank + 1);
    sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    testsupport::spinEvents(10);
    EXPECT_TRUE(reader()->hasSelection());
    EXPECT_EQ(reader()->selectedText(), QStringLiteral("Второй"));
    EXPECT_EQ(reader()->showToolbar(), bars);
    reader()->isSpeaking.set(false);
    // Silent again: the same tap clears the selection.
    sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    testsupport::spinEvents(10);
    EXPECT_FALSE(reader()->hasSelection());
}

// Runs four times, for both themes at two widths. A round leaves the reader and destroys the
// window at its end, so the pointers taken in it must not be used in the next one.
TEST_F(EpubSelectionTest, ScreenshotsOfTheMenuTheHighlightsAndTheNoteViews)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        for (int width : { 700, 1400 }) {
            const QString suffix = QStringLiteral("%1_%2").arg(width).arg(dark ? "dark" : "light");
            open(QSize(width, 900));
            EpubReaderPageContent *c = content();
            ASSERT_NE(c, nullptr);
            const int mir = int(c->text().indexOf(QStringLiteral("мир")));
            EpubNoteModel n = noteAt(c->startOffset() + mir, 3, 0xFFF44336);
            n.bookId = reader()->book().id;
            n.selectedText = QStringLiteral("мир");
            n.noteContent = QStringLiteral("Мир — это и покой, и вселенная.");
            n.createTime = n.updateTime = clock->clock.now();
            // A note without a colour, over the 12 characters of "Второй абзац", puts the default
            // yellow into the same picture as the red one.
            EpubNoteModel plain = noteAt(c->startOffset() + int(c->text().indexOf(QStringLiteral("Второй"))), 12);
            plain.bookId = n.bookId;
            plain.createTime = plain.updateTime = n.createTime;
            // The list is set directly in the reader and nothing is stored, so no note is carried
            // over into the next round.
            reader()->chapterNotes.set({ n, plain });
            testsupport::spinEvents(5);
            ASSERT_TRUE(selectFragment(QStringLiteral("привет")));
            ASSERT_TRUE(c->showMenu());
            const QString menuShot = screenshot(QStringLiteral("epub_reader"), QStringLiteral("menu_") + suffix);
            const QImage menuImage(menuShot);
            ASSERT_FALSE(menuImage.isNull());
            // The note is drawn on its own colour, mixed into the page at 0.3.
            const QRectF noteBox = c->rangeRect(mir, mir + 3);
            // The point lies just inside the top left corner of the highlight, where the glyph is
            // unlikely to cover it. The widget position is used as an image pixel without scaling,
            // so the picture has to be taken at one pixel per unit.
            const QPoint inNote = c->mapTo(window.get(), QPoint(int(noteBox.left()) + 1, int(noteBox.top()) + 2));
            const QColor seen = menuImage.pixelColor(inNote);
            // Red 244 and blue 54 of the note, mixed in at 0.3, add 0.3 * 190 = 57 to the
            // difference. The default background 0xFFF5F5DC reaches only 245 - 220 = 25 by itself,
            // so it would stay under the threshold without the note.
            EXPECT_GT(seen.red() - seen.blue(), 30) << "a red note tints the page";
            EXPECT_TRUE(c->menu()->isVisible());
            const QRect menuRect(c->menu()->mapTo(window.get(), QPoint(0, 0)), c->menu()->size());
            // The menu's position is converted to window coordinates first; its own rectangle
            // starts at its parent and could not be compared with the window's.
            EXPECT_TRUE(window->rect().contains(menuRect));
            c->menu()->deleteLater();
            reader()->clearSelection();
            testsupport::spinEvents(5);

            // The range 0 to 11 fits the length of "привет, мир" but not its place on the page.
            // This does no harm, because the editor is only photographed and then cancelled.
            fw::fireAndForget(reader()->createNote(QStringLiteral("привет, мир"), 0, 11), QStringLiteral("shot"));
            ASSERT_TRUE(testsupport::waitUntil([&] { return editor() != nullptr; }));
            editor()->selectColor(0xFF9C27B0);
            editor()->noteField()->setPlainText(QStringLiteral("Запомнить приветствие"));
            testsupport::spinEvents(5);
            screenshot(QStringLiteral("epub_reader"), QStringLiteral("note_editor_") + suffix);
            EXPECT_EQ(editor()->selectedColorValue(), 0xFF9C27B0);
            // At the dialog's full width all nine colours are in view.
            if (width == 1400) {
                QWidget *lime = editor()->findChild<QWidget *>(QStringLiteral("noteColour_ffcddc39"));
                ASSERT_NE(lime, nullptr);
                EXPECT_FALSE(lime->visibleRegion().isEmpty());
                // A region that is merely not empty could still be half cut off at the edge. Equal
                // widths show that the colour is fully in view.
                EXPECT_EQ(lime->visibleRegion().boundingRect().width(), lime->width());
            }
            editor()->cancelButton()->click();
            testsupport::spinEvents(10);

            EpubReaderNoteDetailSheet::show(n);
            testsupport::spinEvents(10);
            ASSERT_NE(qobject_cast<EpubReaderNoteDetailSheet *>(window->modalLayer()->topContent()), nullptr);
            // It slides in over 250 ms: the picture is taken once it is in place.
            ASSERT_TRUE(testsupport::waitUntil([&] { return !window->modalLayer()->isAnimating(); }, 3000));
            screenshot(QStringLiteral("epub_reader"), QStringLiteral("note_detail_") + suffix);
            window->modalLayer()->dismissAll();
            // The reader's route is replaced before the window goes, and events are run
            // afterwards, so that work still queued by this round is done before the next window
            // opens.
            replaceAll(QStringLiteral("/blank"));
            window.reset();
            testsupport::spinEvents(0);
        }
    }
}

} // namespace
