#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/word_actions/word_pronunciation_model.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class TtsAudioPlayer;
class WordPronunciationApi;

/// "/my-audio": the signed-in user's uploaded recordings, played one at a time and deleted after
/// confirmation. A failed load shows an empty list; playback and deletion failures are toasts.
class MyAudioController : public BaseController {
    Q_OBJECT
public:
    /// How long the list may take before it counts as failed.
    static constexpr qint64 defaultLoadLimitMs = 15000;
    static void setLoadLimitMs(qint64 ms);
    static qint64 loadLimitMs();

    explicit MyAudioController(QObject *parent = nullptr);

    fw::ObservableList<WordPronunciationModel> pronunciations;
    fw::Observable<std::optional<qint64>> playingId;

    void onInit() override;
    void onClose() override;

    QCoro::Task<> loadPronunciations();
    QCoro::Task<> playPronunciation(WordPronunciationModel model);
    QCoro::Task<> deletePronunciation(WordPronunciationModel model);

    /// "播放失败: " and the error, cut to 50 characters and "..." beyond that.
    static QString playFailureText(const QString &error);

private:
    TtsAudioPlayer *player() const;
    QCoro::Task<> _load();

    WordPronunciationApi &_api;
    fw::Worker _playerStateWorker;
};
