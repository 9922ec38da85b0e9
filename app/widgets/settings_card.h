#pragma once

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppBackground;
class QVariantAnimation;

/// The frosted card of the settings tiles: a soft drop shadow, a blur of the page background
/// behind it (sigma 10), a translucent fill with a light border and a top highlight, corner
/// radius 20, and 12 of space below it. With a tap action the whole card is one tap area.
///
/// The blur is made once per page background (not per card) and each card draws its own part
/// of it; content between the background and the card is not part of the blur. Without an
/// AppBackground around it the card shows its fill alone.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal radius = 20;
    static constexpr int bottomMargin = 12;
    static constexpr qreal blurSigma = 10;
    static constexpr int pressFadeMs = 200;

    SettingsCard(QWidget *child, std::function<void()> onTap, QMargins padding, QWidget *parent = nullptr);

    bool isTappable() const { return bool(m_onTap); }
    /// The card's shape, in widget coordinates (the widget also holds the space below it).
    QRectF cardRect() const;
    /// Whether a blurred page background lies behind the card.
    bool hasBackdrop() const;

    /// The page background blurred for frosted surfaces, made once per background generation.
    static QImage blurredBackground(AppBackground *background);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void attach();
    void fadePress(bool pressed);

    std::function<void()> m_onTap;
    QPointer<AppBackground> m_background;
    bool m_pressed = false;
    qreal m_pressLevel = 0;
    QVariantAnimation *m_pressFade = nullptr;
};
