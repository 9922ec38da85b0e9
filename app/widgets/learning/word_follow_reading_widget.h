#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class PillButton;
class QLabel;
class QStackedWidget;
class RoundedPanel;
class SpeechPlayback;
class TintedGlyphBox;
class FollowReadingResultPanel;
class WordFollowReadingState;

/// The record-and-score card under a Reroror word or sentence: the user hears the reference, reads
/// it aloud, and the speech-evaluation engine scores the attempt; every scored attempt is saved.
/// Top to bottom: a header with "发音准确测评" and "听原文"; the recording section (idle button,
/// recording clock with "停止", or "正在评测中..."); the result panel. The card shows nothing, and
/// takes no room, unless the language is "ru", the text holds a Cyrillic letter and the
/// follow-reading setting is on.
class WordFollowReadingWidget : public QWidget {
    Q_OBJECT
public:
    WordFollowReadingWidget(
        QString referenceText, QString language, std::function<void()> onPlayReference, QWidget *parent = nullptr);
    ~WordFollowReadingWidget() override;

    /// Whether the section applies to `text` in `language` (the setting aside).
    static bool appliesTo(const QString &text, const QString &language);
    /// The study setting's answer; the features that own the settings install it (true without).
    static void setSettingProbe(std::function<bool()> probe);

    /// The caller rebuilt the card for another text: the old attempt is let go and the result
    /// cleared (the same text changes nothing).
    void setReferenceText(QString referenceText);
    /// Whether the card shows (rather than taking no room).
    bool isCardShown() const { return m_shown; }

    WordFollowReadingState &state() const { return *m_state; }
    /// The speech stopped before a recording; the app's when not set.
    void setSpeech(std::shared_ptr<SpeechPlayback> speech);

private:
    void _build();
    void _applyVisibility();
    void _refreshSection();
    void _restyle();

    QString m_language;
    std::function<void()> m_onPlayReference;
    WordFollowReadingState *m_state = nullptr;
    bool m_shown = false;
    bool m_hiddenByCard = false;

    RoundedPanel *m_card = nullptr;
    TintedGlyphBox *m_tile = nullptr;
    QLabel *m_title = nullptr;
    PillButton *m_listen = nullptr;
    QStackedWidget *m_section = nullptr;
    PillButton *m_startButton = nullptr;
    QWidget *m_recordingRow = nullptr;
    QLabel *m_recordingLabel = nullptr;
    QLabel *m_clock = nullptr;
    PillButton *m_stopButton = nullptr;
    QWidget *m_evaluatingRow = nullptr;
    QLabel *m_evaluatingLabel = nullptr;
    FollowReadingResultPanel *m_result = nullptr;
};
