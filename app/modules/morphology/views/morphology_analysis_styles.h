#pragma once

#include "design/box_shadow.h"
#include "design/palette.h"
#include "modules/morphology/views/morphology_palette.h"

#include <QColor>
#include <QList>

/// The small style object of the morphology cards (the case-relation cards use it too).
class MorphologyAnalysisStyles {
public:
    explicit MorphologyAnalysisStyles(bool dark) : isDarkMode(dark) { }

    bool isDarkMode;

    /// One shadow: black at 0.1 (dark) or 0.05 (light), offset (0, 2), blur 8.
    QList<BoxShadow> containerShadow() const
    {
        QColor black(Qt::black);
        black.setAlphaF(isDarkMode ? 0.1 : 0.05);
        return { BoxShadow{ black, 8, QPointF(0, 2), 0 } };
    }
    /// Dark: grey 800 at 0.1; light: grey 50.
    QColor lightGreyBackgroundColor() const
    {
        if (!isDarkMode)
            return QColor::fromRgba(MorphologyPalette::grey50);
        QColor c = QColor::fromRgba(Palette::grey800);
        c.setAlphaF(0.1);
        return c;
    }
    /// The icon in front of the "more forms" line.
    QColor moreFormsIconColor() const { return QColor::fromRgba(isDarkMode ? Palette::grey400 : Palette::grey600); }
};
