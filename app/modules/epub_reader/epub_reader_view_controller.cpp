/*
 * Runs the reading session of one book: it loads the chapters, notes and settings, turns and seeks
 * pages, and stores the reading place and the look. onInit takes the book from the route and
 * starts _initializeReader, which needs the chapters in place before the chapter number, and that
 * number before the notes. Navigation works on a shared list of pages that can lack chapters still
 * to be cut; a move to such a chapter goes through whenChapterCut, which repeats the request once
 * its pages exist. currentPageIndex points into that list, and currentChapterIndex and the saved
 * progress are derived from it. Coroutines hold a QPointer to the controller and test it after
 * waiting, before they touch members again. Changes of look or page size note the reading place
 * first where they must keep it, then cut the pages again.
 */
#include "modules/epub_reader/epub_reader_view_controller.h"

#include "design/app_font.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/speech_playback.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/services/epub_html_text.h"
#include "modules/epub_reader/widgets/epub_book_info_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_notes_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_reader_settings_panel.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

void log(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(EpubReaderViewController::tag, message, {}, level);
}

void logError(const QString &message)
{
    log(message, LogLevel::error);
    LogUtils::printErrorStack(EpubReaderViewController::tag + QStringLiteral(": ") + message, {});
}

QString describe(std::exception_ptr error)
{
    return fw::describeException(std::move(error));
}

// Leaves the reader on a later turn of the event loop, so the calling method finishes before the
// route goes. The timer's context is the application and not the controller, so the step back
// still happens if the controller is destroyed first.
void popRoute()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { fw::Navigator::instance().back(); });
}

} // namespace

EpubReaderViewController::EpubReaderViewController(QVariant routeArguments, QObject *parent)
    : BaseController(parent), m_routeArguments(std::move(routeArguments))
{
}

EpubReaderViewController::~EpubReaderViewController()
{
    // Raised here too, so that cutting is told to stop even when the controller is destroyed
    // without onClose having run.
    m_stopCutting->store(true);
}

// Expects a map whose "book" entry converts to EpubBookModel. Anything else gives an error toast
// and leaves the screen before any loading starts.
void EpubReaderViewController::onInit()
{
    BaseController::onInit();
    const QVariantMap map = m_routeArguments.toMap();
    const QVariant bookArgument = map.value(QStringLiteral("book"));
    if (!bookArgument.isValid() || !bookArgument.canConvert<EpubBookModel>()) {
        ToastUtils::showError(QStringLiteral("书籍信息缺失"));
        popRoute();
        return;
    }
    const EpubBookModel argument = bookArgument.value<EpubBookModel>();
    // Set before the coroutine starts, which falls back on this copy when storage has no record of
    // the book.
    book.set(argument);
    if (!m_speech)
        m_speech = makeHybridSpeechPlayback();
    fw::fireAndForget(_initializeReader(argument), tag + QStringLiteral("._initializeReader"));
}

