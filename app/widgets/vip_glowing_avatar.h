#pragma once

#include <QPointer>
#include <QWidget>

/// A golden ring around an avatar: the child sits centred, clipped to a circle 4 px inside the ring.
class VipGlowingAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal ringWidth = 4;

    /// Takes ownership of `child`.
    explicit VipGlowingAvatar(qreal size, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChild();

    qreal m_size;
    QPointer<QWidget> m_child;
};
