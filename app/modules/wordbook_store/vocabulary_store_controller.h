#pragma once

#include "base/base_controller.h"
#include "base/bean/wordbook.h"
#include "base/bean/wordbooks_bean.h"
#include "base/model/vocabulary_category.h"
#include "framework/observable.h"
#include "modules/wordbook_store/vocabulary_store_api.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class EffectRandom;
class HttpUtils;
class ScrollController;

/// The wordbook store: the whole catalogue fetched once per load, then every category, search and
/// page computed on the device (public, reviewed books only, pages of 20 appended on scrolling).
/// With "全部" the books are shuffled once per catalogue load or category change and paged over
/// that order, so no book shows twice or goes missing while paging or searching.
class VocabularyStoreController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("VocabularyStoreController");
    static constexpr int defaultPageSize = 20;
    /// The next page is asked for within this distance of the end of the list.
    static constexpr double loadMoreThreshold = 200;

    /// `http` null: the client singleton; `random` null: an EffectRandom of its own.
    explicit VocabularyStoreController(
        HttpUtils *http = nullptr, std::shared_ptr<EffectRandom> random = nullptr, QObject *parent = nullptr);
    ~VocabularyStoreController() override;

    void onInit() override;
    void onClose() override;

    fw::Observable<VocabularyCategory> selectedCategory{ VocabularyCategory::all };
    fw::ObservableList<Wordbook> vocabularyBooks;
    fw::ObservableList<WordbooksBean> wordBookBeans;
    fw::Observable<QString> searchQuery;
    fw::ObservableList<QString> categories;
    fw::Observable<QString> selectedCategoryName;
    fw::Observable<int> currentPage{ 1 };
    int pageSize = defaultPageSize;
    fw::Observable<bool> hasMoreData{ true };
    fw::Observable<bool> isLoadingMore{ false };
    bool isLoadingInitialData = false;
    fw::Observable<QSet<QString>> addingBookIds;
    ScrollController *scrollController() const { return m_scrollController; }

    /// A full reload from the server.
    QCoro::Task<> refreshData();
    /// `query` as typed (not trimmed), then a fresh first page.
    void updateSearchQuery(const QString &query);
    /// "全部": no category filter.
    void selectCategory();
    /// A server category name (the selector becomes `other`).
    void selectCategoryByName(const QString &name);
    QCoro::Task<> loadMoreVocabularyBooks();
    /// Adds the book to the user's wordbooks; one request per id at a time.
    QCoro::Task<> addVocabularyBook(QString wordbookId);
    bool isBookAdding(const QString &wordbookId) const { return addingBookIds().contains(wordbookId); }

    /// One filtered page of the catalogue; never throws (an error gives an empty page).
    QList<Wordbook> getVocabularyBooks(VocabularyCategory category, const std::optional<QString> &categoryName,
        int page, int pageSize, const std::optional<QString> &searchQuery);

    /// The Chinese display text of a category value.
    static QString categoryText(VocabularyCategory category);
    /// Ascending by UTF-16 code units, "其它" placed before the last of the other names.
    static QStringList _sortCategories(const QSet<QString> &names);

private:
    QCoro::Task<> _loadInitialData();
    QCoro::Task<> _fetchCatalogue();
    QCoro::Task<> _loadVocabularyBooks(bool loadMore = false);
    void _startFirstPage();
    void _setupScrollListener();
    void _updateBookAddedStatus(const QString &wordbookId);
    void _clearStoreData();
    QList<Wordbook> _flattenedPublicBooks() const;
    void _applyShuffledOrder(QList<Wordbook> &books);

    VocabularyStoreApi m_api;
    std::shared_ptr<EffectRandom> m_random;
    ScrollController *m_scrollController;
    std::optional<QString> m_currentUserId;
    /// The "全部" order: positions into the public books, drawn once per catalogue or category.
    QList<int> m_allOrder;
    bool m_allOrderValid = false;
};