// Failures are gathered in error and noChapters and handled once after the try block, so an
// exception and a book without chapters both end with the loading state hidden and the route left.
QCoro::Task<> EpubReaderViewController::_initializeReader(EpubBookModel argument)
{
    QPointer<EpubReaderViewController> self = this;
    showLoading(QStringLiteral("加载书籍..."));
    std::exception_ptr error;
    bool noChapters = false;
    try {
        EpubStorageService storage;
        const std::optional<EpubBookModel> stored = co_await storage.getBookById(argument.id);
        if (!self)
            co_return;
        // The stored record wins over the route's copy, because the place it holds may be newer
        // than the one the caller had in hand.
        if (stored) {
            book.set(*stored);
            log(QStringLiteral("从存储加载最新进度：章节 %1，位置 %2")
                    .arg(stored->currentChapterIndex)
                    .arg(stored->currentPosition));
        } else {
            log(QStringLiteral("未找到存储的书籍信息，使用传入的书籍信息"));
        }
        if (!book().hasMetadata()) {
            log(QStringLiteral("检测到书籍缺少元数据，尝试重新提取..."));
            co_await _refreshBookMetadata();
            if (!self)
                co_return;
        }
        const bool loaded = co_await loadChapters(book().filePath);
        if (!self)
            co_return;
        // A book whose file has gone gives no chapters: say so rather than load for ever.
        if (!loaded) {
            noChapters = true;
        } else {
            const qint64 stored = book().currentChapterIndex;
            // A stored chapter outside the list falls back to the first: 12 in a book of 10
            // chapters gives 0, while 9 is kept. It must be set before loadChapterNotes, which
            // asks for the notes of the current chapter.
            currentChapterIndex.set(stored >= 0 && stored < chapters.size() ? int(stored) : 0);
            co_await loadChapterNotes();
            if (!self)
                co_return;
            co_await _loadSettings();
            if (!self)
                co_return;
            log(QStringLiteral("加载了 %1 个章节，当前章节：%2，位置：%3")
                    .arg(chapters.size())
                    .arg(currentChapterIndex())
                    .arg(book().currentPosition));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error || noChapters) {
        logError(QStringLiteral("加载书籍失败: ") + (error ? describe(error) : QStringLiteral("没有可读的章节")));
        ToastUtils::showError(QStringLiteral("加载书籍失败"));
        hideLoading();
        popRoute();
        co_return;
    }
    hideLoading();
    // Started only once the book is readable and not awaited, so its duration does not hold back
    // the pages.
    fw::fireAndForget(_initFollowReadingSDK(), tag + QStringLiteral("._initFollowReadingSDK"));
}

// Replaces the chapters and everything worked out from the former ones. Returns false when the
// file yields no chapters, which the caller treats as a failed opening.
QCoro::Task<bool> EpubReaderViewController::loadChapters(QString filePath)
{
    QPointer<EpubReaderViewController> self = this;
    EpubService service;
    EpubOpenedChapters opened = co_await service.openChapters(std::move(filePath));
    if (!self)
        co_return false;
    m_texts = std::move(opened.texts);
    // One null string for each chapter, to be indexed by chapter number. The count must be taken
    // here, since the chapter list is moved away below.
    m_plainTexts = QList<QString>(opened.list.chapters.size());
    m_sameTextAs.clear();
    m_cutAs.clear();
    // The offsets are stored by chapter number, so entries left from another list would answer for
    // the wrong text.
    m_fragmentOffsets.clear();
    contents.set(std::move(opened.list.contents));
    chapters.set(std::move(opened.list.chapters));
    co_return !chapters.isEmpty();
}

// Parses the file again and copies only the descriptive fields into the current model, so the
// reading progress stays as it is. When the file has no metadata either, neither the model nor
// storage is touched.
QCoro::Task<> EpubReaderViewController::_refreshBookMetadata()
{
    QPointer<EpubReaderViewController> self = this;
    EpubService service;
    const std::optional<EpubBookModel> parsed = co_await service.parseEpubFile(book().filePath);
    if (!self)
        co_return;
    if (!parsed || !parsed->hasMetadata()) {
        log(QStringLiteral("补充元数据失败: 文件中没有元数据"));
        co_return;
    }
    EpubBookModel::Changes changes;
    changes.description = parsed->description;
    changes.publisher = parsed->publisher;
    changes.language = parsed->language;
    changes.subjects = parsed->subjects;
    changes.publishDate = parsed->publishDate;
    changes.rights = parsed->rights;
    changes.contributor = parsed->contributor;
    changes.identifier = parsed->identifier;
    changes.source = parsed->source;
    book.set(book().copyWith(changes));
    EpubStorageService storage;
    // Kept in storage so that a later opening finds the metadata there and need not parse the file
    // for it.
    co_await storage.saveBook(book());
    if (!self)
        co_return;
    log(QStringLiteral("元数据补充完成: description=%1, publisher=%2, language=%3")
            .arg(book().description ? QStringLiteral("有") : QStringLiteral("无"),
                book().publisher.value_or(QStringLiteral("null")), book().language.value_or(QStringLiteral("null"))));
}

QCoro::Task<> EpubReaderViewController::_loadSettings()
{
    QPointer<EpubReaderViewController> self = this;
    EpubReaderSettingsService service;
    const EpubReaderSettings s = co_await service.getSettings();
    if (!self)
        co_return;
    fontSize.set(s.fontSize);
    lineHeight.set(s.lineHeight);
    pagePadding.set(s.pagePadding);
    // Must come before the text colour: setChosenTextColor works out the readable colour against
    // the background set at that moment.
    backgroundColor.set(s.backgroundColor());
    setChosenTextColor(s.textColor());
    backgroundImagePath.set(s.backgroundImagePath.value_or(QString()));
    isVerticalScroll.set(s.isVerticalScroll);
    clickWordAction.set(int(s.clickWordAction));
    // Not part of the stored settings, so it is off at the start of each session.
    isPageFlip.set(false);
}

// The book and chapter are read when the call is made, so callers set currentChapterIndex first.
// The result is dropped if the controller has gone by the time it arrives.
QCoro::Task<> EpubReaderViewController::loadChapterNotes()
{
    QPointer<EpubReaderViewController> self = this;
    EpubNoteService service;
    QList<EpubNoteModel> notes = co_await service.getNotesByChapter(book().id, currentChapterIndex());
    if (self)
        chapterNotes.set(std::move(notes));
}

// The index changes at once and does not wait for the animation, so callers can derive the chapter
// and save the progress straight afterwards. Without a page controller only the index moves.
void EpubReaderViewController::_moveTo(int pageIndex)
{
    currentPageIndex.set(pageIndex);
    if (m_pageController)
        m_pageController->animateToPage(pageIndex);
}

// Runs the continuation immediately when the chapter has pages, otherwise after awaitChapterPages
// reports success. If that fails, the continuation is dropped and the reader stays where it was.
void EpubReaderViewController::whenChapterCut(int chapterIndex, std::function<void()> then)
{
    if (hasPagesOf(chapterIndex)) {
        then();
        return;
    }
    // The lambda captures nothing and takes its values as parameters, because parameters are kept
    // in the coroutine frame while captures would die with the temporary lambda at the first
    // suspension.
    fw::fireAndForget(
        [](QPointer<EpubReaderViewController> self, int chapter, std::function<void()> then) -> QCoro::Task<> {
            // The controller is tested again after the wait because the continuations passed in
            // hold a plain this pointer.
            if (self && co_await self->awaitChapterPages(chapter) && self)
                then();
        }(this, chapterIndex, std::move(then)),
        tag + QStringLiteral(".chapterPages"));
}

void EpubReaderViewController::nextPage()
{
    if (pages.isEmpty())
        return;
    if (nextPageIsBeingCut(currentPageIndex())) {
        // The next page is the same chapter's, still being cut: turn once it is in.
        m_afterPartialChapter.push_back([this] { nextPage(); });
        return;
    }
    // On the last page held, the following chapter may merely be uncut. With pages up to chapter 2
    // of a 5-chapter book, next is 3, so chapter 3 is cut and the turn repeated. After chapter 4,
    // next is 5 and nothing happens, as that is the end of the book.
    if (currentPageIndex() >= pages.size() - 1) {
        // The pagination may not have reached the next chapter yet.
        const int next = pages().constLast().chapterIndex + 1;
        if (currentPageIndex() == pages.size() - 1 && next < chapters.size() && !hasPagesOf(next))
            whenChapterCut(next, [this] { nextPage(); });
        return;
    }
    _moveTo(currentPageIndex() + 1);
    updateChapterIndexFromPageIndex();
    // Not awaited, but the place is read before the save first suspends, so it is the page just
    // turned to.
    fw::fireAndForget(saveReadingProgress(), tag + QStringLiteral(".saveReadingProgress"));
}

// The mirror of nextPage: on the first page held it asks for the chapter before, unless that page
// already belongs to chapter 0.
void EpubReaderViewController::previousPage()
{
    if (pages.isEmpty())
        return;
    if (currentPageIndex() <= 0) {
        const int before = pages().constFirst().chapterIndex - 1;
        // The repeated call turns back only if putting the new pages in front has raised
        // currentPageIndex above 0.
        if (currentPageIndex() == 0 && before >= 0 && !hasPagesOf(before))
            whenChapterCut(before, [this] { previousPage(); });
        return;
    }
    _moveTo(currentPageIndex() - 1);
    updateChapterIndexFromPageIndex();
    fw::fireAndForget(saveReadingProgress(), tag + QStringLiteral(".saveReadingProgress"));
}

// Records a page without starting a turn: the page controller is told to settle on the index,
// where _moveTo would animate to it.
void EpubReaderViewController::onPageChanged(int index)
{
    currentPageIndex.set(index);
    if (m_pageController)
        m_pageController->settle(index);
    updateChapterIndexFromPageIndex();
    fw::fireAndForget(saveReadingProgress(), tag + QStringLiteral(".saveReadingProgress"));
}

void EpubReaderViewController::updateChapterIndexFromPageIndex()
{
    const int index = currentPageIndex();
    if (index < 0 || index >= pages.size())
        return;
    const int chapter = pages()[index].chapterIndex;
    // Notes are loaded and neighbouring chapters requested only when the chapter changes, so turns
    // within a chapter cost neither.
    if (chapter != currentChapterIndex()) {
        currentChapterIndex.set(chapter);
        fw::fireAndForget(loadChapterNotes(), tag + QStringLiteral(".loadChapterNotes"));
        cutNeighboursOf(chapter);
    }
}

// Goes to the first page of the chapter. An index out of range is ignored, and so is a call made
// while there are no pages at all.
void EpubReaderViewController::goToChapter(int chapterIndex)
{
    if (chapterIndex < 0 || chapterIndex >= chapters.size())
        return;
    const auto it = std::find_if(
        pages().begin(), pages().end(), [&](const EpubPageModel &p) { return p.chapterIndex == chapterIndex; });
    if (it == pages().end()) {
        // Not reached by the pagination yet: cut it now and go there.
        if (!pages.isEmpty())
            whenChapterCut(chapterIndex, [this, chapterIndex] { goToChapter(chapterIndex); });
        return;
    }
    _moveTo(it->globalPageIndex);
    // Set before the notes are loaded, since loadChapterNotes reads the chapter from here.
    currentChapterIndex.set(chapterIndex);
    fw::fireAndForget(loadChapterNotes(), tag + QStringLiteral(".loadChapterNotes"));
    fw::fireAndForget(saveReadingProgress(), tag + QStringLiteral(".saveReadingProgress"));
    cutNeighboursOf(chapterIndex);
}

// An entry without a fragment leads to the start of its chapter. One with a fragment leads to the
// page holding that id, or to the chapter start when the id is not found.
void EpubReaderViewController::goToContentsEntry(int row)
{
    if (row < 0 || row >= contents.size())
        return;
    const EpubContentsEntry entry = contents()[row];
    if (!entry.fragment) {
        goToChapter(entry.chapterIndex);
        return;
    }
    if (!pages.isEmpty() && !hasPagesOf(entry.chapterIndex)) {
        // The whole request is put off, not just the chapter move, because goToChapter would later
        // repeat itself without the fragment.
        whenChapterCut(entry.chapterIndex, [this, row] { goToContentsEntry(row); });
        return;
    }
    goToChapter(entry.chapterIndex);
    const std::optional<int> offset = fragmentOffset(entry.chapterIndex, *entry.fragment);
    // The chapter is compared because goToChapter may have returned without moving, and then no
    // page of this entry should be sought.
    if (!offset || currentChapterIndex() != entry.chapterIndex)
        return;
    // The page whose text holds the place (the last one starting at or before it).
    const EpubPageModel *target = nullptr;
    // Relies on a chapter's pages standing in text order. With pages starting at 0, 900 and 1800,
    // offset 1200 passes the first two tests and fails the third, so the second page remains.
    for (const EpubPageModel &p : pages()) {
        if (p.chapterIndex == entry.chapterIndex && p.startOffset <= *offset)
            target = &p;
    }
    if (target && target->globalPageIndex != currentPageIndex()) {
        _moveTo(target->globalPageIndex);
        fw::fireAndForget(saveReadingProgress(), tag + QStringLiteral(".saveReadingProgress"));
    }
}

// Finds where an id lies in the chapter's plain text, building the table of all its ids on first
// use and keeping it until loadChapters. The chapter index is used unchecked, so it must be valid.
std::optional<int> EpubReaderViewController::fragmentOffset(int chapterIndex, const QString &id)
{
    auto offsets = m_fragmentOffsets.find(chapterIndex);
    if (offsets == m_fragmentOffsets.end()) {
        QString html = chapters()[chapterIndex].content;
        // Null means the text is not held in the chapter itself. An empty chapter is not null and
        // is taken as it is.
        if (html.isNull() && m_texts) {
            try {
                // Read already: its pages exist.
                html = m_texts->html(chapterIndex);
            } catch (const std::exception &) {
                // Nothing is stored on a failed read, so the next request tries again.
                return std::nullopt;
            }
        }
        QHash<QString, int> found;
        // The same text rules as the pages', so the offsets are theirs.
        EpubHtmlText::plainText(html, &found);
        offsets = m_fragmentOffsets.insert(chapterIndex, std::move(found));
    }
    const auto offset = offsets->constFind(id);
    if (offset == offsets->constEnd())
        return std::nullopt;
    return *offset;
}

// Prefers the first row of the chapter itself, otherwise the first row of the nearest earlier
// chapter that has one. With rows for chapters 0, 3, 3 and 7, chapter 5 gives row 1. The result is
// -1 when no row lies at or before the chapter.
int EpubReaderViewController::contentsRowOfChapter(int chapterIndex) const
{
    int best = -1;
    int bestChapter = -1;
    for (int row = 0; row < contents.size(); ++row) {
        const int c = contents()[row].chapterIndex;
        if (c == chapterIndex)
            return row;
        if (c < chapterIndex && c > bestChapter) {
            best = row;
            bestChapter = c;
        }
    }
    return best;
}

// Note positions count characters from the start of the chapter, so the page is found by adding up
// page lengths. If no page covers the position, the reader stays at the chapter start reached
// first.
void EpubReaderViewController::goToNotePosition(const EpubNoteModel &note)
{
    if (!pages.isEmpty() && !hasPagesOf(int(note.chapterIndex))) {
        if (note.chapterIndex >= 0 && note.chapterIndex < chapters.size())
            whenChapterCut(int(note.chapterIndex), [this, note] { goToNotePosition(note); });
        return;
    }
    goToChapter(int(note.chapterIndex));
    qint64 sum = 0;
    for (const EpubPageModel &p : pages()) {
        if (p.chapterIndex != note.chapterIndex)
            continue;
        const qint64 length = p.length;
        // The end is exclusive. With pages of 500 and 480 characters, position 499 is on the first
        // page, 500 and 620 on the second, and 980 on neither.
        if (note.startPosition >= sum && note.startPosition < sum + length) {
            _moveTo(p.globalPageIndex);
            fw::fireAndForget(loadChapterNotes(), tag + QStringLiteral(".loadChapterNotes"));
            fw::fireAndForget(saveReadingProgress(), tag + QStringLiteral(".saveReadingProgress"));
            return;
        }
        sum += length;
    }
}

// Gives the place as chapter and page within the chapter, or nothing when the index points at no
// page.
std::optional<QVariantMap> EpubReaderViewController::_getCurrentReadingPosition() const
{
    const int index = currentPageIndex();
    if (pages.isEmpty() || index < 0 || index >= pages.size())
        return std::nullopt;
    const EpubPageModel &p = pages()[index];
    return QVariantMap{ { QStringLiteral("chapterIndex"), p.chapterIndex },
        { QStringLiteral("pageIndexInChapter"), p.pageIndexInChapter } };
}

// Stores the place as chapter and page within the chapter, both read before the wait so that a
// turn made meanwhile cannot mix into them. The model is updated only after storage accepts the
// write, and the write does not depend on the controller still living.
QCoro::Task<> EpubReaderViewController::saveReadingProgress()
{
    QPointer<EpubReaderViewController> self = this;
    int chapter = currentChapterIndex();
    int page = 0;
    if (currentPageIndex() >= 0 && currentPageIndex() < pages.size()) {
        chapter = pages()[currentPageIndex()].chapterIndex;
        page = pages()[currentPageIndex()].pageIndexInChapter;
    }
    const QString bookId = book().id;
    EpubStorageService storage;
    const bool ok = co_await storage.updateReadingProgress(bookId, chapter, page);
    if (!ok) {
        log(QStringLiteral("保存进度失败：存储服务返回false"), LogLevel::warn);
        co_return;
    }
    if (self) {
        EpubBookModel::Changes changes;
        changes.currentChapterIndex = chapter;
        changes.currentPosition = page;
        changes.lastReadTime = fw::Clock::instance().now();
        book.set(book().copyWith(changes));
    }
    log(QStringLiteral("保存进度成功：章节 %1，位置 %2").arg(chapter).arg(page));
}

void EpubReaderViewController::toggleToolbar()
{
    if (!wordTapGuard)
        showToolbar.set(!showToolbar());
}

void EpubReaderViewController::openDrawer()
{
    // The opener is a callback that may not be set; the toolbar is hidden in either case.
    if (m_openDrawer)
        m_openDrawer();
    showToolbar.set(false);
}

void EpubReaderViewController::openSettingsSheet()
{
    log(QStringLiteral("打开阅读设置"));
    EpubReaderSettingsPanel::show();
}

void EpubReaderViewController::openNotesDrawer()
{
    log(QStringLiteral("打开笔记抽屉"));
    // The callbacks belong to the sheet and may be called after the controller has gone, so they
    // hold a guarded pointer instead of this.
    QPointer<EpubReaderViewController> self = this;
    try {
        auto *sheet = new EpubNotesBottomSheet(
            book(),
            [self](const EpubNoteModel &note) {
                if (self)
                    self->goToNotePosition(note);
            },
            [self] {
                if (self)
                    fw::fireAndForget(self->loadChapterNotes(), tag + QStringLiteral(".loadChapterNotes"));
            });
        EpubSheetFrame::present(sheet, tag + QStringLiteral(".openNotesDrawer"));
    } catch (const std::exception &e) {
        logError(QStringLiteral("打开笔记抽屉失败: ") + QString::fromUtf8(e.what()));
        ToastUtils::showError(QStringLiteral("打开笔记功能失败"));
    }
}

void EpubReaderViewController::openBookInfo()
{
    EpubBookInfoBottomSheet::show(book());
}

// An empty range or empty text counts as no selection and clears the former one, so hasSelection
// is true only together with a real text and range.
void EpubReaderViewController::handleTextSelection(const QString &text, int start, int end)
{
    if (start != end && !text.isEmpty()) {
        selectedText.set(text);
        selectionStart.set(start);
        selectionEnd.set(end);
        hasSelection.set(true);
    } else {
        clearSelection();
    }
}

void EpubReaderViewController::clearSelection()
{
    selectedText.set(QString());
    selectionStart.set(0);
    selectionEnd.set(0);
    hasSelection.set(false);
}

QCoro::Task<bool> EpubReaderViewController::saveReaderSettings()
{
    EpubReaderSettings s;
    s.fontSize = fontSize();
    s.lineHeight = lineHeight();
    s.pagePadding = pagePadding();
    // The colour the user chose is stored, not textColor, which may have been adapted to the
    // background. Saving the adapted one would lose the choice at the next opening.
    s.textColorValue = qint64(quint32(m_chosenText.rgba()));
    // Going through quint32 keeps the value positive: opaque white is stored as 4294967295, not
    // -1.
    s.backgroundColorValue = qint64(quint32(backgroundColor().rgba()));
    // An empty path leaves the field unset, which _loadSettings turns back into an empty string.
    if (!backgroundImagePath().isEmpty())
        s.backgroundImagePath = backgroundImagePath();
    s.isVerticalScroll = isVerticalScroll();
    s.clickWordAction = clickWordAction();
    EpubReaderSettingsService service;
    const bool ok = co_await service.saveSettings(s);
    if (!ok)
        log(QStringLiteral("保存设置失败: 存储写入失败"), LogLevel::warn);
    co_return ok;
}

// Keeps two colours: the choice, and the readable version of it that is shown. The second depends
// on the background, so this must run again whenever the background changes.
void EpubReaderViewController::setChosenTextColor(QColor colour)
{
    m_chosenText = colour;
    textColor.set(EpubReaderPalette::readableText(colour, backgroundColor()));
}

QCoro::Task<> EpubReaderViewController::setBackgroundColor(QColor colour)
{
    backgroundColor.set(colour);
    // Passes the unchanged choice again to fit it to the new background. A text colour adapted for
    // a dark page can thus return to the chosen one on a light page.
    setChosenTextColor(m_chosenText);
    backgroundImagePath.set(QString());
    co_await saveReaderSettings();
}

QCoro::Task<> EpubReaderViewController::pickBackgroundImage()
{
    QPointer<EpubReaderViewController> self = this;
    std::exception_ptr error;
    try {
        ImagePicker picker;
        const std::optional<QString> picked = co_await picker.pickBackgroundImage();
        // Closing the picker without a choice is no error and leaves the current background alone.
        if (!self || !picked)
            co_return;
        const QString folder = QDir(fw::AppPaths::documentsDir()).filePath(QStringLiteral("epub_backgrounds"));
        if (!QDir().mkpath(folder)) {
            // This way out comes before placePicked, so the picked file is removed here instead of
            // being left behind.
            QFile::remove(*picked);
            throw std::runtime_error("无法创建背景目录");
        }
        // The time in milliseconds gives a later picture a path of its own, so backgroundImagePath
        // changes with it even though the folder is the same.
        const QString target
            = QDir(folder).filePath(QStringLiteral("background_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
        ImagePicker::placePicked(*picked, target);
        backgroundImagePath.set(target);
        co_await saveReaderSettings();
        if (!self)
            co_return;
        ToastUtils::showSuccess(QStringLiteral("背景图片设置成功"));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logError(QStringLiteral("选择图片失败: ") + describe(error));
        ToastUtils::showError(QStringLiteral("选择图片失败"));
    }
}

QCoro::Task<> EpubReaderViewController::resetSettings()
{
    QPointer<EpubReaderViewController> self = this;
    // Raised before the values change, so relayOutForSize starts no layout of its own meanwhile.
    // Without a known page size no layout follows below, so the flag stays down.
    m_layoutRequested = m_lastPageSize.has_value();
    fontSize.set(16);
    lineHeight.set(1.6);
    pagePadding.set(20);
    backgroundColor.set(QColor::fromRgba(EpubReaderPalette::defaultBackground));
    setChosenTextColor(QColor::fromRgba(EpubReaderPalette::defaultText));
    backgroundImagePath.set(QString());
    isVerticalScroll.set(false);
    isPageFlip.set(false);
    clickWordAction.set(0);
    const bool saved = co_await saveReaderSettings();
    if (!self)
        co_return;
    // The pages are cut again even if saving failed, because the defaults are already in force on
    // screen.
    if (const std::optional<QSizeF> size = layoutSize())
        fw::fireAndForget(initializePagination(*size, true), tag + QStringLiteral(".initializePagination"));
    // Defaults that were not kept would be gone at the next opening: that is no success.
    if (!saved) {
        LogUtils::printErrorStack(QStringLiteral("恢复默认设置失败: 设置未能保存"), {},
            QStringLiteral("EpubReaderViewController.resetSettings"));
        ToastUtils::showError(QStringLiteral("恢复默认设置失败"));
        co_return;
    }
    ToastUtils::showSuccess(QStringLiteral("已恢复为默认设置"));
}

// Does nothing, saving included, before a first page size is known.
QCoro::Task<> EpubReaderViewController::applyReaderSettingsAndRepaginate(bool showToast)
{
    if (!m_lastPageSize)
        co_return;
    // The layout follows once the settings are saved; the screen asks for no other meanwhile.
    m_layoutRequested = true;
    QPointer<EpubReaderViewController> self = this;
    co_await saveReaderSettings();
    if (!self)
        co_return;
    co_await _repaginateKeepingPosition();
    if (self && showToast)
        ToastUtils::showSuccess(QStringLiteral("已重新分页"));
}

// Writes the shown place into the model as chapter and page within the chapter before the pages
// are replaced, since an index into the old page list means nothing in the new one.
QCoro::Task<> EpubReaderViewController::_repaginateKeepingPosition()
{
    if (const std::optional<QVariantMap> position = _getCurrentReadingPosition()) {
        EpubBookModel::Changes changes;
        changes.currentChapterIndex = position->value(QStringLiteral("chapterIndex")).toInt();
        changes.currentPosition = position->value(QStringLiteral("pageIndexInChapter")).toInt();
        book.set(book().copyWith(changes));
        currentChapterIndex.set(int(*changes.currentChapterIndex));
    }
    if (const std::optional<QSizeF> size = layoutSize())
        co_await initializePagination(*size, true, m_textScaler);
}

// Prefers the size the screen reports now over the last one used, which may be outdated. An empty
// report is ignored, and nothing is returned until a first size is known.
std::optional<QSizeF> EpubReaderViewController::layoutSize() const
{
    if (!m_lastPageSize)
        return std::nullopt;
    if (m_pageSizeSource)
        if (const std::optional<QSizeF> size = m_pageSizeSource(); size && !size->isEmpty())
            return size;
    return m_lastPageSize;
}

QCoro::Task<> EpubReaderViewController::relayOutForSize(QSizeF size)
{
    // The same size needs no new pages, and a layout already requested will replace these pages
    // anyway.
    if ((m_lastPageSize && *m_lastPageSize == size) || m_layoutRequested)
        co_return;
    if (currentPageIndex() >= 0 && currentPageIndex() < pages.size()) {
        const EpubPageModel &shown = pages()[currentPageIndex()];
        EpubBookModel::Changes changes;
        changes.currentChapterIndex = shown.chapterIndex;
        changes.currentPosition = shown.pageIndexInChapter;
        book.set(book().copyWith(changes));
        currentChapterIndex.set(shown.chapterIndex);
        // The text offset survives a new size where a page number does not: offset 1500 is on page
        // 3, counted from 0, at 500 characters a page, but on page 1 at 1000.
        m_anchorOffset = shown.startOffset;
    }
    co_await initializePagination(size, true, m_textScaler);
}

// Saves the place if there was a page controller, then ends pagination, recording and speech
// before the base class closes.
void EpubReaderViewController::onClose()
{
    if (m_pageController) {
        m_pageController->deleteLater();
        fw::fireAndForget(saveReadingProgress(), tag + QStringLiteral(".saveReadingProgress"));
    }
    // Moving the run number on marks pagination begun under the former one as outdated; m_ttsRun
    // does the same for speech.
    ++m_paginationRun;
    stopCutting();
    ++m_ttsRun;
    _cancelRecordingClock();
    if (isRecording())
        fw::fireAndForget(_cleanupFollowReading(), tag + QStringLiteral("._cleanupFollowReading"));
    if (m_speech)
        fw::fireAndForget(m_speech->stop(), tag + QStringLiteral(".stopTts"));
    BaseController::onClose();
}
