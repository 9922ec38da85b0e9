#pragma once

#include "base/bean/wordbook.h"
#include "modules/vocabulary/models/learning_progress.h"

#include <QWidget>

#include <functional>

/// The parts of a plan wordbook's card. Stateless: each call builds a fresh view from the
/// records; the taps go to the callbacks (and, for the start and review buttons, to explanatory
/// toasts when there is nothing to start).
class VocabularyBookCardBuilders {
public:
    /// The painted cover, 80 × 100 times `scale`; a tap anywhere runs `onTap`.
    static QWidget *buildBookIcon(const Wordbook &wordbook, std::function<void()> onTap, qreal scale = 1.0);
    /// Title, category and word-count chips (and "审核中" until approved), author line.
    static QWidget *buildBookInfo(const Wordbook &wordbook);
    /// "学习进度", "learned/total 单词", the percentage badge and the bar.
    static QWidget *buildProgressSection(const Wordbook &wordbook, const LearningProgress &progress);
    /// The start and review buttons side by side.
    static QWidget *buildActionButtons(const Wordbook &wordbook, std::function<void()> onStartLearning,
        std::function<void()> onReview, const LearningProgress &progress);
    static QWidget *buildRemoveButton(std::function<void()> onRemove);

    /// The texts and toasts the buttons use, for the card and its tests.
    static QString startLabel(const LearningProgress &progress);
    static QString reviewLabel(const LearningProgress &progress);
    /// The info toast a tap shows instead of starting; empty when the tap starts.
    static QString startToast(const Wordbook &wordbook, const LearningProgress &progress);
    static QString reviewToast(const LearningProgress &progress);
    /// `progressPercentage` × 100 with one decimal and "%" (unclamped).
    static QString percentText(const LearningProgress &progress);
    /// The category's colour (that of the empty text when there is none).
    static QColor categoryColour(const Wordbook &wordbook);
};
