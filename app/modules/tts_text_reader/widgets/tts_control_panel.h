#pragma once

#include "modules/tts_text_reader/tts_text_reader_controller.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class GlyphIcon;
class TtsRoundButton;

/// The content of the floating bar of the read-aloud page (the page puts it on frosted glass): ready or "播放中 i / n"
/// with a progress bar on the left, the stop and play/stop buttons on the right.
class TtsControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit TtsControlPanel(TtsTextReaderController *controller, QWidget *parent = nullptr);

    QLabel *statusLabel() const { return m_status; }
    QProgressBar *progress() const { return m_progress; }
    QWidget *stopButton() const;
    QWidget *mainButton() const;

private:
    void _sync();

    QPointer<TtsTextReaderController> m_controller;
    GlyphIcon *m_infoIcon = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    TtsRoundButton *m_stop = nullptr;
    TtsRoundButton *m_main = nullptr;
};
