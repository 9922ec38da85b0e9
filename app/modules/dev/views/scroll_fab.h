#pragma once

#include <QAbstractButton>

/// A small round floating button: white disc with a soft shadow (elevation 2) and a 20-unit
/// arrow in the primary colour, pointing up or down.
class ScrollFab : public QAbstractButton {
    Q_OBJECT
public:
    enum class Direction { up, down };
    static constexpr int side = 40;

    explicit ScrollFab(Direction direction, const QString &tooltip, QWidget *parent = nullptr);
    Direction direction() const { return m_direction; }
    QSize sizeHint() const override { return { side + 4, side + 4 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Direction m_direction;
};
