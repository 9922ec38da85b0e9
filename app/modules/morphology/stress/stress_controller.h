#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "global/services/stress/stress_result.h"
#include "global/services/stress/stress_service.h"

#include <QCoroTask>

#include <QPointer>

#include <memory>

class SpeechPlayback;
class TtsPreloadManager;

/// The stress screen's state: a word or a sentence looked up on the stress server, the results
/// spoken one by one or all together, the last 20 queries kept across starts, and the address of
/// the reference portal for the input.
///
/// Queries may overlap (button, Enter or a history chip while one runs): each run takes a number,
/// an older run's answer is dropped and the loading flag follows the newest run. Each playback
/// takes a number too: its estimated end clears the playing state only while no later playback
/// or stop has replaced it.
class StressController : public BaseController {
    Q_OBJECT
public:
    static inline const QString historyKey = QStringLiteral("stress_query_history");
    static constexpr int historyLimit = 20;
    static constexpr int singleWordMaxLength = 50;

    /// `speech` defaults to the app's speech road; `preload` to the registered preloader (none: no
    /// preloading).
    explicit StressController(std::shared_ptr<SpeechPlayback> speech = nullptr, TtsPreloadManager *preload = nullptr,
        HttpUtils *client = nullptr, QObject *parent = nullptr);

    fw::Observable<QString> inputText;
    fw::ObservableList<StressResult> stressResults;
    fw::Observable<QString> errorMessage;
    fw::ObservableList<QString> queryHistory;
    fw::Observable<int> selectedTabIndex{ 0 };
    fw::Observable<bool> isPlayingAudio{ false };
    fw::Observable<QString> currentPlayingText;

    void onInit() override;
    void onClose() override;

    void setInputText(const QString &text);
    QCoro::Task<> queryStress();
    void clearInput();
    void clearResults();
    void switchTab(int index);
    void selectFromHistory(const QString &text);
    void clearHistory();
    QCoro::Task<> playStressWord(QString word);
    QCoro::Task<> playAllStressResults();
    QCoro::Task<> stopAudio();
    QString getGramotaUrl() const;
    /// Puts a stressed form on the clipboard and confirms it.
    void copyStressedWord(const QString &word);

    /// "极高", "可靠", "参考" or "无重音".
    static QString confidenceGrade(const StressResult &result);
    static bool _isSingleWord(const QString &text);
    static QStringList _extractWords(const QString &text);
    /// The estimated length of speaking `text`, 1000 to 10000 ms.
    static qint64 _estimatedPlaybackMs(const QString &text);
    /// The stressed words that can be spoken, in list order.
    QStringList playableWords() const;

private:
    void _loadQueryHistory();
    void _saveQueryHistory();
    void _addToHistory(const QString &text);
    QCoro::Task<> _preloadQueryResults();
    QCoro::Task<> _waitForPlaybackCompletion(QString text, quint64 playback);
    void _endPlayback();
    /// What one kind of playback shows and logs; an empty successToast shows none.
    struct _PlaybackTexts {
        QString playing;
        QString calling;
        QString errorPrefix;
        QString failed;
        QString succeeded;
        QString successToast;
    };
    QCoro::Task<> _speakAndWait(QString method, QString text, _PlaybackTexts texts);

    StressService m_service;
    std::shared_ptr<SpeechPlayback> m_speech;
    QPointer<TtsPreloadManager> m_preload;
    quint64 m_run = 0;
    quint64 m_playback = 0;
};
