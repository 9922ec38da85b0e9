#pragma once


#include "design/app_icon.h"
#include <QWidget>

/// The 40 × 40 icon tile that starts every settings row: radius 12, the primary colour fading to
/// 80 % from top left to bottom right, a soft primary shadow and a white 20 px icon. `base`
/// replaces the primary colour (the account section's orange tile).
class SettingsGlyphTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 40;
    static constexpr qreal radius = 12;
    static constexpr qreal iconSize = 20;

    explicit SettingsGlyphTile(IconName glyph, QColor base = {}, QWidget *parent = nullptr);

    IconName glyph() const { return m_glyph; }
    void setGlyph(IconName glyph);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor baseColour() const;
    void restyle();

    IconName m_glyph;
    QColor m_base;
};
