#pragma once

#include "base/base_controller.h"
#include "base/model/learning_words_response.h"
#include "framework/observable.h"
#include "global/services/app_lifecycle_service.h"
#include "modules/flashcard_learning/models/flashcard_data.h"
#include "modules/vocabulary/models/learning_progress.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class FlashcardAudioService;
class FlashcardBrainwashService;
class FlashcardLearningStatsService;
class HttpUtils;

/// What a flashcard run talks to besides its three services; empty members take the app's own.
struct FlashcardLearningDependencies {
    HttpUtils *http = nullptr;
    /// Asks before a word is slashed; the app's slash dialog when empty.
    std::function<QCoro::Task<std::optional<bool>>(QString word)> confirmSlash;
    /// Leaves the route; the navigator's back when empty.
    std::function<void()> leaveRoute;
};

/// The page controller of a flashcard run: the day's words as a deck of cards, swiped right
/// (mastered) or left (not mastered), turned, stepped back, slashed, and optionally followed by a
/// second pass over the misses. Speech, judgements and loop playback live in the route's three
/// services, found in the container when the controller is made.
///
/// A swipe is refused until the move it started has advanced the index, and a step back while a
/// move runs, so every card passed is judged. A slash removes the card it was asked for, wherever
/// the index has gone meanwhile.
class FlashcardController : public BaseController {
    Q_OBJECT
public:
    using Dependencies = FlashcardLearningDependencies;

    static constexpr qint64 fastSwipeMs = 300;
    static constexpr qint64 pendingAudioMs = 500;
    static constexpr qint64 moveSettleMs = 50;

    FlashcardController(QString bookId, bool isSentenceMode, bool isReviewMode, Dependencies dependencies = {},
        QObject *parent = nullptr);
    ~FlashcardController() override;

    const QString bookId;
    const bool isSentenceMode;
    const bool isReviewMode;
    fw::ObservableList<LearningWordData> words;
    fw::ObservableList<FlashcardData> flashcards;
    fw::Observable<int> currentIndex{ 0 };
    fw::Observable<bool> isCompleted{ false };
    fw::Observable<std::optional<LearningEmptyReason>> emptyReason;
    fw::Observable<bool> isPracticeReview{ false };
    fw::Observable<int> flipTrigger{ 0 };

    FlashcardAudioService &audioService() const { return *m_audioService; }
    FlashcardLearningStatsService &statsService() const { return *m_statsService; }
    FlashcardBrainwashService &brainwashService() const { return *m_brainwashService; }

    void onInit() override;
    void onClose() override;
    void didChangeAppLifecycleState(AppLifecycleState state);

    std::optional<FlashcardData> currentFlashcard() const;
    double progress() const;
    double accuracyRate() const;
    int masteredCount() const;
    int unmasteredCount() const;

    // Actions.
    void toggleCard();
    QCoro::Task<> slashCurrentWord();
    QCoro::Task<> restartLearningPractice();
    QCoro::Task<> restartReview();
    void backAndSaveRecords();
    QCoro::Task<> playWordAudio();
    QCoro::Task<> playExampleAudio();
    QCoro::Task<> autoPlayOnBackSideIfNeeded();

    // Swipes.
    void handleSwipeRight();
    void handleSwipeLeft();
    void goToPreviousCard();
    bool canGoBack() const { return currentIndex() > 0; }
    /// A forward move is running and has not advanced the index yet.
    bool isMoving() const { return m_moveInFlight; }
    bool isFastSwiping() const { return _isFastSwiping; }

    // Loop playback.
    bool isBrainwashMode() const;
    bool isBrainwashPaused() const;
    int brainwashRepeatCount() const;
    void setBrainwashRepeatCount(int count);
    double brainwashPlaybackSpeed() const;
    void setBrainwashPlaybackSpeed(double speed);
    int brainwashSelectedCount() const;
    int brainwashCurrentRepeat() const;
    int brainwashCurrentWordIndex() const;
    bool brainwashIsPlayingReroror() const;
    QSet<int> getBrainwashSelectedIndices() const;
    void setBrainwashSelectedIndices(const QSet<int> &set);
    QCoro::Task<> startBrainwash(QSet<int> set);
    QCoro::Task<> pauseBrainwash();
    QCoro::Task<> resumeBrainwash();
    void stopBrainwash();
    QVariantMap getBrainwashStatus() const;

    /// The wire name of the run's mode.
    QString learningMode() const;

private:
    void initLifecycle();
    void disposeLifecycle();
    void _clearAllData();
    QCoro::Task<> _loadFlashcards();
    void _convertWordsToFlashcards();
    QCoro::Task<> _ensureFirstWordAudioReady();
    QCoro::Task<> _preloadFirstFewFlashcardsDuringLoading();
    QCoro::Task<> _restart(bool review);
    void _saveOnAppBackground();
    /// Starts the save that fits the mode: the run's judgements, or in practice only what an
    /// earlier pass left unsaved.
    void _startSave(const QString &where);
    bool _isWrongWordsReviewEnabled() const;

    void _handleSwipe(bool right);
    QCoro::Task<> _moveToNext(bool skipAudio);
    QCoro::Task<> _handlePendingAudioRequests();
    QCoro::Task<> _preloadAhead(int k, bool readyNextTwo);
    void _cancelPendingAudioTimer();
    void _installBrainwashWorkers();

    HttpUtils *m_http;
    std::function<QCoro::Task<std::optional<bool>>(QString)> m_confirmSlash;
    std::function<void()> m_leaveRoute;
    FlashcardAudioService *m_audioService;
    FlashcardLearningStatsService *m_statsService;
    FlashcardBrainwashService *m_brainwashService;

    bool _isProcessingSwipe = false;
    std::optional<qint64> _lastSwipeTime;
    int _lastMovedIndex = 0;
    std::shared_ptr<bool> _pendingAudioTimer;
    bool _isFastSwiping = false;
    bool _isHandlingPendingAudio = false;
    bool m_moveInFlight = false;
    bool m_closed = false;
    fw::Worker _brainwashIndexWorker;
    fw::Worker _brainwashModeWorker;
    fw::Worker m_lifecycleWorker;
};
