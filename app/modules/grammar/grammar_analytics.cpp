/*
 * Turns the stored test history into a report of weak topics. analyzeWeaknesses() adds up scores
 * and counts per topic, averages them and picks up to three topics with the lowest averages.
 * _generateRecommendations() then looks each of them up again in the averages and joins the name
 * from _getTopicName() with advice chosen by score. Nothing is kept between calls, so each report
 * reflects the history at that moment.
 */
#include "modules/grammar/grammar_analytics.h"

#include "modules/grammar/grammar_progress_tracker.h"

#include <algorithm>

GrammarWeaknessReport GrammarAnalytics::analyzeWeaknesses()
{
    // Lists rather than maps, because the order in which topics first appear carries over into
    // averageScores.
    QList<QPair<QString, double>> sums;
    QList<QPair<QString, int>> counts;
    for (const GrammarTestRecord &r : GrammarProgressTracker::getTestHistory()) {
        auto s = std::find_if(sums.begin(), sums.end(), [&](const auto &e) { return e.first == r.topicId; });
        if (s == sums.end())
            sums.append({ r.topicId, r.score });
        else
            s->second += r.score;
        auto c = std::find_if(counts.begin(), counts.end(), [&](const auto &e) { return e.first == r.topicId; });
        if (c == counts.end())
            counts.append({ r.topicId, 1 });
        else
            ++c->second;
    }
    GrammarWeaknessReport report;
    for (const auto &s : sums) {
        auto c = std::find_if(counts.begin(), counts.end(), [&](const auto &e) { return e.first == s.first; });
        // A topic with scores 0.4 and 0.8 has sum 1.2 and count 2, so its average is 0.6.
        report.averageScores.append({ s.first, s.second / (c == counts.end() ? 1 : c->second) });
    }
    // Sorting a copy leaves the report's own list in first-seen order.
    QList<QPair<QString, double>> sorted = report.averageScores;
    // Stable: topics with equal averages keep their first-seen order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    // Fewer than three topics give a shorter list, and an empty history gives an empty report.
    for (int i = 0; i < sorted.size() && i < 3; ++i)
        report.weakestTopics << sorted[i].first;
    report.recommendations = _generateRecommendations(report.weakestTopics, report.averageScores);
    return report;
}

QStringList GrammarAnalytics::_generateRecommendations(
    const QStringList &weakest, const QList<QPair<QString, double>> &averages)
{
    QStringList out;
    for (const QString &id : weakest) {
        auto it = std::find_if(averages.begin(), averages.end(), [&](const auto &e) { return e.first == id; });
        const double average = it == averages.end() ? 0.0 : it->second;
        QString suffix;
        // Both limits are strict: exactly 0.5 gets the middle advice and exactly 0.7 the last one.
        if (average < 0.5)
            suffix = QStringLiteral("：建议重新学习基础概念");
        else if (average < 0.7)
            suffix = QStringLiteral("：需要更多练习");
        else
            suffix = QStringLiteral("：接近掌握，继续巩固");
        out << _getTopicName(id) + suffix;
    }
    return out;
}

QString GrammarAnalytics::_getTopicName(const QString &topicId)
{
    static const QPair<const char *, const char *> names[] = {
        { "noun_cases", "名词格变" },
        { "verb_aspects", "动词体" },
        { "adjective_agreement", "形容词一致性" },
        { "word_order", "语序" },
        { "pronouns", "代词" },
        { "numerals", "数词" },
        { "prepositions", "前置词" },
        { "tenses", "时态" },
        { "voice", "语态" },
        { "conditionals", "条件句" },
        { "comparison", "比较级" },
        { "participles", "分词" },
        { "gerunds", "副动词" },
        { "complex_sentences", "复合句" },
        { "mood_modality", "语气情态" },
        { "lexical_grammar", "词汇语法" },
        { "phonetic_grammar", "语音语法" },
        { "stylistic_grammar", "文体语法" },
    };
    for (const auto &n : names) {
        if (topicId == QLatin1String(n.first))
            return QString::fromUtf8(n.second);
    }
    // Ids missing from the table share this general label, so a recommendation always has a name
    // in front.
    return QStringLiteral("未知知识点");
}
