#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/walkman/models/playback_types.h"
#include "modules/walkman/models/walkman_config.h"
#include "modules/walkman/models/walkman_word.h"
#include "modules/walkman/services/walkman_ticker.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <memory>
#include <optional>

class HttpUtils;
class SpeechPlayback;
class WalkmanConfigManager;
class WalkmanDataLoader;
class WalkmanIndexSyncManager;
class WalkmanLetterSpellingService;
class WalkmanPlaybackManager;
namespace fw {
class WakeLock;
}

/// The state of "/walkman": the word list, the playback state and the record's angle. Each start
/// chooses between the foreground speech queue and local step playback; the helpers report back
/// through callbacks. Every timer and delayed start is the controller's and ends with its close.
class WalkmanController : public BaseController {
    Q_OBJECT
public:
    static constexpr qint64 rotationMs = 33;
    static constexpr double rotationStep = 1.2;
    static constexpr qint64 switchStartDelayMs = 300;
    static constexpr qint64 restartDelayMs = 200;
    static constexpr qint64 speechWaitMs = 120'000;

    /// Null parts take the app's: the hybrid speech road, the desktop's wake lock, the HTTP client.
    explicit WalkmanController(std::shared_ptr<SpeechPlayback> speech = nullptr,
        std::unique_ptr<fw::WakeLock> wakeLock = nullptr, HttpUtils *http = nullptr, QObject *parent = nullptr);
    ~WalkmanController() override;

    fw::ObservableList<WalkmanWord> words;
    fw::Observable<int> currentIndex{ 0 };
    fw::Observable<PlaybackState> playbackState{ PlaybackState::idle };
    fw::Observable<PlaybackItemType> currentItemType{ PlaybackItemType::rerororWord };
    fw::Observable<int> currentRepeat{ 0 };
    fw::Observable<bool> isLoadingWords{ false };
    /// Whether further pages may come, and whether one is on its way (a page or the load of all):
    /// the word picker's loading row follows the two.
    fw::Observable<bool> hasMoreWords{ true };
    fw::Observable<bool> isLoadingMoreWords{ false };
    fw::Observable<double> recordRotation{ 0.0 };
    QStringList activeWordIds;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    QCoro::Task<> startPlayback();
    void pausePlayback();
    void resumePlayback();
    void stopPlayback();
    void nextWord();
    void previousWord();
    QCoro::Task<> jumpToWord(int index);
    QCoro::Task<> loadMoreWords();
    /// Loads the remaining pages one after another. One loop at a time; a page already loading is
    /// waited for, not doubled. It ends when no more is reported, after a page that added no word
    /// (the study plan may repeat its answer for ever, a failed page is kept for later), and when
    /// the controller closes.
    QCoro::Task<> preloadAllWords();
    QCoro::Task<> openWordbookSelector();
    void updateConfig(WalkmanConfig config);
    /// The first load: route arguments, else the selector; run after the page's first frame.
    QCoro::Task<> initDataFlow();

    const fw::Observable<WalkmanConfig> &configObservable() const;
    WalkmanConfig config() const;
    bool isPlaying() const { return playbackState.value() == PlaybackState::playing; }
    bool isPaused() const { return playbackState.value() == PlaybackState::paused; }
    std::optional<WalkmanWord> currentWord() const;
    bool hasMoreData() const;
    bool isLoadingNextPage() const;
    int totalWordCount() const;
    int loadedWordCount() const { return int(words.size()); }
    int currentPlayOrderIndex() const;
    int currentPlayOrderTotal() const;
    QString bookName() const;
    bool hasSelectedBook() const;
    QString dataSourceLabel() const;
    QString learningModeLabel() const;
    bool isRotating() const { return m_rotation.isActive(); }
    bool isPreloadingAll() const { return m_preloadingAll; }

    WalkmanDataLoader *dataLoader() const { return _dataLoader; }
    WalkmanPlaybackManager *playbackManager() const { return _playbackManager; }
    WalkmanIndexSyncManager *indexSyncManager() const { return _indexSyncManager; }
    WalkmanLetterSpellingService *letterSpellingService() const { return _letterSpellingService; }
    fw::WakeLock *wakeLock() const { return m_wakeLock.get(); }

private:
    void _mergeBatch(const QList<WalkmanWord> &batch);
    void _syncLoadingMore();
    QCoro::Task<bool> _startForegroundService();
    QCoro::Task<> _startLocal();
    QCoro::Task<> _handQueueOver(QList<WalkmanQueueItem> items, double speed);
    void _switchToWordIndex(int index, bool shouldCheckPreload = false);
    void _checkPreload();
    void _preloadNextWordAudio();
    QCoro::Task<> _handleLetterSpelling(QString word, QString language, bool continueAfter);
    void _restartPlaybackWithNewConfig();
    void _updatePlaybackSpeed(double speed);
    void _startRotation();
    void _stopRotation();
    bool _shouldPauseAnimation() const;
    QCoro::Task<> _showSwitchToReviewDialog();
    void _later(qint64 ms, std::function<void()> fn);

    std::shared_ptr<SpeechPlayback> tts;
    std::unique_ptr<fw::WakeLock> m_wakeLock;
    HttpUtils *m_http;
    WalkmanConfigManager *_configManager = nullptr;
    WalkmanDataLoader *_dataLoader = nullptr;
    WalkmanPlaybackManager *_playbackManager = nullptr;
    WalkmanIndexSyncManager *_indexSyncManager = nullptr;
    WalkmanLetterSpellingService *_letterSpellingService = nullptr;
    WalkmanTicker m_rotation;
    WalkmanTicker m_delayed;
    bool m_preloadingAll = false;
    bool m_starting = false;
    bool m_closing = false;
};
