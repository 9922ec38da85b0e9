#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "global/services/follow_reading_result.h"
#include "modules/epub_reader/epub_page_controller.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_chapter_model.h"
#include "modules/epub_reader/models/epub_note_model.h"
#include "modules/epub_reader/models/epub_page_model.h"
#include "modules/epub_reader/services/epub_chapter_texts.h"
#include "modules/epub_reader/services/epub_note_service.h"
#include "modules/epub_reader/services/epub_paginator.h"
#include "modules/epub_reader/services/epub_reader_settings_service.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "utils/image_picker.h"

#include <memory>

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>

#include <QCoroTask>
#include <QFuture>

#include <atomic>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QThreadPool;
class SpeechPlayback;

/// The reader of one book on "/epub-reader/view": chapters, pagination, the current chapter and
/// page, the saved position, the chapter's notes, the reader settings and the selection.
class EpubReaderViewController : public BaseController {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("EpubReaderViewController");

    /// `routeArguments`: the route's arguments, a map whose "book" holds the `EpubBookModel`.
    explicit EpubReaderViewController(QVariant routeArguments = {}, QObject *parent = nullptr);
    ~EpubReaderViewController() override;

    fw::Observable<EpubBookModel> book;
    fw::ObservableList<EpubChapterModel> chapters;
    /// The table of contents as the book gives it, every depth, each entry linked to a chapter;
    /// set with `chapters` (before them), empty for a book without one that leads anywhere.
    fw::ObservableList<EpubContentsEntry> contents;
    fw::ObservableList<EpubPageModel> pages;
    fw::Observable<int> currentChapterIndex{ 0 };
    fw::Observable<int> currentPageIndex{ 0 };
    fw::Observable<int> paginationVersion{ 0 };
    fw::Observable<bool> showToolbar{ false };
    fw::Observable<double> fontSize{ 16 };
    fw::Observable<double> lineHeight{ 1.6 };
    fw::Observable<double> pagePadding{ 20 };
    /// The colour the text is drawn in: the learner's, made readable on the background.
    fw::Observable<QColor> textColor{ EpubReaderPalette::initialText() };
    fw::Observable<QColor> backgroundColor{ QColor::fromRgba(EpubReaderPalette::defaultBackground) };
    fw::Observable<QString> backgroundImagePath;
    fw::Observable<bool> isVerticalScroll{ false };
    fw::Observable<bool> isPageFlip{ false };
    fw::Observable<int> clickWordAction{ 0 };
    fw::Observable<QString> selectedText;
    fw::Observable<int> selectionStart{ 0 };
    fw::Observable<int> selectionEnd{ 0 };
    fw::Observable<bool> hasSelection{ false };
    fw::ObservableList<EpubNoteModel> chapterNotes;
    /// Set for 300 ms after a word tap.
    bool wordTapGuard = false;

    // Read-aloud and follow reading of a selection.
    static constexpr qint64 wordTapGuardMs = 300;
    static constexpr qint64 recordingTickMs = 1000;
    fw::Observable<bool> isSpeaking{ false };
    bool ttsSheetOpen = false;
    /// The range being read aloud, as offsets within the spoken text.
    fw::Observable<int> ttsHighlightStart{ 0 };
    fw::Observable<int> ttsHighlightEnd{ 0 };
    /// The same range as chapter offsets of the selection it came from (what a page draws).
    int ttsChapterStart = 0;
    int ttsChapterEnd = 0;
    fw::Observable<bool> isEngineReady{ false };
    fw::Observable<bool> isRecording{ false };
    fw::Observable<int> recordingDuration{ 0 };
    fw::Observable<std::optional<QString>> recordingPath;
    std::optional<QString> followReadingText;
    fw::Observable<std::optional<FollowReadingResult>> followReadingResult;
    fw::Observable<bool> isEvaluating{ false };

    EpubPageController *pageController() const { return m_pageController; }
    std::optional<QSizeF> lastPageSize() const { return m_lastPageSize; }
    std::optional<double> textScaler() const { return m_textScaler; }
    /// Whether a pagination is still cutting the book (set until the last chapter is in `pages`).
    bool backgroundPassRunning() const { return m_backgroundRunning; }
    /// Whether the chapter being read or its neighbours are still being cut.
    bool quickPassRunning() const { return m_quickRunning; }

