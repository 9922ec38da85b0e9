#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/tts_text_reader/tts_text_segmenter.h"
#include "widgets/account/text_input_controller.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

class SpeechPlayback;

/// "/text-tts-reader": reads typed or pasted Chinese and Reroror aloud, segment by segment, each in
/// the voice of its language. One box (mixed mode) or a Chinese and a Reroror box (split mode).
///
/// Only one reading chain runs at a time: every start, stop and close moves the generation on,
/// and a chain that finds a newer generation after an await takes no further step.
class TtsTextReaderController : public BaseController {
    Q_OBJECT
public:
    static constexpr qsizetype maxChars = 1000;
    static constexpr qint64 toastLockMs = 2000;
    static constexpr qint64 restartPauseMs = 50;
    static constexpr qint64 segmentTimeoutMs = 600'000;
    static inline const QString tag = QStringLiteral("TtsTextReader");
    static inline const QString inputLimitWarning = QStringLiteral("最多只能输入 1000 个字符");
    static inline const QString readLimitWarning = QStringLiteral("最多只能朗读 1000 个字符，当前输入已超出限制");

    /// `speech` null: the app's speech road.
    explicit TtsTextReaderController(std::shared_ptr<SpeechPlayback> speech = nullptr, QObject *parent = nullptr);
    ~TtsTextReaderController() override;

    TextInputController mixedController;
    TextInputController zhController;
    TextInputController ruController;
    fw::Observable<bool> isSplitMode{ false };
    fw::Observable<bool> isReading{ false };
    fw::Observable<int> currentIndex{ 0 };
    fw::Observable<int> totalSegments{ 0 };
    fw::Observable<int> charCount{ 0 };

    void onInit() override;
    void onClose() override;

    /// Characters (grapheme clusters) of the inputs of the current mode.
    qsizetype getCurrentLength() const;
    /// Reads the current mode's input from the beginning, stopping a running reading first.
    QCoro::Task<> startReading();
    /// Ends the reading at once.
    void stopReading();

private:
    void _recomputeCharCount();
    void _onTextChanged(TextInputController *input);
    void _throttleToast(const QString &message);
    bool _validateLengthBeforeStart();
    QCoro::Task<> _playNext(quint64 generation);

    std::shared_ptr<SpeechPlayback> _ttsService;
    QList<TtsSegment> _queue;
    quint64 _generation = 0;
    bool _isTrimming = false;
    bool _toastLocked = false;
};
