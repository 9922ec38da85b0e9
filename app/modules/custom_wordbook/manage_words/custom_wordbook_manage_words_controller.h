#pragma once

#include "base/base_controller.h"
#include "base/model/wordbook_word_records.h"
#include "framework/observable.h"
#include "modules/custom_wordbook/custom_wordbook.h"
#include "modules/custom_wordbook/custom_wordbook_service.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class HttpUtils;

/// The words of one custom wordbook, page by page, filtered by the search field, with removal of
/// single words or a selection. A public book that falls under 30 words is switched to private.
///
/// Further pages keep the keyword of the first page on screen; a further page that a first-page
/// load overtook is dropped; a search typed while a first page loads is loaded after it.
class CustomWordbookManageWordsController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("CustomWordbookManageWordsController");
    static constexpr int pageSize = 20;
    static constexpr int customEventDelayMs = 1000;
    static constexpr int minPublicWords = 30;
    static constexpr double loadMoreThreshold = 200;

    explicit CustomWordbookManageWordsController(
        CustomWordbook book, HttpUtils *http = nullptr, QObject *parent = nullptr);

    void onInit() override;
    void onClose() override;

    const CustomWordbook book;
    fw::Observable<QString> searchController;
    fw::ObservableList<QString> selectedWordIds;
    fw::Observable<bool> isSelectionMode{ false };
    fw::ObservableList<RerororWord> words;
    fw::Observable<int> totalWordCount{ 0 };
    fw::Observable<int> currentPage{ 1 };
    fw::Observable<int> totalPages{ 1 };
    fw::Observable<bool> isLoadingMore{ false };
    fw::Observable<bool> hasMore{ true };

    QCoro::Task<> _loadWords(bool isLoadMore = false, std::optional<QString> keyword = std::nullopt, int page = 1);
    QCoro::Task<> loadMoreWords();
    void searchWords(const QString &text);
    void clearSearch();
    void toggleWordSelection(const QString &wordId);
    void enterSelectionMode();
    void exitSelectionMode();
    void selectAll();
    QCoro::Task<bool> deleteSingleWord(RerororWord word);
    QCoro::Task<bool> deleteSelectedWords();
    bool isWordbookCurrentlyPublic() const { return _isWordbookCurrentlyPublic; }

private:
    /// One removal request for `ids`; `single` names the one word removed, none for the selection.
    QCoro::Task<bool> _removeWords(QStringList ids, std::optional<QString> single);
    QCoro::Task<> _handlePostDeletionAdjustments();
    QCoro::Task<> _ensurePublicWordCountLimit();
    void _refreshMyVocabularyPage();
    void _decreaseWordCount(int count);
    void _clearWordData();
    void _listenToCustomWordbookEvents();
    /// Removes the given ids from the loaded words; the numbers before and after.
    QPair<qsizetype, qsizetype> _removeLoaded(const QStringList &ids);

    CustomWordbookService service;
    bool _isWordbookCurrentlyPublic;
    bool _isAdjustingVisibility = false;
    int m_firstPageGeneration = 0;
    bool m_searchPending = false;
    /// The keyword of the first page on screen (none: unfiltered).
    std::optional<QString> m_shownKeyword;
    std::optional<QString> m_loadingKeyword;
};
