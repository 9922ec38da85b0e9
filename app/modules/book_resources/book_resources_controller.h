#pragma once

#include "base/base_controller.h"
#include "design/icon_name.h"
#include "framework/observable.h"
#include "modules/book_resources/book_resources_api.h"
#include "modules/book_resources/models/book_resource_models.h"
#include "widgets/scroll_controller.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

/// The catalogue list: pages of approved book files by search text and category, the category
/// filters met so far, and the near-end paging of the grid. Log tag "BookResourcesController".
///
/// Every refresh takes a new number; an answer of an older refresh, or of a next-page load begun
/// before the newest refresh, is dropped, so the list always matches the current search and
/// category.
class BookResourcesController : public BaseController {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("BookResourcesController");
    /// How close to the end of the grid a scroll asks for the next page.
    static constexpr double nearEndPx = 200;
    /// The detail screen slides in this long.
    static constexpr int detailSlideMs = 300;
    static inline const QString refreshFailedText = QStringLiteral("加载图书资源失败，请稍后重试");
    /// The six labels offered first, in this order, when they were met.
    static const QStringList &fixedLabels();

    /// `api` null: one built on the shared client.
    explicit BookResourcesController(BookResourcesApi *api = nullptr, QObject *parent = nullptr);
    ~BookResourcesController() override;

    fw::ObservableList<BookResourceResponse> resources;
    fw::Observable<bool> isLoadingMore{ false };
    fw::Observable<int> currentPage{ 1 };
    fw::Observable<bool> hasMore{ true };
    fw::Observable<QString> searchKeyword;
    /// A label; empty means all.
    fw::Observable<QString> selectedCategory;
    fw::ObservableList<QString> categories;
    /// Labels met in loaded entries, in the order first met; emptied only by `clearFilter`.
    const QStringList &seenCategories() const { return m_seenCategories; }
    ScrollController *scrollController() const { return m_scrollController; }

    void onInit() override;
    void onClose() override;

    QCoro::Task<> loadResources(bool isRefresh = false);
    QCoro::Task<> refreshResources();
    QCoro::Task<> loadMoreResources();
    QCoro::Task<> filterByCategory(QString label);
    QCoro::Task<> searchResources(QString text);
    QCoro::Task<> clearFilter();
    /// What the search field's change callback does: one UTF-16 code unit is ignored, anything
    /// else (the empty text too) searches at once.
    void onSearchChanged(const QString &text);
    /// Pushes the detail screen of `entry` with a 300 ms slide.
    void openResourceDetail(const BookResourceResponse &entry);

    static IconName getCategoryIcon(const QString &label);
    static QString _toEnglish(const QString &label) { return BookResourceCategories::keyOf(label); }

private:
    void _setupScrollListener();
    void _extractCategories();
    /// Appends or replaces with `page`'s records and moves the paging on.
    void _applyPage(const PageBookResourceResponse &page, bool replace);
    std::optional<QString> _categoryArgument() const;
    std::optional<QString> _keywordArgument() const;
    BookResourcesApi &api();

    BookResourcesApi *m_api;
    std::unique_ptr<BookResourcesApi> m_ownApi;
    QPointer<ScrollController> m_scrollController;
    QStringList m_seenCategories;
    quint64 m_generation = 0;
};
