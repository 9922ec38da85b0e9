#pragma once

#include <QWidget>

class QPainter;

/// Base of the full-screen celebration views. It never takes input (clicks reach whatever lies
/// below), always covers its parent, and advances one step per frame of its frame clock, which
/// runs through fw::Clock so that tests can drive frames with a ManualClock.
///
/// Set-up happens once, when the view is first shown (its size is known then) or on the first
/// frame, whichever comes first.
class EffectView : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;

    explicit EffectView(QWidget *parent = nullptr);

    /// One frame: sets up on the first call, then advances the elements and repaints.
    void advanceFrame();
    bool isSetUp() const { return m_setUp; }
    int frameCount() const { return m_frames; }

protected:
    /// Creates the elements for `size`; called once.
    virtual void setUp(QSize size) = 0;
    /// Moves every element one step.
    virtual void step() = 0;
    virtual void paintEffect(QPainter &painter) = 0;

    /// Ends the frame clock for good (the view has nothing left to move).
    void stopFrames() { m_stopped = true; }
    bool framesStopped() const { return m_stopped; }

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureSetUp();
    void followParent();
    void scheduleFrame();

    bool m_setUp = false;
    bool m_clockRunning = false;
    bool m_stopped = false;
    int m_frames = 0;
};
