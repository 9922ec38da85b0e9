#pragma once

#include "base/bean/leaderboard_response_dto.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class LearningStatisticsController;
namespace RankingWidgets {
class GlowStage;
}
class QScrollArea;
class QVBoxLayout;

/// The leaderboard tab: loading, error and empty views, or the podium, the rows from rank 4 (built
/// as they scroll into view, each asking the controller to preload), the load-more area and the
/// signed-in user's pinned card.
class LeaderboardTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 76;
    static constexpr int rowGap = 12;

    explicit LeaderboardTabView(QWidget *parent = nullptr);

    /// The entry the pinned card shows, or none (the user on the podium or unknown).
    static std::optional<LeaderboardUserDto> pinnedUser(const LeaderboardResponseDto &board, const QString &userId);
    int builtRows() const { return m_built; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void buildContent(const LeaderboardResponseDto &board);
    void ensureRows();
    void rebuildLoadMore();
    QWidget *buildRow(const LeaderboardUserDto &user, bool pinned);
    /// The medal of a top-three rank, else its plain number.
    static QWidget *_buildRank(qint64 rank, const std::optional<QColor> &colour, bool dark, bool topThree);
    /// `avatar` inside a glowing ring of the rank colour for the top three, else `avatar` itself.
    /// Its glow is painted by `stage`, under the row's parts.
    static QWidget *_buildAvatarWithGlow(
        QWidget *avatar, bool topThree, const QColor &colour, bool dark, RankingWidgets::GlowStage *stage);
    /// The score over "综合得分": on a badge tinted with the rank colour, glowing on `stage`, for
    /// the top three.
    static QWidget *buildScore(
        const LeaderboardUserDto &user, const std::optional<QColor> &rankColour, RankingWidgets::GlowStage *stage);

    QPointer<LearningStatisticsController> m_controller;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowsBox = nullptr;
    QVBoxLayout *m_moreBox = nullptr;
    QWidget *m_more = nullptr;
    QList<LeaderboardUserDto> m_rows;
    int m_built = 0;
    bool m_dark = false;
};
