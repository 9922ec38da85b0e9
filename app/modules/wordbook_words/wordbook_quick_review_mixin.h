#pragma once

#include "base/bean/reroror_word_dto.h"
#include "framework/observable.h"

#include <QList>
#include <QString>

/// The quick review's state on the word-list controller; its operations (startQuickReview,
/// loadMoreQuickReviewWords, currentQuickWord, stopQuickReview) are members of
/// WordbookWordsController, defined in wordbook_quick_review_mixin.cpp.
class WordbookQuickReviewMixin {
public:
    static inline const QString quickReviewLogTag = QStringLiteral("WordbookQuickReviewMixin");
    /// The next batch is asked for when this many words or fewer follow the one shown.
    static constexpr int loadMoreRemaining = 5;
    /// A start word from a later page is looked for up to this many pages.
    static constexpr int maxStartPages = 50;

    fw::Observable<bool> isQuickReviewMode{ false };
    fw::Observable<int> currentQuickIndex{ 0 };
    fw::ObservableList<RerororWordDto> quickReviewWords;
    fw::Observable<bool> isQuickReviewLoading{ false };

protected:
    ~WordbookQuickReviewMixin() = default;
    /// Moves on when a review ends or the list is put back, so a late batch is dropped.
    quint64 m_reviewGeneration = 0;
};