    void onInit() override;
    void onClose() override;

    QCoro::Task<> _initializeReader(EpubBookModel argument);
    QCoro::Task<> _refreshBookMetadata();
    QCoro::Task<> _loadSettings();
    QCoro::Task<> loadChapterNotes();
    /// Reads the book's package and contents into `chapters`; their texts are read when a chapter
    /// is laid out. False when the book has no chapter to read.
    QCoro::Task<bool> loadChapters(QString filePath);
    /// Where the chapters' texts come from (none for a book read whole by the tolerant reader).
    const std::shared_ptr<EpubChapterTexts> &chapterTexts() const { return m_texts; }
    /// Shown in place of a chapter whose text cannot be read.
    static inline const QString unreadableChapterText = QStringLiteral("本章内容无法读取（文件已损坏或无法解码）");

    void nextPage();
    void previousPage();
    /// The page area reports the page it shows (swipe, turn gesture or an animated turn).
    void onPageChanged(int index);
    void updateChapterIndexFromPageIndex();
    void goToChapter(int chapterIndex);
    /// Moves to the chapter of contents entry `row`, at the place its fragment names when the
    /// chapter's pages know it.
    void goToContentsEntry(int row);
    /// The contents row that stands for `chapterIndex`: the first entry of that chapter, else the
    /// last entry before it in reading order; -1 when none does.
    int contentsRowOfChapter(int chapterIndex) const;
    void goToNotePosition(const EpubNoteModel &note);
    QCoro::Task<> saveReadingProgress();
    std::optional<QVariantMap> _getCurrentReadingPosition() const;

    void toggleToolbar();
    void openDrawer();
    void openSettingsSheet();
    void openNotesDrawer();
    void openBookInfo();
    /// The screen opens and closes its chapter drawer through these.
    void setDrawerHandler(std::function<void()> open) { m_openDrawer = std::move(open); }
    /// The screen tells the size a page is drawn at in the current turn mode (a settings change
    /// lays out for it).
    void setPageSizeSource(std::function<std::optional<QSizeF>()> source) { m_pageSizeSource = std::move(source); }

    void handleTextSelection(const QString &text, int start, int end);
    void clearSelection();

    void handleWordClick(const QString &word);
    void openDictionaryDrawer(const QString &word);
    void openTranslateDrawer(const QString &text);
    void openTextCheckDrawer(const QString &text);
    QCoro::Task<> speakSelectedText(QString text);
    QCoro::Task<> stopTts();
    void resetTtsBottomSheetState();
    /// `spokenLength`: characters of the text being spoken (the wait's limit grows with it).
    QCoro::Task<> _waitForTtsCompletion(int spokenLength);
    /// Milliseconds the read-aloud of `length` characters may take: 100 a character, 1 s to 60 s.
    static qint64 ttsWaitLimitMs(int length);
    static QString _detectLanguage(const QString &text);
    QCoro::Task<> _initFollowReadingSDK();
    QCoro::Task<> openFollowReadingDialog(QString text);
    QCoro::Task<> startFollowReadingRecording();
    QCoro::Task<std::optional<QString>> stopFollowReadingRecording();
    void playFollowReadingRecording();
    QCoro::Task<> _playFollowReadingOriginal(QString text);
    QCoro::Task<> _handleFollowReadingResult(QString json);
    QCoro::Task<> _cleanupFollowReading();
    /// `start`, `end`: chapter offsets of the selection; `chapterIndex`: the chapter of the page
    /// it was made on (the current chapter when negative).
    QCoro::Task<> createNote(QString selectedText, int start, int end, int chapterIndex = -1);
    QCoro::Task<std::optional<QVariantMap>> _showNoteEditDialog(QString selectedText);
    QCoro::Task<> deleteNote(QString noteId);
    /// The speech road of read-aloud (tests hand in a fake).
    void setSpeechPlayback(std::shared_ptr<SpeechPlayback> speech) { m_speech = std::move(speech); }
    SpeechPlayback *speech() const { return m_speech.get(); }
    /// The chapter shown on the page at `pageIndex` (the current one when out of range).
    int chapterOfPage(int pageIndex) const;

