#pragma once

#include <QPointer>
#include <QWidget>

class FeedbackController;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class UnifiedSliverRefreshControl;

/// The list of the user's own feedbacks: counts by state, then one card per feedback with its
/// status badge, creation time, text and the administrators' reply. Pulling the list down loads
/// it again. A view of the shared FeedbackController.
class FeedbackProgressPage : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackProgressPage(QWidget *parent = nullptr);

    /// The numbers under "待处理", "处理中", "已完成".
    QList<int> overviewCounts() const;
    /// The feedback cards shown now, in order.
    QList<QWidget *> cards() const;
    bool showsLoader() const;
    bool showsEmptyState() const;
    UnifiedSliverRefreshControl *refreshControl() const { return m_refresh; }

private:
    void syncOverview();
    void syncList();

    QPointer<FeedbackController> m_controller;
    QList<QLabel *> m_counts;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QScrollArea *m_scroll = nullptr;
    UnifiedSliverRefreshControl *m_refresh = nullptr;
    QString m_state;
};
