#pragma once

#include <QAbstractButton>

class QHBoxLayout;

/// A rounded, tappable box in the look of the form inputs (radius 16, thin border), holding a row
/// of children that let taps through to it.
class ProfileTapBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit ProfileTapBox(int height, QWidget *parent = nullptr);

    /// Adds `child` (owned) to the row; a stretch factor as in QBoxLayout.
    void addToRow(QWidget *child, int stretch = 0);
    void addStretch();
    QHBoxLayout *row() const { return m_row; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row = nullptr;
    int m_height;
};
