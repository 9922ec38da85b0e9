/*
 * Declares an icon widget whose only state is a glyph and a colour; both can be replaced later,
 * while the size is given once, at construction.
 */
#pragma once

#include "modules/mine/widgets/settings_glyph.h"

#include <QWidget>

/// A SettingsGlyph as a fixed-size, non-interactive icon.
class SettingsGlyphView : public QWidget {
    Q_OBJECT
public:
    SettingsGlyphView(SettingsGlyph glyph, int size, QColor colour, QWidget *parent = nullptr);

    SettingsGlyph glyph() const { return m_glyph; }
    void setGlyph(SettingsGlyph glyph);
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsGlyph m_glyph;
    QColor m_colour;
};
