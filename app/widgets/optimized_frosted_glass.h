#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <optional>

class BackdropBlur;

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
    int blurCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    std::optional<QColor> m_color;
    BackdropBlur *m_backdrop;
};
