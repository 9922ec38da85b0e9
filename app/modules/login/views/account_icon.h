/*
 * Declares a passive icon and an icon button that share one drawing routine but differ in sizing:
 * the picture fills its whole square, while the button keeps an icon size separate from its
 * clickable square.
 */
#pragma once

#include "modules/login/views/account_glyph.h"

#include <QAbstractButton>
#include <QWidget>

/// An AccountGlyph as a fixed-size picture.
class AccountIcon : public QWidget {
    Q_OBJECT
public:
    AccountIcon(AccountGlyph glyph, int size, QColor colour, QWidget *parent = nullptr);
    void setGlyph(AccountGlyph glyph);
    void setColour(const QColor &colour);
    AccountGlyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccountGlyph m_glyph;
    QColor m_colour;
};

/// A borderless icon button with a hand cursor.
class AccountIconButton : public QAbstractButton {
    Q_OBJECT
public:
    AccountIconButton(AccountGlyph glyph, int iconSize, int side, QColor colour, QWidget *parent = nullptr);
    void setGlyph(AccountGlyph glyph);
    void setColour(const QColor &colour);
    AccountGlyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccountGlyph m_glyph;
    // Side of the drawn glyph; the button's own side is not stored, because setFixedSize already
    // holds it.
    int m_iconSize;
    QColor m_colour;
};