    /// The text colour the learner keeps (what is stored), shown as far as it reads well.
    QColor chosenTextColor() const { return m_chosenText; }
    void setChosenTextColor(QColor colour);
    QCoro::Task<bool> saveReaderSettings();
    QCoro::Task<> setBackgroundColor(QColor colour);
    QCoro::Task<> pickBackgroundImage();
    QCoro::Task<> resetSettings();
    QCoro::Task<> applyReaderSettingsAndRepaginate(bool showToast);
    QCoro::Task<> _repaginateKeepingPosition();

    /// Lays the book out for a page area of `size`; see the text pagination rules. Completes once
    /// the page to show is laid out and shown; the rest of the book follows on the workers.
    QCoro::Task<> initializePagination(
        QSizeF size, bool force = false, std::optional<double> textScaler = std::nullopt);
    QCoro::Task<> _paginateRemainingChapters(QList<EpubPageModel> quickPages, QSet<int> done, QSizeF size, int run);

    /// Lays the book out again for a page area of `size`, at the page that holds the text shown now.
    QCoro::Task<> relayOutForSize(QSizeF size);

    /// What a paginator needs, copied to the workers.
    struct CutSettings {
        double fontSize = 16;
        double lineHeight = 1.6;
        double pagePadding = 20;
        double textScale = 1;
        EpubPaginator paginator() const;
    };
    /// One chapter's paging as it moves between the UI thread and a worker.
    struct ChapterCut {
        int chapter = 0;
        CutSettings settings;
        std::optional<QString> title;
        QString html; ///< read when `plainText` is null
        std::shared_ptr<EpubChapterTexts> texts; ///< where `html` comes from when it is null
        QString plainText;
        /// `plainText` is only the chapter's opening (whole paragraphs of it): the first pages
        /// were cut from it, and the whole text is read before the cut goes on.
        bool opening = false;
        EpubPaginator::Cursor cursor;
        QList<EpubPageModel> pages;
        qint64 layoutCalls = 0;
    };

    /// The paginator of the current settings and text scale.
    EpubPaginator paginator() const;
    /// Workers that cut chapters at once (one core is left to the UI thread).
    static int cuttingThreads();
    /// The pool those workers belong to (tests hold it to see what a call does before they run).
    static QThreadPool *cuttingPool();
    /// Cutting jobs the workers have finished since the process started (tests and benchmarks:
    /// what other work on the app's threads waited behind). Any thread.
    static qint64 cutsDone();
    /// The chapter's plain text, cached per pagination settings. Reads an unread chapter on the
    /// calling thread; awaitChapterPages reads it on a worker.
    QString plainTextOf(int chapterIndex);
    /// The first chapter with the same text (the same archive entry, or equal HTML): itself when
    /// none before it has.
    int sameTextAs(int chapterIndex) const;
    /// The chapter whose cut this one's pages copy: the first with its text and its title block.
    int cutAs(int chapterIndex) const;
    /// Whether `pages` holds the chapter's pages.
    bool hasPagesOf(int chapterIndex) const;
    /// Whether the page after `pageIndex` is still being cut: it is the last page cut so far of
    /// the chapter the pagination opened at, whose rest follows.
    bool nextPageIsBeingCut(int pageIndex) const;
    /// Cuts a chapter the pagination has not reached yet (its text read on a worker if needed) and
    /// adds its pages; true once `pages` holds them.
    QCoro::Task<bool> awaitChapterPages(int chapterIndex);
    /// Pages of one chapter as models numbered within it.
    QList<EpubPageModel> paginateChapter(const EpubPaginator &paginator, int chapterIndex, QSizeF size);
    /// Layout calls of the last pagination (benchmarks).
    qint64 layoutCalls() const { return m_layoutCalls; }

