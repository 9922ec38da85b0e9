#pragma once

#include "base/bean/wordbook.h"
#include "modules/vocabulary/models/learning_progress.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <functional>
#include <optional>

/// The card of one plan wordbook: cover, info and remove button, and with known progress the
/// progress section and the start and review buttons.
class VocabularyBookCard : public VocabularyPanel {
    Q_OBJECT
public:
    VocabularyBookCard(Wordbook wordbook, std::optional<LearningProgress> progress, std::function<void()> onRemove,
        std::function<void()> onStartLearning, std::function<void()> onReview, QWidget *parent = nullptr);

    const Wordbook &wordbook() const { return m_wordbook; }
    /// Opens the book's word list; an absent or empty id only says "词书ID无效".
    void _onBookTap();

private:
    Wordbook m_wordbook;
};
