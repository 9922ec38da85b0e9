#pragma once

#include "global/services/follow_reading_result.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <optional>

class QLabel;
class RoundedPanel;
class GlyphIcon;
class FollowReadingScoreBar;

/// The result of one follow-reading attempt: nothing without one; a red box with the failure
/// text for a failed attempt; otherwise a card tinted in the overall score's band colour with the
/// "综合评分" badge (points, " 分" and the grade) and the score bars: the pronunciation bar when
/// there is a score for it, or, for the readers, all four bars with a missing score at 0.
class FollowReadingResultPanel : public QWidget {
    Q_OBJECT
public:
    enum class Bars { pronunciationWhenScored, allFour };

    explicit FollowReadingResultPanel(QWidget *parent = nullptr)
        : FollowReadingResultPanel(Bars::pronunciationWhenScored, parent)
    {
    }
    explicit FollowReadingResultPanel(Bars bars, QWidget *parent = nullptr);
    /// The labels of the bars on show and their values, in order ("发音准确度" 75, …).
    QList<QPair<QString, int>> shownBars() const;

    void setResult(const std::optional<FollowReadingResult> &result);
    const std::optional<FollowReadingResult> &result() const { return m_result; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _restyle();
    void _fitFailureText();

    std::optional<FollowReadingResult> m_result;
    RoundedPanel *m_failure = nullptr;
    GlyphIcon *m_failureIcon = nullptr;
    QLabel *m_failureText = nullptr;
    RoundedPanel *m_score = nullptr;
    QLabel *m_scoreTitle = nullptr;
    RoundedPanel *m_badge = nullptr;
    QLabel *m_points = nullptr;
    QLabel *m_grade = nullptr;
    struct BarRow {
        QWidget *row = nullptr;
        QLabel *title = nullptr;
        FollowReadingScoreBar *bar = nullptr;
        QLabel *value = nullptr;
        std::optional<double> FollowReadingResult::*score = nullptr;
    };
    Bars m_bars;
    QList<BarRow> m_rows;
};