    EpubService &epubService() { return m_epubService; }
    EpubStorageService &storage() { return m_storage; }

private:
    CutSettings cutSettings() const;
    ChapterCut newCut(int chapterIndex) const;
    /// Cuts on a worker until `pages` pages and past `offset` (negative: the whole chapter).
    QFuture<ChapterCut> startCut(ChapterCut job, QSizeF size, int pages, int offset) const;
    /// Keeps a finished cut's plain text (for the next layout) and its layout count.
    void keepCut(const ChapterCut &cut);
    /// Replaces `pages`, staying on the page shown (same chapter and page number).
    void publishKeepingPage(const QList<EpubPageModel> &merged, const QString &movedLog);
    /// Tells the running cuts to stop: their results would be superseded.
    void stopCutting();
    QCoro::Task<> _finishQuickPass(ChapterCut first, std::optional<QFuture<ChapterCut>> before,
        std::optional<QFuture<ChapterCut>> after, QSizeF size, int run);
    void _moveTo(int pageIndex);
    /// Where element `id` of the chapter starts in its plain text, or none.
    std::optional<int> fragmentOffset(int chapterIndex, const QString &id);
    /// Runs `then` once the chapter's pages are in `pages` (at once when they are).
    void whenChapterCut(int chapterIndex, std::function<void()> then);
    void computeSameTexts() const;
    /// `cut`'s pages as the pages of `chapterIndex` (the same text, so the same spans).
    static QList<EpubPageModel> pagesAs(const QList<EpubPageModel> &cut, int chapterIndex);
    /// `base` with the chapters cut on demand in this pagination added.
    QList<EpubPageModel> withChaptersOnDemand(std::map<int, QList<EpubPageModel>> base) const;
    /// Cuts the current chapter's neighbours when the pagination has not reached them yet.
    void cutNeighboursOf(int chapterIndex);
    void _resetTtsState();
    void _startRecordingClock();
    void _cancelRecordingClock();
    QCoro::Task<> _yieldToUi();

    QVariant m_routeArguments;
    EpubService m_epubService;
    EpubStorageService m_storage;
    EpubNoteService m_noteService;
    EpubReaderSettingsService m_settingsService;
    ImagePicker m_imagePicker;
    QPointer<EpubPageController> m_pageController;
    std::optional<QSizeF> m_lastPageSize;
    std::optional<double> m_textScaler;
    std::function<void()> m_openDrawer;
    std::function<std::optional<QSizeF>()> m_pageSizeSource;
    /// The size to lay out for now: the screen's page size, else the last one laid out for.
    std::optional<QSizeF> layoutSize() const;
    QList<QString> m_plainTexts;
    mutable QList<int> m_sameTextAs;
    mutable QList<int> m_cutAs;
    std::shared_ptr<EpubChapterTexts> m_texts;
    /// The element ids of the chapters a contents entry has jumped into, by chapter.
    QHash<int, QHash<QString, int>> m_fragmentOffsets;
    /// Chapters cut out of turn in this pagination (a jump, a turn across a chapter's end).
    std::map<int, QList<EpubPageModel>> m_onDemand;
    QHash<int, QFuture<ChapterCut>> m_onDemandCuts;
    /// The chapter the pagination opened at while only its first pages are in `pages`, and what
    /// waits for its rest (a turn past its last page cut so far).
    std::optional<int> m_partialChapter;
    std::vector<std::function<void()>> m_afterPartialChapter;
    int m_paginationRun = 0;
    bool m_backgroundRunning = false;
    bool m_quickRunning = false;
    std::shared_ptr<std::atomic_bool> m_stopCutting = std::make_shared<std::atomic_bool>(false);
    /// A chapter offset the next pagination opens at, in place of the saved page number.
    std::optional<int> m_anchorOffset;
    /// A settings change will lay the book out (after its save): no resize layout meanwhile.
    bool m_layoutRequested = false;
    QColor m_chosenText = QColor::fromRgba(EpubReaderPalette::defaultText);
    qint64 m_layoutCalls = 0;
    std::shared_ptr<SpeechPlayback> m_speech;
    /// Moved on by every read-aloud start and stop: an older wait does not end a newer one.
    quint64 m_ttsRun = 0;
    quint64 m_recordingClock = 0;
    quint64 m_recordAttempt = 0;
    quint64 m_wordTapRun = 0;
};
