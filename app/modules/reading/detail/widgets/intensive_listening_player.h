#pragma once

#include <QPointer>
#include <QWidget>

class GlyphButton;
class QLabel;
class QToolButton;
class ReadingDetailController;

/// The bottom sheet for drilling one paragraph: the current paragraph as tappable words with the
/// spoken word highlighted, the pause status and position, the mode row (play mode, pause between
/// paragraphs, speed, precision, follow reading) and previous / play-pause / next. It keeps no
/// state; every control calls the controller. Without its controller it shows nothing and closes.
class IntensiveListeningPlayer : public QWidget {
    Q_OBJECT
public:
    struct Speed {
        QString label;
        double rate;
    };
    static const QList<Speed> &speeds();

    explicit IntensiveListeningPlayer(ReadingDetailController *controller, QWidget *parent = nullptr);

    /// 1 + rate with one decimal and "x" ("1.0x").
    static QString speedLabel(double readingRate);
    /// The paragraph as rich text: words as links "w<i>", word `highlighted` marked.
    static QString paragraphHtml(const QString &paragraph, int highlighted, bool dark);

    /// What the views show, for tests and the accessibility layer.
    QString paragraphText() const;
    QString statusText() const;
    QString positionText() const;
    QString intervalLabel() const;
    QString speedChipLabel() const;
    QString playModeTooltip() const;
    QString precisionTooltip() const;
    /// The speed entries with their ticks, as "1.2x ✓".
    QStringList speedEntries() const;
    bool showsPauseIcon() const;

    /// The buttons' actions, as a tap on them.
    void tapClose();
    void tapPlayMode();
    void tapInterval();
    void chooseSpeed(double rate);
    void tapPrecision();
    void tapFollowReading();
    void tapPrevious();
    void tapPlayPause();
    void tapNext();
    void tapWord(int wordIndex);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _build();
    void _syncText();
    void _syncModes();
    void _syncPlay();
    void _showSpeedMenu();
    void _closeSheet();

    QPointer<ReadingDetailController> m_controller;
    QLabel *m_paragraph = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_position = nullptr;
    GlyphButton *m_playMode = nullptr;
    QToolButton *m_interval = nullptr;
    QToolButton *m_speed = nullptr;
    GlyphButton *m_precision = nullptr;
    GlyphButton *m_follow = nullptr;
    QWidget *m_playPause = nullptr;
    GlyphButton *m_close = nullptr;
    GlyphButton *m_previous = nullptr;
    GlyphButton *m_next = nullptr;
    QWidget *m_modeRow = nullptr;
};
