#pragma once

#include <QList>
#include <QString>

/// The content records of the pronunciation hub: immutable values built by `PronunciationService`.

enum class RuleCategory { basic, advanced, special };

struct RuleExample {
    QString label;
    QString text;
    QString ipa;
    QString translation;
    bool operator==(const RuleExample &) const = default;
};

struct PronunciationRule {
    QString id;
    QString title;
    QString categoryLabel;
    QString description;
    RuleCategory category = RuleCategory::basic;
    int level = 1;
    QString content;
    QList<RuleExample> examples;
    bool operator==(const PronunciationRule &) const = default;
};

struct PronunciationCombination {
    QString syllable;
    QString ipa;
    bool isSoft = false;
    QString consonant;
    QString vowel;
    bool operator==(const PronunciationCombination &) const = default;
};

struct QuestionOption {
    QString id;
    QString text;
    bool isCorrect = false;
    bool operator==(const QuestionOption &) const = default;
};

struct PronunciationQuestion {
    QString id;
    QString question;
    int difficulty = 1;
    QList<QuestionOption> options;
    bool operator==(const PronunciationQuestion &) const = default;
};

/// The quiz's progress: the number of the question being answered (from 1), the number of
/// questions and the answers counted so far.
struct PracticeProgress {
    int current = 1;
    int total = 0;
    int correctCount = 0;
    int wrongCount = 0;
    bool operator==(const PracticeProgress &) const = default;
};
