#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/learning_record/models/learned_word_dto.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class LearningRecordController;
class SpeechPlayback;

/// What the pager talks to; empty members take the app's own.
struct WordDetailDependencies {
    std::shared_ptr<SpeechPlayback> speech;
    /// The app-wide automatic-speech switch, read at each use.
    std::function<bool()> autoPlay;
};

/// The word-detail pager's controller. It keeps no list of its own: it pages over the learning
/// record controller's list and asks it for further pages near the end of what is loaded.
class WordDetailController : public fw::Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("WordDetailController");
    static inline const QString hideTranslationKey = QStringLiteral("learningRecordHideTranslation");
    /// A page this close to the end of the loaded list asks for the next page.
    static constexpr int loadMoreWithin = 5;

    explicit WordDetailController(
        QVariant arguments = {}, WordDetailDependencies dependencies = {}, QObject *parent = nullptr);
    ~WordDetailController() override;

    fw::Observable<int> currentIndex{ 0 };
    fw::Observable<bool> hideTranslation{ false };
    fw::Observable<bool> showExampleTranslation{ false };
    fw::Observable<bool> isGrammarExpanded{ false };
    fw::Observable<bool> isStatsExpanded{ false };

    /// The record controller's list itself; null when none is registered.
    const fw::ObservableList<LearnedWordDto> *words() const;
    int totalCount() const;
    std::optional<LearnedWordDto> currentWord() const;
    bool canLoadMore() const;
    LearningRecordController *recordController() const;

    void onInit() override;
    void onReady() override;

    void setCurrentIndex(int index);
    QCoro::Task<> loadMore();
    QCoro::Task<> playWordPronunciation();
    QCoro::Task<> playExamplePronunciation();
    QCoro::Task<> toggleHideTranslation();
    void toggleExampleTranslation();
    void toggleGrammarExpanded();
    void toggleStatsExpanded();

    static double getMasteryProgress(const LearnedWordDto &word);
    static QString formatDateTime(const QDateTime &time);
    static bool isRerororWord(const QString &text);

private:
    QCoro::Task<> _speak(QString text);

    QVariant m_arguments;
    std::shared_ptr<SpeechPlayback> m_speech;
    std::function<bool()> m_autoPlay;
    QPointer<LearningRecordController> m_learningRecordController;
};
