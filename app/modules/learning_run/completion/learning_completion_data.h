#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <functional>

/// What the completion screen of a learning run shows and offers. Built by the ending mode with
/// `create`, which chooses the title and the encouragement from the counts; immutable after that.
struct LearningCompletionData {
    using Callback = std::function<void()>;

    QString title;
    QString subtitle;
    int totalWords = 0;
    int correctCount = 0;
    int wrongCount = 0; ///< carried for the creator, not shown
    double accuracy = 0; ///< the creator's percentage; only the share poster shows it
    std::chrono::milliseconds duration{ 0 }; ///< carried for the creator, not shown
    bool isReview = false;
    Callback onMainAction;
    Callback onShare; ///< none: no share button
    Callback onReviewAgain; ///< used only in a review run
    Callback onLearnAgain; ///< used only in a new-word run
    Callback onAdjustTarget;

    struct Arguments {
        int totalWords = 0;
        int correctCount = 0;
        int wrongCount = 0;
        double accuracy = 0;
        std::chrono::milliseconds duration{ 0 };
        bool isReview = false;
        Callback onMainAction;
        Callback onAdjustTarget;
        Callback onReviewAgain;
        Callback onLearnAgain;
        Callback onShare;
    };
    static LearningCompletionData create(Arguments arguments);
    /// The words a run studied, from the word ids of its cards or questions: a word asked again in
    /// a second pass counts once; an item without an id counts on its own.
    static int wordsStudied(const QList<QString> &wordIds);

    /// A copy whose share button runs `onShare`.
    LearningCompletionData copyWith(Callback onShare) const;

private:
    struct Encouragement {
        QString title;
        QString subtitle;
    };
    static Encouragement _generateEncouragement(int correctCount, bool isReview, int totalWords);
};
