#pragma once

#include <QAbstractButton>

#include <functional>

/// A wide button filled with the scheme's primary gradient and a white label. A dimmed button
/// is drawn at 60 % opacity and still reacts to taps (the action explains why it cannot go on).
class GradientActionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal dimmedOpacity = 0.6;

    GradientActionButton(const QString &label, int height, std::function<void()> onPressed, QWidget *parent = nullptr);

    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onPressed;
    int m_height;
    bool m_dimmed = false;
};
