#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

/// Holds a stage screen and turns a horizontal mouse (or touch) drag over it into a word move:
/// when the drag ends, the velocity of its last 100 ms decides (positive: towards the right).
/// Presses on a widget marked with the property `noPageSwipe` (a chip that drags itself) never
/// start a swipe. Clicks pass through untouched.
class StageSwipeArea : public QWidget {
    Q_OBJECT
public:
    /// How far a press must travel sideways before it counts as a drag.
    static constexpr int dragThreshold = 24;
    static inline const char *noSwipeProperty = "noPageSwipe";

    StageSwipeArea(
        QWidget *content, bool enabled, std::function<void(double velocity)> onSwipeEnd, QWidget *parent = nullptr);
    ~StageSwipeArea() override;

    bool isSwipeEnabled() const { return m_enabled; }
    QWidget *content() const { return m_content; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Sample {
        qint64 ms;
        QPoint pos;
    };
    bool isInside(QObject *watched) const;
    static bool isMarkedNoSwipe(QWidget *widget);
    double endVelocity() const;

    QWidget *m_content;
    bool m_enabled;
    std::function<void(double)> m_onSwipeEnd;
    bool m_tracking = false;
    bool m_dragging = false;
    QPoint m_start;
    QList<Sample> m_samples;
};
