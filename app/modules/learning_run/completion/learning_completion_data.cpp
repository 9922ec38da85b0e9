/*
 * Turns the counts and callbacks of a finished run into the data its completion screen shows.
 * create picks title and subtitle by the share of correct answers, then carries the other
 * arguments over unchanged. wordsStudied stands apart: it works out a word total from a list of
 * ids.
 */
#include "modules/learning_run/completion/learning_completion_data.h"

#include <QSet>

LearningCompletionData LearningCompletionData::create(Arguments arguments)
{
    const Encouragement words
        = _generateEncouragement(arguments.correctCount, arguments.isReview, arguments.totalWords);
    LearningCompletionData data;
    data.title = words.title;
    data.subtitle = words.subtitle;
    data.totalWords = arguments.totalWords;
    data.correctCount = arguments.correctCount;
    data.wrongCount = arguments.wrongCount;
    data.accuracy = arguments.accuracy;
    data.duration = arguments.duration;
    data.isReview = arguments.isReview;
    // The arguments came by value, so the callbacks can be moved out of them.
    data.onMainAction = std::move(arguments.onMainAction);
    data.onShare = std::move(arguments.onShare);
    data.onReviewAgain = std::move(arguments.onReviewAgain);
    data.onLearnAgain = std::move(arguments.onLearnAgain);
    data.onAdjustTarget = std::move(arguments.onAdjustTarget);
    return data;
}

LearningCompletionData LearningCompletionData::copyWith(Callback share) const
{
    LearningCompletionData copy = *this;
    copy.onShare = std::move(share);
    return copy;
}

LearningCompletionData::Encouragement LearningCompletionData::_generateEncouragement(
    int correctCount, bool isReview, int totalWords)
{
    // The counts decide, not the creator's accuracy; an empty run rates 0 instead of dividing by 0.
    const double rate = totalWords >= 1 ? double(correctCount) / double(totalWords) * 100 : 0;
    // Short runs get wording without the number. This matters only in the two upper tiers: 19
    // words are short, 20 are named in the text.
    const bool isShort = totalWords < 20;
    const QString n = QString::number(totalWords);
    if (!isReview) {
        const QString title = QStringLiteral("学习完成");
        // Tiers are tested from the top down, so each needs only its lower bound. 15 of 20 gives
        // exactly 75 and falls into the second tier.
        if (rate >= 90)
            return { title,
                isShort ? QStringLiteral("真优秀！新单词学习效果超棒，继续保持💎")
                        : QStringLiteral("太厉害了！") + n + QStringLiteral("个新单词轻松掌握，你是语言天才🌟") };
        if (rate >= 75)
            return { title,
                isShort ? QStringLiteral("做得很好！新单词掌握得不错，继续加油✨")
                        : QStringLiteral("真不错！完成了") + n + QStringLiteral("个新单词的学习，表现很棒🎊") };
        if (rate >= 50)
            return { title, QStringLiteral("不错的开始！新单词有点难，但你已经迈出了重要一步💪，坚持就是胜利") };
        return { title, QStringLiteral("敢于挑战就很棒！学习新单词需要勇气，你已经做到了🌟，继续努力会越来越好") };
    }
    // Only this review tier has a title of its own, so it returns before the shared title is made.
    if (rate >= 90)
        return { QStringLiteral("完美复习"),
            isShort ? QStringLiteral("太棒了！复习单词几乎全对，继续保持这股冲劲💪")
                    : QStringLiteral("太优秀了！") + n + QStringLiteral("个单词复习全部掌握，你就是学习之星🌟") };
    const QString title = QStringLiteral("复习完成");
    if (rate >= 75)
        return { title,
            isShort ? QStringLiteral("做得很好！大部分单词都掌握了，继续加油✨")
                    : QStringLiteral("真不错！完成了") + n + QStringLiteral("个单词的复习，正确率很棒🎉") };
    if (rate >= 50)
        return { title, QStringLiteral("不错的表现！有些单词需要再加强，但你已经很棒了💪，继续坚持就是胜利") };
    return { title, QStringLiteral("敢于挑战就很棒！每次复习都是进步，坚持下去你会越来越强") };
}

int LearningCompletionData::wordsStudied(const QList<QString> &wordIds)
{
    // The ids a, b, a and two empty ones give 2 in the set plus 2 without id, so 4.
    QSet<QString> seen;
    int withoutId = 0;
    for (const QString &id : wordIds) {
        if (id.isEmpty())
            ++withoutId;
        else
            seen.insert(id);
    }
    return int(seen.size()) + withoutId;
}
