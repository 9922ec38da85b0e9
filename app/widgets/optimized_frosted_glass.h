#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppBackground;

/// A frosted-glass panel: a blurred copy of the page background behind it (sigma 10), a
/// translucent fill, a faint border and a top highlight, the child on top.
///
/// The blur is made from the enclosing AppBackground's cached pixmap and kept until that
/// background changes or the panel moves or resizes; content drawn between the background and
/// the panel is not part of it. Without an AppBackground around it the panel shows its fill alone.
class OptimizedFrostedGlass : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal blurSigma = 10;

    explicit OptimizedFrostedGlass(QWidget *child = nullptr, std::optional<QSize> size = std::nullopt,
        qreal borderRadius = 24, std::optional<QColor> color = std::nullopt, QMargins padding = QMargins(),
        QWidget *parent = nullptr);

    /// The fill in use (the given colour, else the current theme's dark or light default).
    QColor fillColor() const;
    /// How many times the blurred backdrop has been made.
    int blurCount() const { return m_blurCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;

private:
    void attach();
    void invalidate();
    const QImage &backdrop();

    qreal m_radius;
    std::optional<QColor> m_color;
    QPointer<AppBackground> m_background;
    QImage m_blurred;
    QRect m_blurredFor;
    quint64 m_blurredGeneration = 0;
    bool m_stale = true;
    int m_blurCount = 0;
};
