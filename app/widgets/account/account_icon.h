/*
 * Declares a square button whose look is a single glyph in one colour, both changeable after
 * construction, while its sizes are set once.
 */
#pragma once

#include "design/app_icon.h"
#include <QAbstractButton>
#include <QWidget>

/// A borderless icon button with a hand cursor.
class AccountIconButton : public QAbstractButton {
    Q_OBJECT
public:
    AccountIconButton(IconName glyph, int iconSize, int side, QColor colour, QWidget *parent = nullptr);
    void setGlyph(IconName glyph);
    void setColour(const QColor &colour);
    IconName glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconName m_glyph;
    // Side of the painted glyph, separate from the widget's own side.
    int m_iconSize;
    QColor m_colour;
};
