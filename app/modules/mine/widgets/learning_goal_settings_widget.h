#pragma once

#include <QWidget>

class QLabel;
class QSlider;

/// The daily learning goal tile (words a day, kept by LearningGoalService): a header with the
/// goal as "N 个/天" and a slider from 5 to the largest goal in steps of 5. On opening a stored
/// goal that is not a reachable stop is corrected and stored again; every stop the slider passes
/// is stored.
class LearningGoalSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit LearningGoalSettingsWidget(QWidget *parent = nullptr);

    int currentGoal() const { return m_currentGoal; }
    int maxGoal() const { return m_maxGoal; }
    QSlider *slider() const { return m_slider; }
    QString badgeText() const;

    /// 5 below 5, else min(stored, max) rounded up to a multiple of 5.
    static int correctedGoal(int stored, int max);
    /// The goal of slider position `value`: the nearest multiple of 5, within 5..max.
    static int goalAt(qreal value, int max);

private:
    void _loadUserProfile();
    void apply(int goal, int max);
    void onGoalChanged(int goal);

    int m_currentGoal = 20;
    int m_maxGoal = 400;
    QLabel *m_badge = nullptr;
    QLabel *m_maxLabel = nullptr;
    QSlider *m_slider = nullptr;
    bool m_applying = false;
};
