#pragma once

#include "base/bean/invite_ranking_dto.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class LearningStatisticsController;
class QScrollArea;
class QVBoxLayout;

/// The invitation ranking tab: the type and time-range filters, the podium, one row per inviter
/// from rank 4, and the signed-in user's pinned card; loading, error and empty views.
class InviteRankingTabView : public QWidget {
    Q_OBJECT
public:
    explicit InviteRankingTabView(QWidget *parent = nullptr);

    /// The first entry of the signed-in user, or none.
    static std::optional<InviteRankingDto> pinnedEntry(const QList<InviteRankingDto> &list, const QString &userId);

private:
    void rebuild();
    QWidget *buildFilterBar();
    QWidget *buildRow(const InviteRankingDto &entry, bool pinned);

    QPointer<LearningStatisticsController> m_controller;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_view = nullptr;
    bool m_dark = false;
};
