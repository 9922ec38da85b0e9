#pragma once

#include "design/design_tokens.h"
#include "design/theme_carry.h"
#include "design/theme_watch.h"

#include <QColor>

/// Colours of the confirmation dialogs in one theme mode. The confirm fill is not here: it is
/// the scheme's primary colour, read when the dialog is built.
struct DialogPalette {
    QColor card;
    QColor cardShadow;
    QColor title;
    QColor body;
    QColor secondaryFill;
    QColor secondaryLabel;
    QColor primaryLabel;
    QColor danger;
    /// Deep orange, for a confirmation that ends something without losing anything.
    QColor warning;
    /// Right-hand end of the slash-word gradient (the left end is the primary colour).
    QColor gradientEnd;
    /// Laid over a button's fill while it is pressed or hovered.
    QColor pressedOverlay;
    QColor hoverOverlay;
    /// The mode and shadow it was made for, so a dialog can take the palette of a new theme.
    bool isDark = false;
    bool strongShadow = false;

    /// `strongShadow`: the slash-word card casts a deeper shadow than the plain confirmation.
    static DialogPalette forMode(bool isDark, bool strongShadow = false)
    {
        DialogPalette p;
        p.card = isDark ? QColor::fromRgba(0xFF1E1E2E) : QColor(Qt::white);
        p.cardShadow
            = QColor(0, 0, 0, qRound(255 * (isDark ? (strongShadow ? 0.5 : 0.4) : (strongShadow ? 0.15 : 0.1))));
        p.title = isDark ? QColor(Qt::white) : QColor::fromRgba(0xDD000000);
        p.body = isDark ? QColor::fromRgba(0xB3FFFFFF) : QColor::fromRgba(0x8A000000);
        p.secondaryFill = isDark ? QColor(255, 255, 255, qRound(255 * 0.05)) : QColor::fromRgba(0xFFF5F5F5);
        p.secondaryLabel = p.body;
        p.primaryLabel = Qt::white;
        p.danger = QColor::fromRgba(0xFFF44336);
        p.warning = QColor::fromRgba(0xFFFF5722);
        p.gradientEnd = QColor::fromRgba(0xFFE67E22);
        p.pressedOverlay = QColor(0, 0, 0, 30);
        p.hoverOverlay = QColor(0, 0, 0, 12);
        p.isDark = isDark;
        p.strongShadow = strongShadow;
        return p;
    }

    /// The palette's body text and surfaces as light / dark pairs, for a dialog that lets the
    /// carry move them (`ThemeCarry::usePairs`). Not the title: its dark white is also the white
    /// of the labels on a filled button, in both themes.
    static QList<ThemeCarry::Pair> carryPairs()
    {
        const DialogPalette light = forMode(false);
        const DialogPalette dark = forMode(true);
        using Role = ThemeCarry::Role;
        return { { light.card, dark.card, Role::surface }, { light.body, dark.body, Role::ink },
            { light.secondaryFill, dark.secondaryFill, Role::surface } };
    }

    /// This palette for the theme in use.
    DialogPalette now() const { return forMode(DesignTokens::isDark(), strongShadow); }

    /// The colour of this palette `colour` is (title, body, labels, fills), as the same colour of
    /// the palette of each theme; any other colour stays as it is.
    ThemeWatch::TokenColour tokenOf(const QColor &colour) const
    {
        for (QColor DialogPalette::*member : { &DialogPalette::title, &DialogPalette::body,
                 &DialogPalette::secondaryFill, &DialogPalette::card, &DialogPalette::primaryLabel }) {
            if (this->*member == colour)
                return [member, strong = strongShadow](bool dark) { return forMode(dark, strong).*member; };
        }
        return [colour](bool) { return colour; };
    }
};
