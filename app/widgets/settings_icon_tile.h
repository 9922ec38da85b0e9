#pragma once


#include "design/app_icon.h"
#include <QWidget>

/// The 40 × 40 coloured icon tile of the settings tiles: corner radius 12, the primary colour
/// fading to 80 % from top left to bottom right, a soft primary shadow and a white 20 icon.
class SettingsIconTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 40;
    static constexpr qreal radius = 12;
    static constexpr qreal iconSize = 20;

    explicit SettingsIconTile(IconName icon, QWidget *parent = nullptr);

    IconName icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    IconName m_icon;
};
