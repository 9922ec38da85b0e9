#pragma once

#include "framework/lifecycle.h"
#include "global/services/brainwash_loop.h"
#include "modules/flashcard_learning/models/flashcard_data.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class SpeechPlayback;

/// The flashcard deck's loop playback ("单词洗脑"): each chosen card's Reroror text, then its
/// translation, `repeatCount` times, on the app's background queue. A new start with the same
/// choice goes on where the queue was; a speed change also sets the app's speech rate; the end
/// closes the settings dialog when it is open.
class FlashcardBrainwashService : public BrainwashLoop, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("FlashcardBrainwashService");

    /// `speech` null: the app's speech road.
    explicit FlashcardBrainwashService(std::shared_ptr<SpeechPlayback> speech = nullptr, QObject *parent = nullptr);

    /// The card's item texts: the sentence (or nothing) on sentence cards, else the word.
    static BrainwashLoopWord toLoopWord(const FlashcardData &card, bool isSentenceMode);
    using BrainwashLoop::startBrainwash;
    QCoro::Task<> startBrainwash(QList<FlashcardData> deck, bool isSentenceMode, QSet<int> set);
    void stopBrainwash() override;

    /// The dialog to close when the selection has been played through.
    void setOpenDialog(QWidget *dialog) { m_openDialog = dialog; }

    void onClose() override;

private:
    std::shared_ptr<SpeechPlayback> m_speech;
    bool m_isSentenceMode = false;
    QPointer<QWidget> m_openDialog;
};
