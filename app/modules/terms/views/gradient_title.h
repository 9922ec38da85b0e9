#pragma once

#include <QWidget>

/// A bold, centred title painted with the primary gradient (the primary colour to itself at 80 %).
class GradientTitle : public QWidget {
    Q_OBJECT
public:
    GradientTitle(const QString &text, int pixelSize, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    /// Its height: narrower than its text, it draws the text smaller.
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    QString m_text;
    int m_pixelSize;
};
