#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// Result of the weakness analysis: the three entries in their fixed order.
struct GrammarWeaknessReport {
    QStringList weakestTopics; ///< "weakest_topics": at most 3, lowest average first
    QList<QPair<QString, double>> averageScores; ///< "average_scores": per topic, first-seen order
    QStringList recommendations; ///< "recommendations": one per weakest topic
};

/// Finds the weakest topics in the test history and words one recommendation for each.
class GrammarAnalytics {
public:
    GrammarAnalytics() = delete;

    static GrammarWeaknessReport analyzeWeaknesses();

private:
    static QStringList _generateRecommendations(
        const QStringList &weakest, const QList<QPair<QString, double>> &averages);
    static QString _getTopicName(const QString &topicId);
};
