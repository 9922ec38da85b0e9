#pragma once

#include "base/bean/article_model.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class QAbstractButton;
class ReadingController;
class UnifiedSearchBar;
class UnifiedSliverRefreshControl;

/// The reading tab: search, category tabs and the article cards of the ReadingController, with
/// placeholders while a first page loads, a footer while pages may follow and an empty state.
/// Keeps no state of its own.
class ReadingPage : public QWidget {
    Q_OBJECT
public:
    /// What the list shows now.
    enum class ListState { skeleton, articles, empty, error };

    static constexpr int largeScreenWidth = 600;
    static constexpr int skeletonCount = 6;
    static inline const QString endLine = QStringLiteral("— 已经到底了，在滑我就只有一条底裤了 —");
    static inline const QString emptyText = QStringLiteral("暂无相关文章");
    static inline const QString retryText = QStringLiteral("重试");

    explicit ReadingPage(QWidget *parent = nullptr);

    ListState listState() const { return m_state; }
    bool isLargeScreen() const;
    UnifiedSearchBar *searchBar() const { return m_search; }
    QScrollArea *scrollArea() const { return m_scroll; }
    /// The category tab labelled `label` ("全部", "文化", "故事", "生活").
    QAbstractButton *categoryTab(const QString &label) const;
    /// How far the tab shows the selected look: 0 plain, 1 selected, between while it blends.
    qreal categoryTabSelection(const QString &label) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCategoryTabs();
    void syncTabs();
    void rebuildList();
    QWidget *buildSkeleton(bool large, bool dark);
    QWidget *buildEmptyState(bool dark);
    QWidget *buildErrorState(bool dark);
    QWidget *buildFooter(bool dark);
    void applyMargins();

    QPointer<ReadingController> m_controller;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    UnifiedSearchBar *m_search = nullptr;
    UnifiedSliverRefreshControl *m_refresh = nullptr;
    QWidget *m_tabs = nullptr;
    QList<QAbstractButton *> m_tabButtons;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    ListState m_state = ListState::skeleton;
    bool m_builtLarge = false;
};
