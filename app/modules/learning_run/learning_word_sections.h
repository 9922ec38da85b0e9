#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

/// The self-loading sections the learning modes place under a word: follow reading, users'
/// recordings, verb government, notes and morphology. Each is built only when it applies (a
/// Reroror word for the Reroror-only ones, a word id for recordings and notes, and the study
/// switches); the recordings follow their switch while shown. The caller places them in its own
/// order.
struct LearningWordSections {
    struct Params {
        QString word;
        QString language = QStringLiteral("ru");
        std::optional<QString> partOfSpeech;
        std::optional<QString> wordId;
        std::function<void()> onPlayAudio;
        /// The notes section's spacing.
        int gap = 16;
    };

    QWidget *followReading = nullptr;
    QWidget *recordings = nullptr;
    QWidget *caseRelation = nullptr;
    QWidget *notes = nullptr;
    QWidget *morphology = nullptr;

    static LearningWordSections build(const Params &params);
    /// The built ones, in the order above.
    QList<QWidget *> inOrder() const;
    static bool isMorphologyAnalysisEnabled();
    static bool isPronunciationSharingEnabled();
    /// The users' recordings ("pronunciationSharing"), shown and hidden as the sharing setting
    /// changes; the progressive stages show the same section.
    static QWidget *_buildRecordings(const QString &wordId, const QString &word);
};
