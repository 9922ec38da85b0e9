#pragma once

#include "global/services/follow_reading_result.h"

#include <QWidget>

#include <optional>

class QLabel;
class RoundedPanel;
class GlyphIcon;
class FollowReadingScoreBar;

/// The result of one follow-reading attempt: nothing without one; a red box with the failure
/// text for a failed attempt; otherwise a card tinted in the overall score's band colour with the
/// "综合评分" badge (points, " 分" and the grade) and, when there is one, the pronunciation bar.
class FollowReadingResultPanel : public QWidget {
    Q_OBJECT
public:
    explicit FollowReadingResultPanel(QWidget *parent = nullptr);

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
    QWidget *m_pronunciationRow = nullptr;
    QLabel *m_pronunciationTitle = nullptr;
    FollowReadingScoreBar *m_bar = nullptr;
    QLabel *m_pronunciationValue = nullptr;
};
