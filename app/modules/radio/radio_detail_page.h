#pragma once

#include "modules/radio/models/radio_station.h"

#include <QPointer>
#include <QWidget>

class GlyphButton;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;
class RadioController;
class RadioSleepTimerService;
class RadioWaveformVisualizer;

/// The horizontal station pager of the detail page: one page per station, painted. Only the
/// user's own swipes report a page (`userMovedTo`); following the current station with
/// `animateTo` reports nothing, so passing pages never select their stations.
class RadioStationPager : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal offset READ offset WRITE setOffset)
public:
    static constexpr int followMs = 500;

    explicit RadioStationPager(QWidget *parent = nullptr);

    void setStations(const QList<RadioStation> &stations);
    int currentPage() const { return m_page; }
    void jumpTo(int page);
    void animateTo(int page);
    /// A swipe of the user to `page` (drag or arrow keys).
    void swipeTo(int page);
    bool isAnimating() const;
    qreal offset() const { return m_offset; }
    void setOffset(qreal offset);
    bool isTablet = false;

Q_SIGNALS:
    void userMovedTo(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintStation(QPainter &p, const RadioStation &station, const QRectF &box) const;

    QList<RadioStation> m_stations;
    int m_page = 0;
    qreal m_offset = 0;
    std::optional<qreal> m_dragStartX;
    qreal m_dragStartOffset = 0;
    QPropertyAnimation *m_animation = nullptr;
};

/// "/radio/detail": the current station full screen on a dark, category-coloured background,
/// the pager over all stations, play and pause, previous and next, favourite, sleep timer and
/// disclaimer. Uses the controller of "/radio"; leaving it changes nothing.
class RadioDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit RadioDetailPage(QWidget *parent = nullptr);

    void _switchToNextStation();
    void _switchToPreviousStation();
    void onPlayButton();

    RadioStationPager *pager() const { return m_pager; }
    int currentIndex() const { return _currentIndex; }
    GlyphButton *sleepButton() const { return m_sleep; }
    bool sleepDotShown() const;
    QString signalBarTimerText() const;
    /// The "STEREO" pill shows only while the station plays.
    bool stereoShown() const;
    /// The failure of the last attempt as the page shows it; empty while none is shown.
    QString failureText() const;
    RadioWaveformVisualizer *waveform() const { return m_waveform; }
    QWidget *playButton() const { return m_play; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    void _refreshControls();
    int _indexOfCurrent() const;

    QPointer<RadioController> m_controller;
    QPointer<RadioSleepTimerService> m_timer;
    int _currentIndex = 0;
    RadioStationPager *m_pager = nullptr;
    GlyphButton *m_sleep = nullptr;
    QWidget *m_sleepDot = nullptr;
    QLabel *m_timerPill = nullptr;
    QWidget *m_timerPillBox = nullptr;
    QWidget *m_stereoPillBox = nullptr;
    QLabel *m_failure = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_waveSlot = nullptr;
    RadioWaveformVisualizer *m_waveform = nullptr;
    GlyphButton *m_favorite = nullptr;
    QWidget *m_play = nullptr;
    QString m_waveStationId;
};
