#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/word_actions/word_pronunciation_model.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class TtsAudioPlayer;
class WordPronunciationApi;

namespace fw {
class AudioRecorder;
}

/// Users' recordings of the word a pronunciation tab shows: all users' and the user's own list,
/// paged and cached per word for 5 minutes; recording, uploading, playing one recording at a time
/// and deleting own recordings. One instance serves every tab and the recording dialog.
///
/// Lists and caches belong to the signed-in user: a change of user (sign-out included) empties
/// them, and a load that ends after the word or the user changed is dropped.
class WordPronunciationController : public BaseController {
    Q_OBJECT
public:
    static constexpr qint64 cacheLifetimeMs = 5 * 60 * 1000;
    static constexpr qint64 playbackPollMs = 500;
    static constexpr int playbackPollTicks = 30;
    static constexpr qint64 playAfterUploadMs = 500;

    WordPronunciationController();
    ~WordPronunciationController() override;

    // Observable state the views draw.
    fw::Observable<int> currentTab{ 0 };
    fw::ObservableList<WordPronunciationModel> allPronunciations;
    fw::ObservableList<WordPronunciationModel> myPronunciations;
    fw::Observable<bool> hasMoreAll{ true };
    fw::Observable<bool> hasMoreMine{ true };
    /// A first page is being fetched (either list). The base class's loading state, which the
    /// deletion shows, stays BaseController::isLoading.
    fw::Observable<bool> isLoading{ false };
    fw::Observable<bool> isLoadingMore{ false };
    fw::Observable<std::optional<qint64>> playingPronunciationId;
    fw::Observable<bool> isRecording{ false };
    /// Whole seconds of the running recording.
    fw::Observable<qint64> recordingDuration{ 0 };
    fw::Observable<std::optional<QString>> recordingPath;
    fw::Observable<bool> isUploading{ false };
    /// 0 to 1.
    fw::Observable<double> uploadProgress{ 0.0 };

    std::optional<QString> currentWordId() const { return m_currentWordId; }
    std::optional<QString> lastInitWordId() const { return m_lastInitWordId; }
    bool isInitializing() const { return m_isInitializing; }
    bool hasLoadedAll() const { return m_hasLoadedAll; }
    bool hasLoadedMine() const { return m_hasLoadedMine; }
    int allCurrentPage() const { return m_allCurrentPage; }
    int myCurrentPage() const { return m_myCurrentPage; }
    fw::AudioRecorder *recorder() const { return m_recorder.get(); }

    /// Shows `wordId`: loads both first pages, unless they are loaded for it already.
    QCoro::Task<> initWordPronunciations(QString wordId);
    /// 0 all users, 1 own; loads the tab's first page when it is not loaded yet.
    void switchTab(int index);
    QCoro::Task<> loadAllPronunciations(bool loadMore = false);
    QCoro::Task<> loadMyPronunciations(bool loadMore = false);
    QCoro::Task<> loadMoreAllPronunciations();
    QCoro::Task<> loadMoreMyPronunciations();
    QCoro::Task<> refreshAllPronunciations();
    QCoro::Task<> refreshMyPronunciations();

    /// The check before the recording dialog: signed in, a word, the microphone.
    QCoro::Task<bool> uploadPronunciation();
    QCoro::Task<bool> startRecording();
    /// The finished file, or none.
    QCoro::Task<std::optional<QString>> stopRecording();
    /// Drops the running recording and its file.
    QCoro::Task<> cancelRecording();
    QCoro::Task<> finishRecordingAndUpload();
    QCoro::Task<bool> uploadAudioFile(QString filePath, std::optional<qint64> durationSeconds);

    QCoro::Task<> playPronunciation(WordPronunciationModel pronunciation);
    QCoro::Task<> stopPlaying();
    QCoro::Task<> deletePronunciation(WordPronunciationModel pronunciation);

    void onInit() override;
    void onClose() override;

private:
    enum class Kind { all, mine };
    struct ListCacheEntry {
        QList<WordPronunciationModel> records;
        qint64 loadedAtMs = 0;
    };

    QCoro::Task<> loadList(Kind kind, bool loadMore);
    QCoro::Task<bool> _checkMicrophonePermission();
    bool _isCacheValid(const QString &wordId, Kind kind) const;
    void _clearWordCache(const QString &wordId);
    void _checkPlaybackCompletion(qint64 id);
    void pollPlayback(qint64 id, int tick, quint64 token);
    void scheduleRecordingTick(quint64 token);
    void cancelRecordingTimer();
    void watchPlayer();
    void watchUser();
    void userChanged();
    bool playerIsPlaying() const;
    QList<WordPronunciationModel> mapToUser(Kind kind, QList<WordPronunciationModel> records) const;
    void removeFromMine(qint64 id);
    /// The cache key of a word for the signed-in user.
    QString cacheKey(const QString &wordId) const;
    static QString userKey();

    fw::ObservableList<WordPronunciationModel> &listOf(Kind kind);
    fw::Observable<bool> &hasMoreOf(Kind kind);
    QHash<QString, ListCacheEntry> &cacheOf(Kind kind);

    QPointer<TtsAudioPlayer> m_player;
    std::unique_ptr<fw::AudioRecorder> m_recorder;

    std::optional<QString> m_currentWordId;
    std::optional<QString> m_lastInitWordId;
    bool m_isInitializing = false;
    bool m_hasLoadedAll = false;
    bool m_hasLoadedMine = false;
    int m_allCurrentPage = 1;
    int m_myCurrentPage = 1;
    QHash<QString, ListCacheEntry> m_allCache;
    QHash<QString, ListCacheEntry> m_myCache;
    int m_firstPageLoads = 0;
    /// Raised by every change of user; a load of an older generation is dropped.
    quint64 m_userGeneration = 0;
    QString m_userKey;
    quint64 m_recordingToken = 0;
    quint64 m_playbackToken = 0;
    std::vector<fw::Worker> m_watchers;
};
