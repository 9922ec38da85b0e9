#pragma once

#include "design/icon_name.h"
#include "framework/observable.h"
#include "modules/learning_record/models/learned_word_dto.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class WordDetailController;
class QVBoxLayout;

/// The views of one page of the word-detail pager. Each takes the page's learned word and, where
/// it needs state or actions, the pager's controller, whose flags it follows.

/// The word large, its favourite button, pronunciation, stress, mastery and a play button.
class WordHeroCard : public QWidget {
    Q_OBJECT
public:
    WordHeroCard(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent = nullptr);
};

/// "掌握程度" with the stage badge over a thin bar filled to the mastery progress.
class MasteryProgressBar : public QWidget {
    Q_OBJECT
public:
    MasteryProgressBar(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent = nullptr);
    static QString badgeText(const LearnedWordDto &word);
};

/// The translation with its part of speech and tags, or the hidden-translation card.
class TranslationSection : public QWidget {
    Q_OBJECT
public:
    TranslationSection(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent = nullptr);

private:
    void _rebuild();
    LearnedWordDto m_word;
    QPointer<WordDetailController> m_controller;
    QVBoxLayout *m_column = nullptr;
};

/// The tags that are neither difficulties nor levels, as wrapped chips; nothing when none remain.
class TagsRow : public QWidget {
    Q_OBJECT
public:
    explicit TagsRow(const QStringList &tags, QWidget *parent = nullptr);
    static QStringList visibleTags(const QStringList &tags);
};

/// Taps between a prompt and the example translation.
class ExampleTranslationToggle : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 200;

    ExampleTranslationToggle(
        const QString &translation, bool revealed, std::function<void()> onTap, QWidget *parent = nullptr);
    /// The prompt or the translation, inside the box.
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content = nullptr;
};

/// The example sentence with its play button and its translation (hidden with the translations).
class ExampleSection : public QWidget {
    Q_OBJECT
public:
    ExampleSection(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent = nullptr);

private:
    void _rebuildTranslation();
    LearnedWordDto m_word;
    QPointer<WordDetailController> m_controller;
    QVBoxLayout *m_translation = nullptr;
    std::optional<bool> m_toggleRevealed;
};

/// An expandable card: its header toggles, its body shows only while expanded.
class ExpandableSection : public QWidget {
    Q_OBJECT
public:
    /// An opening body fades in over this long; the header's arrow turns as long.
    static constexpr int bodyFadeMs = 200;
    static constexpr int arrowTurnMs = 200;

    QWidget *body() const { return m_body; }
    bool isExpanded() const;

protected:
    ExpandableSection(IconName icon, const QColor &iconColour, const QString &title, QWidget *body,
        const fw::Observable<bool> &expanded, std::function<void()> toggle, QWidget *parent);

private:
    QWidget *m_body = nullptr;
    const fw::Observable<bool> *m_expanded = nullptr;
};

/// "语法与变格": case relations and declension, built at once so their lookups start.
class GrammarSection : public ExpandableSection {
    Q_OBJECT
public:
    GrammarSection(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent = nullptr);
};

/// The users' recordings of the word, in a box 280 high.
class CommunityPronunciationSection : public QWidget {
    Q_OBJECT
public:
    explicit CommunityPronunciationSection(const LearnedWordDto &word, QWidget *parent = nullptr);
};

/// "学习统计": book, mode and the first and last learned times.
class LearningStatsSection : public ExpandableSection {
    Q_OBJECT
public:
    LearningStatsSection(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent = nullptr);
};
