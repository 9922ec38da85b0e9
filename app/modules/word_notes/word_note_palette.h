#pragma once

#include "design/design_tokens.h"
#include "design/palette.h"

#include <QColor>

/// Colours of the notes section and the note sheet, from the theme so both follow dark mode.
namespace WordNotePalette {

inline QColor cardFill(bool dark)
{
    return dark ? withOpacity(Qt::white, 0.06) : DesignTokens::cardColor(false);
}
inline QColor cardBorder(bool dark)
{
    return dark ? withOpacity(Qt::white, 0.10) : withOpacity(DesignTokens::primary(), 0.14);
}
inline QColor accentFill(bool dark)
{
    return withOpacity(DesignTokens::primary(), dark ? 0.18 : 0.08);
}
inline QColor accentBorder(bool dark)
{
    return withOpacity(DesignTokens::primary(), dark ? 0.45 : 0.30);
}
/// The sheet behind the form.
inline QColor sheetFill(bool dark)
{
    return DesignTokens::cardColor(dark);
}
inline QColor fieldFill(bool dark)
{
    return dark ? withOpacity(Qt::white, 0.05) : DesignTokens::pageBackground(false);
}
inline QColor onAccent()
{
    return Qt::white;
}
/// Problem snackbars: red at 90 %; success ones: the primary colour at 90 %.
inline QColor problemSnackbar()
{
    return withOpacity(DesignTokens::error(), 0.9);
}
inline QColor successSnackbar()
{
    return withOpacity(DesignTokens::primary(), 0.9);
}

} // namespace WordNotePalette
