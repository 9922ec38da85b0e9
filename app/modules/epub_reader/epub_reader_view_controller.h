#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/epub_reader/epub_page_controller.h"
#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_chapter_model.h"
#include "modules/epub_reader/models/epub_note_model.h"
#include "modules/epub_reader/models/epub_page_model.h"
#include "modules/epub_reader/services/epub_note_service.h"
#include "modules/epub_reader/services/epub_paginator.h"
#include "modules/epub_reader/services/epub_reader_settings_service.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "utils/image_picker.h"
#include "modules/epub_reader/epub_reader_palette.h"

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>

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
    fw::ObservableList<EpubPageModel> pages;
    fw::Observable<int> currentChapterIndex{ 0 };
    fw::Observable<int> currentPageIndex{ 0 };
    fw::Observable<int> paginationVersion{ 0 };
    fw::Observable<bool> showToolbar{ false };
    fw::Observable<double> fontSize{ 16 };
    fw::Observable<double> lineHeight{ 1.6 };
    fw::Observable<double> pagePadding{ 20 };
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

    EpubPageController *pageController() const { return m_pageController; }
    std::optional<QSizeF> lastPageSize() const { return m_lastPageSize; }
    std::optional<double> textScaler() const { return m_textScaler; }
    /// Completes when the running background pass has published (or was superseded).
    bool backgroundPassRunning() const { return m_backgroundRunning; }

    void onInit() override;
    void onClose() override;

    QCoro::Task<> _initializeReader(EpubBookModel argument);
    QCoro::Task<> _refreshBookMetadata();
    QCoro::Task<> _loadSettings();
    QCoro::Task<> loadChapterNotes();

    void nextPage();
    void previousPage();
    /// The page area reports the page it shows (swipe, turn gesture or an animated turn).
    void onPageChanged(int index);
    void updateChapterIndexFromPageIndex();
    void goToChapter(int chapterIndex);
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

    void handleTextSelection(const QString &text, int start, int end);
    void clearSelection();

    QCoro::Task<> saveReaderSettings();
    QCoro::Task<> setBackgroundColor(QColor colour);
    QCoro::Task<> pickBackgroundImage();
    QCoro::Task<> resetSettings();
    QCoro::Task<> applyReaderSettingsAndRepaginate(bool showToast);
    QCoro::Task<> _repaginateKeepingPosition();

    /// Lays the book out for a page area of `size`; see the text pagination rules.
    QCoro::Task<> initializePagination(
        QSizeF size, bool force = false, std::optional<double> textScaler = std::nullopt);
    QCoro::Task<> _paginateRemainingChapters(QList<EpubPageModel> quickPages, QSet<int> done, QSizeF size, int run);

    /// The paginator of the current settings and text scale.
    EpubPaginator paginator() const;
    /// The chapter's plain text, cached per pagination settings.
    QString plainTextOf(int chapterIndex);
    /// Pages of one chapter as models numbered within it.
    QList<EpubPageModel> paginateChapter(const EpubPaginator &paginator, int chapterIndex, QSizeF size);
    /// Layout calls of the last pagination (benchmarks).
    qint64 layoutCalls() const { return m_layoutCalls; }

    EpubService &epubService() { return m_epubService; }
    EpubStorageService &storage() { return m_storage; }

private:
    void _moveTo(int pageIndex);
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
    QList<QString> m_plainTexts;
    int m_paginationRun = 0;
    bool m_backgroundRunning = false;
    qint64 m_layoutCalls = 0;
};
