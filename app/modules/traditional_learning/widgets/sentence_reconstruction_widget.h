#pragma once

#include "modules/traditional_learning/models/sentence_reconstruction_data.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class EffectRandom;
class QDrag;
class SpeechPlayback;
class QVBoxLayout;

/// One sentence exercise: the learner rebuilds the example sentence from a word bank, or fills
/// its blanks, by tapping or dragging chips; the check marks each slot right or wrong, and the
/// result is reported once (2 s after the check, or at once on "继续").
class SentenceReconstructionWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int reportDelayMs = 2000;
    static constexpr int entranceMs = 300;
    /// How long the view waits, in the background, for the speech preload of its words.
    static constexpr int preloadWaitMs = 10'000;
    static inline const char *bankMime = "application/x-zorvik-sentence-bank";

    SentenceReconstructionWidget(SentenceReconstructionData data,
        std::function<void(SentenceReconstructionResult)> onCompleted, std::function<void()> onPlay,
        std::shared_ptr<SpeechPlayback> speech = nullptr, std::shared_ptr<EffectRandom> random = nullptr,
        QWidget *parent = nullptr);

    /// Hands every text to the speech cache at once and waits, at most `preloadWaitMs`, only to log
    /// how many were loaded ("音频预加载完成: 3/4") or that the wait ran out ("音频预加载超时").
    static QCoro::Task<> preloadWords(std::shared_ptr<SpeechPlayback> speech, QStringList texts);

    const QList<SentenceWord> &answer() const { return m_answer; }
    const QList<SentenceWord> &bank() const { return m_bank; }
    bool isShowingResult() const { return m_showResult; }
    /// A bank chip tapped or dropped on a slot; ignored after the check.
    void selectBankWord(int bankIndex);
    /// An answer slot tapped; ignored after the check.
    void removeAnswerAt(int position);
    bool canCheck() const;
    /// "检查答案", then "继续".
    void pressAction();
    /// Same text at the same position of the sentence, slot by slot.
    bool isCorrect() const;
    bool isSlotCorrect(int position) const;

    /// Runs a bank chip's drag and answers its outcome; `QDrag::exec` unless replaced (a test
    /// drives the drag itself: the offscreen platform ends every drag before it starts).
    using DragRunner = std::function<Qt::DropAction(QDrag &)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _rebuild();
    void _report();
    QWidget *_buildHeader();
    QWidget *_buildHint();
    QWidget *_buildAnswerArea();
    QWidget *_buildBank();
    QWidget *_buildAction();

    SentenceReconstructionData m_data;
    std::function<void(SentenceReconstructionResult)> m_onCompleted;
    std::function<void()> m_onPlay;
    std::shared_ptr<SpeechPlayback> m_speech;
    DragRunner m_dragRunner;
    QList<SentenceWord> m_answer;
    QList<SentenceWord> m_bank;
    QList<SentenceWord> m_correct;
    bool m_showResult = false;
    bool m_reported = false;
    bool m_entered = false;
    qint64 m_startMs = 0;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};
