#pragma once

#include "framework/observable.h"
#include "global/services/follow_reading_result.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class FollowReadingResultPanel;
class GlyphIcon;
class PillButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RoundedPanel;

namespace fw {
class AppWindow;
}

/// "发音准确测评": the reference text, the recording status, the scores and the actions of one
/// follow-reading session, for any reader. It keeps no state: it reads the caller's observables
/// and calls the caller's actions, whose results it ignores. The caller's `owner` holds the
/// observables; when it goes, the dialog closes and reads nothing more.
class FollowReadingDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 600;
    static constexpr qreal widthShare = 0.9;
    static constexpr qreal heightShare = 0.85;
    static constexpr int refTextMaxHeight = 150;
    /// The blur of the page under the dialog.
    static constexpr qreal backdropBlurSigma = 12;

    /// What the recording panel shows.
    enum class Status { recording, hint, recorded };

    FollowReadingDialog(QString refText, std::function<void()> onStartRecording, std::function<void()> onStopRecording,
        std::function<void()> onPlayRecording, std::function<void()> onPlayOriginal,
        const fw::Observable<bool> &isRecording, const fw::Observable<int> &recordingDuration,
        const fw::Observable<std::optional<QString>> &recordingPath,
        const fw::Observable<std::optional<FollowReadingResult>> &evaluationResult,
        const fw::Observable<bool> &isEvaluating, QObject *owner, QWidget *parent = nullptr);

    /// Shows `dialog` in `window`'s modal layer (a tap outside closes it); completes once closed.
    static QCoro::Task<> present(fw::AppWindow *window, FollowReadingDialog *dialog);

    /// Whole minutes and the seconds within the minute, two digits each ("01:15").
    static QString clockText(int seconds);

    Status status() const { return m_status; }
    /// The recording panel's texts, top to bottom.
    QStringList statusTexts() const;
    /// The labels of the action buttons on show, top to bottom and left to right.
    QStringList actionLabels() const;
    /// Presses the action button labelled `label`; false when none is on show.
    bool press(const QString &label);
    FollowReadingResultPanel *resultPanel() const { return m_result; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void _build();
    void _sync();
    void _restyle();
    void _closeSelf();

    QString m_refText;
    std::function<void()> m_onStart;
    std::function<void()> m_onStop;
    std::function<void()> m_onPlayRecording;
    std::function<void()> m_onPlayOriginal;
    const fw::Observable<bool> &m_isRecording;
    const fw::Observable<int> &m_recordingDuration;
    const fw::Observable<std::optional<QString>> &m_recordingPath;
    const fw::Observable<std::optional<FollowReadingResult>> &m_evaluationResult;
    const fw::Observable<bool> &m_isEvaluating;
    QPointer<QObject> m_owner;
    bool m_ownerGone = false;
    Status m_status = Status::hint;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_refLabel = nullptr;
    QLabel *m_refBody = nullptr;
    RoundedPanel *m_refBox = nullptr;
    RoundedPanel *m_statusPanel = nullptr;
    GlyphIcon *m_statusIcon = nullptr;
    QWidget *m_dot = nullptr;
    QLabel *m_statusTitle = nullptr;
    QLabel *m_statusLine = nullptr;
    FollowReadingResultPanel *m_result = nullptr;
    PillButton *m_playOriginal = nullptr;
    PillButton *m_start = nullptr;
    PillButton *m_stop = nullptr;
    PillButton *m_playRecording = nullptr;
    PillButton *m_retry = nullptr;
    QWidget *m_pairRow = nullptr;
};
