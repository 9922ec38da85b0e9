#pragma once

#include "design/icon_name.h"
#include "modules/mine/models/learning_statistics.h"
#include "modules/mine/models/mine_ranking.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

/// "学习统计": a glass panel with the words learned, the words to review, the streak and, with a
/// ranking, the rank and its movement. Each item runs its own action; the header's "详情" runs `onTap`.
/// The streak is the statistics service's cached continuous days, not the profile's.
class LearningStatisticsCard : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    struct Actions {
        Action onTap, onWordsLearnedTap, onReviewTap, onDaysTap, onRankingTap;
    };
    /// The streak the statistics service holds, or none while it holds no statistics.
    using StreakSource = std::function<std::optional<qint64>()>;
    static void setStreakSource(StreakSource source);
    static qint64 streakDays();

    LearningStatisticsCard(LearningStatistics statistics, std::optional<MineUserRanking> userRanking,
        std::optional<int> rankChange, Actions actions, QWidget *parent = nullptr);

    /// Gold, silver and bronze for 1 to 3, the primary colour to 10, blue to 50, orange above.
    static QColor _getRankColor(int rank);
    /// The item labels shown, left to right.
    QStringList itemLabels() const;
    /// The value text of the item labelled `label` ("" when there is none).
    QString valueOf(const QString &label) const;
    /// The change pill's text and colour; null when none is shown.
    QLabel *changeIndicator() const { return m_change; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildStatisticItem(
        IconName icon, const QColor &colour, const QString &label, const QString &value, const Action &action);
    QWidget *_buildRankingItem(const MineUserRanking &ranking, const Action &action);
    QLabel *_buildRankChangeIndicator(int change, bool large);

    QLabel *m_change = nullptr;
};
