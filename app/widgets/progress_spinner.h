#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

/// An indeterminate circular progress indicator: a rotating arc over a faint track. Its timer
/// runs only while it is visible; the angle is read from fw::Clock.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    ProgressSpinner(int side, qreal strokeWidth, QColor arcColor, QWidget *parent = nullptr);

    void setArcColor(const QColor &color);
    /// The track; transparent unless set.
    void setTrackColor(const QColor &color);
    QColor arcColor() const { return m_arc; }
    QColor trackColor() const { return m_track; }
    qreal strokeWidth() const { return m_stroke; }
    bool isSpinning() const { return m_ticker.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_stroke;
    QColor m_arc;
    QColor m_track = Qt::transparent;
    QTimer m_ticker;
};
