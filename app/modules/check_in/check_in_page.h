#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class CheckInController;
class QScrollArea;
class QVBoxLayout;

/// The join button of the intro page: a gold pill that breathes (scale 0.98 … 1.02 every 2 s,
/// eased in and out) with a glow that follows the scale. Frames run through fw::Clock.
class JoinButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qint64 breathMs = 2000;

    explicit JoinButton(QWidget *parent = nullptr);

    /// The breathing value at `ms` since the page opened.
    static double breathingValue(qint64 ms);
    /// Opacity of the first and second glow at value `v`.
    static double glowOpacity(double v, bool first);
    QSize sizeHint() const override { return { 320, 76 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void scheduleFrame();
    qint64 m_startMs;
    bool m_frameQueued = false;
};

/// The join screen: the activity's poster over the whole page (scrolling when taller), or a
/// placeholder, and the join button pinned to the bottom.
class CheckInIntroPage : public QWidget {
    Q_OBJECT
public:
    explicit CheckInIntroPage(CheckInController *controller, QWidget *parent = nullptr);

    enum class PosterState { placeholder, loading, shown };
    PosterState posterState() const { return m_state; }
    /// The poster address after the host was put in front of a relative link; empty without one.
    QString posterAddress() const { return m_address; }
    JoinButton *joinButton() const { return m_join; }
    void _handleJoin();
    static QWidget *_buildPlaceholder();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPoster();
    void setPosterWidget(QWidget *widget, PosterState state);

    CheckInController *m_controller;
    QWidget *m_posterHost = nullptr;
    QWidget *m_poster = nullptr;
    QWidget *m_back = nullptr;
    JoinButton *m_join = nullptr;
    PosterState m_state = PosterState::placeholder;
    QString m_address;
    QImage m_image;
};

/// The page of "/check-in": the skeleton while the activity loads, the content page for a
/// participant, the join screen otherwise. Rebuilt when the loading flag, the activity or the
/// challenge changes.
class CheckInPage : public QWidget {
    Q_OBJECT
public:
    enum class Screen { skeleton, content, intro };

    explicit CheckInPage(QWidget *parent = nullptr);

    Screen screen() const { return m_screen; }
    QWidget *current() const { return m_current; }
    CheckInController *controller() const { return m_controller; }
    static Screen chooseScreen(const CheckInController &controller);

private:
    void sync();

    CheckInController *m_controller = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_current = nullptr;
    Screen m_screen = Screen::skeleton;
    bool m_built = false;
};
