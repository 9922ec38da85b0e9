#pragma once

#include <QPointer>
#include <QWidget>

/// A ring in the theme's primary colour around the widget that took the keyboard focus by Tab
/// (or Shift+Tab), so a learner working by keyboard sees where the keys go. The pages draw their
/// own controls and show no focus themselves; a click that moves the focus shows no ring.
class KeyboardFocusRing : public QWidget {
    Q_OBJECT
public:
    /// Watches the whole application; later calls do nothing.
    static void install();
    /// The ring of the application, null before `install`.
    static KeyboardFocusRing *current();

    /// The widget ringed, null while no ring shows.
    QWidget *target() const { return isVisible() ? m_target.data() : nullptr; }

    static constexpr int gap = 3;
    static constexpr int penWidth = 2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KeyboardFocusRing();
    void ring(QWidget *widget);
    void clear();
    void place();

    QPointer<QWidget> m_target;
    bool m_tabPressed = false;
};
