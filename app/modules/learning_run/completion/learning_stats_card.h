#pragma once

#include <QWidget>

class QLabel;

/// The card with the number of words of the run, counted up from 0 while the stats value runs.
class LearningStatsCard : public QWidget {
    Q_OBJECT
public:
    explicit LearningStatsCard(int totalWords, QWidget *parent = nullptr);

    /// 0..1: the count shown is `stats` × totalWords, truncated.
    void setStats(double stats);
    QString countText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_totalWords;
    QLabel *m_count = nullptr;
};
