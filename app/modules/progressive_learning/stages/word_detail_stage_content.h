#pragma once

#include "modules/progressive_learning/models/progressive_learning_word.h"

#include <QString>
#include <QWidget>

#include <functional>

class ProgressiveStageScreen;

/// The word content of the word-detail stage: the header card and the info cards of one word
/// (translation with its toggle, IPA, follow reading, users' recordings, case relations, example,
/// explanation, notes and morphology, each where the word and the study settings call for it).
class WordDetailStageContent {
public:
    /// A text counts as Reroror when it holds a letter of а–я, А–Я, ё or Ё.
    static bool isRerororText(const QString &text);
    /// "ru" for a text with a Cyrillic letter, else "zh".
    static QString speakingLanguage(const QString &text);
    /// `description` when not empty, else `explanation` when not empty, else nothing.
    static std::optional<QString> explanationText(const LearningWordData &data);

    static QWidget *buildWordContent(const ProgressiveStageScreen &screen, const ProgressiveLearningWord &word);
    /// The framed word card of the wide layout, with the favourite button on its corner.
    static QWidget *buildWordCard(const ProgressiveStageScreen &screen, const ProgressiveLearningWord &word);
    /// Places a favourite button for `data` over the top-right corner of `content`.
    static QWidget *withFavoriteButton(QWidget *content, const LearningWordData &data, int inset);

    static bool _isMorphologyAnalysisEnabled();
    /// The study setting that hides the translation at first; false without settings.
    static bool translationHiddenSetting();
    static QWidget *_buildPronunciationSharingWidget(const QString &wordId, const QString &word);
    static QWidget *_buildIpaCard(const QString &word, bool isDark);

private:
    static QWidget *_buildInfoCards(const ProgressiveStageScreen &screen, const LearningWordData &data, bool isDark);
    static QWidget *_buildTranslationCard(const LearningWordData &data, bool isDark);
    static QWidget *_buildExampleCard(const ProgressiveStageScreen &screen, const LearningWordData &data, bool isDark);
    static QWidget *_buildExplanationCard(const QString &text, bool isDark);
    static QWidget *_buildMorphologySection(const QString &word);
};
