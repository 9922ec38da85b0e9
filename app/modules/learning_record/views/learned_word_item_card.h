#pragma once

#include "framework/observable.h"
#include "modules/learning_record/models/learned_word_dto.h"
#include "widgets/tap_area.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class LearningRecordController;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

/// A line of translation covered by a prompt until tapped; each tap flips it. Give another word a
/// new one, so it starts covered again.
class ClickableTranslationWidget : public TapArea {
    Q_OBJECT
public:
    static constexpr qreal defaultFontSize = 20;
    static constexpr int flipFadeMs = 300;

    explicit ClickableTranslationWidget(
        QString text, std::optional<qreal> fontSize = std::nullopt, QWidget *parent = nullptr);

    bool isTextVisible() const { return m_visible; }
    void flip();
    QLabel *textLabel() const { return m_text; }
    QLabel *promptLabel() const { return m_prompt; }

private:
    bool m_visible = false;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_prompt = nullptr;
};

/// A larger card that covers a translation (and a label above it once shown) until tapped; a
/// second tap covers it again.
class HiddenTranslation : public TapArea {
    Q_OBJECT
public:
    explicit HiddenTranslation(
        QString translation, std::optional<QString> label = std::nullopt, QWidget *parent = nullptr);

    static constexpr int flipFadeMs = 200;

    bool isShown() const { return m_shown; }
    void flip();
    /// What the card shows now: the prompt or the translation.
    QWidget *content() const { return m_content; }

private:
    void _build();

    QString m_translation;
    std::optional<QString> m_label;
    bool m_shown = false;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

/// One learned word of the list: the word, its stage, its translation, its book and when it was
/// last learned. In the "reroror" hide mode the word, in "chinese" the translation, is covered
/// until tapped; one revealed flag uncovers whichever side the mode covers. A tap elsewhere on
/// the card runs `onTap`.
class LearnedWordItemCard : public TapArea {
    Q_OBJECT
public:
    LearnedWordItemCard(LearnedWordDto word, std::function<void()> onTap, QWidget *parent = nullptr);

    const LearnedWordDto &word() const { return m_word; }
    bool isRevealed() const { return m_revealed; }
    /// The word's new record (a reload of the list): the revealed flag stays.
    void setWord(LearnedWordDto word);

    /// The covering chip or the uncovered text of the side the mode covers; null in "none" mode.
    QWidget *coverTarget() const { return m_coverTarget; }
    QString shownWord() const;
    QString shownTranslation() const;
    QString dateText() const;

private:
    void _rebuild();
    QWidget *_coverable(const QString &text, const QString &prompt, qreal size, int weight, bool covered);

    LearnedWordDto m_word;
    QPointer<LearningRecordController> m_controller;
    bool m_revealed = false;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_accent = nullptr;
    QPointer<QWidget> m_coverTarget;
    QString m_shownWord;
    QString m_shownTranslation;
    QString m_dateText;
};
