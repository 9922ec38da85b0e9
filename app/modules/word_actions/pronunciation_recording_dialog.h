#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QVariantAnimation;
class WordPronunciationController;

/// The dialog in which the user records a word and sends the recording: idle (a microphone to
/// tap), recording (a pulsing red microphone, the clock, "重录" and "完成录音") and uploading
/// (progress). It follows the controller's state; going away while recording cancels the
/// recording and deletes its file.
class PronunciationRecordingDialog : public QWidget {
    Q_OBJECT
public:
    enum class State { idle, recording, uploading };

    static constexpr int maxWidth = 340;
    static constexpr int stateAreaHeight = 210;

    PronunciationRecordingDialog(bool dark, QString word, QWidget *parent = nullptr);
    ~PronunciationRecordingDialog() override;

    /// Opens the dialog over the current window; completes when it closes. Nothing without window.
    static QCoro::Task<> open(bool dark, QString word);

    /// "MM:SS" of whole seconds (65 → "01:05"); minutes are not capped.
    static QString formatDuration(qint64 seconds);

    State state() const { return m_state; }
    QString word() const { return m_word; }
    QString clockText() const;
    qreal pulseValue() const;

    void tapMicrophone();
    void tapRerecord();
    void tapFinish();
    void tapClose();

protected:
    QSize sizeHint() const override;

private:
    class RecordingPulse;
    class ProgressLine;

    void sync();
    void closeSelf();

    bool m_dark;
    QString m_word;
    QPointer<WordPronunciationController> m_controller;
    State m_state = State::idle;
    QVariantAnimation *m_pulse = nullptr;
    QWidget *m_idle = nullptr;
    QWidget *m_recording = nullptr;
    QWidget *m_uploading = nullptr;
    QLabel *m_clock = nullptr;
    ProgressLine *m_progress = nullptr;
    bool m_finishing = false;
};
