#pragma once

#include "design/dialog_palette.h"

#include <QAbstractButton>

/// One of the two action buttons of a confirmation dialog: 48 high, rounded, centred bold label.
class DialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind {
        secondary, ///< grey (light) or faint white (dark) fill
        primary,   ///< the scheme's primary colour
        danger,    ///< red
        warning,   ///< deep orange
        gradient,  ///< primary to orange, left to right
    };

    static constexpr int buttonHeight = 48;
    static constexpr int labelPx = 15;

    DialogButton(const QString &text, Kind kind, const DialogPalette &palette, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    /// The fill colour at the button's left edge (the only colour, except for the gradient).
    QColor fillColour() const;
    QColor labelColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    DialogPalette m_palette;
    QColor m_primary;
};
