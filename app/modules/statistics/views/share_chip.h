#pragma once

#include <QAbstractButton>

class InkRipple;

/// A small rounded chip in the theme's primary-to-secondary gradient with a white share icon and
/// a white label; a press spreads a touch ripple inside its rounded shape.
class ShareChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShareChip(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    InkRipple *ink() const { return m_ink; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    InkRipple *m_ink;
};
