/*
 * Supplies the check-in widgets with colours, as 0xAARRGGBB constants and as small functions that
 * pick a light or a dark value. `rgba` and `alpha` turn the constants into `QColor`. A function
 * taking `dark` just answers for that moment, so a widget that stores its result has to ask again
 * after a theme switch; `headingInk` and `mutedInk` arrange this for labels through `ThemeWatch`.
 */
#pragma once

#include "design/theme_watch.h"
#include "modules/check_in/models/check_in_models.h"

#include <QColor>
#include <QLabel>

/// The fixed colours of the check-in screens (state colours, snackbars, calendar cells).
namespace CheckInPalette {

// Keeps the alpha byte, which the `QColor` constructor taking a `QRgb` would ignore: 0xDD000000
// becomes black at 221 of 255, about 87 %.
inline QColor rgba(QRgb v)
{
    return QColor::fromRgba(v);
}
inline QColor alpha(QRgb v, qreal opacity)
{
    QColor c = QColor::fromRgba(v);
    c.setAlphaF(float(opacity));
    return c;
}

inline constexpr QRgb green = 0xFF10B981;
inline constexpr QRgb cellFill = 0xFFF7F7F7;
inline constexpr QRgb red = 0xFFEF4444;
inline constexpr QRgb blue = 0xFF3B82F6;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb slate = 0xFF94A3B8;
inline constexpr QRgb greyChip = 0xFF9E9E9E;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb snackGreen = 0xFF4CAF50;
inline constexpr QRgb snackRed = 0xFFF44336;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb gold = 0xFFFFD700;
inline constexpr QRgb goldEnd = 0xFFFFA500;
inline constexpr QRgb introSlate = 0xFF1E293B;
inline constexpr QRgb checkedDark = 0xFF2A4D3E;
inline constexpr QRgb lockedDark = 0xFF3A3A4A;
inline constexpr QRgb disabledLight = 0xFFBDBDBD;
inline constexpr QRgb bottomBarDark = 0xFF1E1E1E;
inline constexpr QRgb dialogDark = 0xFF1E1E2E;
inline constexpr QRgb inviteBlue = 0xFF2563EB;
inline constexpr QRgb inviteBlueEnd = 0xFF60A5FA;

/// Snackbar fills: green, orange and red at 70 %, the neutral one black at 87 %.
inline QColor successFill()
{
    return alpha(snackGreen, 0.7);
}
inline QColor hintFill()
{
    return alpha(orange, 0.7);
}
inline QColor failureFill()
{
    return alpha(snackRed, 0.7);
}
// The same orange as `hintFill`, but denser: 0.9 against 0.7.
inline QColor reminderFill()
{
    return alpha(orange, 0.9);
}
inline QColor neutralFill()
{
    return alpha(black, 0.87);
}
inline QColor defaultFill()
{
    return rgba(0xFF323232);
}

inline QColor challengeStatusColour(ChallengeStatus s)
{
    switch (s) {
    case ChallengeStatus::inProgress:
        return rgba(green);
    case ChallengeStatus::completed:
        return rgba(blue);
    case ChallengeStatus::failed:
        return rgba(red);
    case ChallengeStatus::cancelled:
        return rgba(greyChip);
    }
    // Reached just for a value outside the enum, which then looks like a cancelled challenge.
    return rgba(greyChip);
}

/// One calendar cell's look.
struct CellLook {
    // `cellLook` fills these by position. All three have the same type, so a changed order would
    // swap colours without a compile error.
    QColor background;
    QColor border;
    QColor number;
};

// `today` matters for an available day alone; a checked or missed cell looks the same today as on
// another date.
inline CellLook cellLook(CheckInDayStatus status, bool today, bool dark)
{
    switch (status) {
    case CheckInDayStatus::checked:
        return dark ? CellLook{ rgba(0xFF1B4D3E), rgba(0xFF2E7D5E), rgba(0xFF81C995) }
                    : CellLook{ rgba(0xFFC8E6C9), rgba(0xFF4CAF50), rgba(0xDD000000) };
    case CheckInDayStatus::missed:
        return dark ? CellLook{ rgba(0xFF4D1F1F), rgba(0xFF7D3333), rgba(0xFFFF8A80) }
                    : CellLook{ rgba(0xFFFFCDD2), rgba(0xFFF44336), rgba(0xDD000000) };
    case CheckInDayStatus::available:
        if (today)
            return dark ? CellLook{ rgba(0xFF1E3A5F), rgba(0xFF3D5A7F), rgba(0xFF64B5F6) }
                        : CellLook{ rgba(0xFFE3F2FD), rgba(0xFF2196F3), rgba(0xFF1976D2) };
        return dark ? CellLook{ rgba(0xFF2A2A3E), rgba(0xFF3A3A4E), rgba(0xB3FFFFFF) }
                    : CellLook{ rgba(0xFFFAFAFA), rgba(0xFFE0E0E0), rgba(0xDD000000) };
    case CheckInDayStatus::future:
        return dark ? CellLook{ rgba(0xFF1E1E2E), rgba(0xFF2E2E3E), rgba(0xFF616161) }
                    : CellLook{ rgba(0xFFF5F5F5), rgba(0xFFE0E0E0), rgba(0xFF757575) };
    case CheckInDayStatus::past:
        return dark ? CellLook{ rgba(0xFF2A1F3D), rgba(0xFF3D2E57), rgba(0xFF757575) }
                    : CellLook{ rgba(0xFFF3E5F5), rgba(0xFFCE93D8), rgba(0xFF9E9E9E) };
    }
    // For a value outside the enum the three colours are invalid ones.
    return {};
}

/// The pale number of a cell outside the displayed month.
inline QColor outsideNumber(bool dark)
{
    return dark ? alpha(white, 0.24) : rgba(0xFFE0E0E0);
}
// Equals the light border of a checked cell in `cellLook`. `legendRed` and `legendBlue` match the
// light borders of a missed day and of today's available day, so a change there belongs here too.
inline QColor legendGreen()
{
    return rgba(0xFF4CAF50);
}
inline QColor legendRed()
{
    return rgba(0xFFF44336);
}
inline QColor legendBlue()
{
    return rgba(0xFF2196F3);
}
inline QColor legendGrey()
{
    return rgba(0xFF9E9E9E);
}
inline QColor muted(bool dark)
{
    return dark ? alpha(white, 0.6) : rgba(0xFF757575);
}
inline QColor faint(bool dark)
{
    return dark ? alpha(white, 0.4) : rgba(0xFF9E9E9E);
}
inline QColor track(bool dark)
{
    return dark ? alpha(white, 0.12) : rgba(0xFFE0E0E0);
}
inline QColor heading(bool dark)
{
    return dark ? rgba(white) : rgba(0xFF1E293B);
}
/// `label` in the heading colour of the theme shown, from now on (its dark one is white, not the
/// main text token's).
inline QLabel *headingInk(QLabel *label)
{
    // Passes the function and not its colour, so that it can be called again for the new theme.
    // `heading` must therefore keep its shape of one bool in, one colour out; the same goes for
    // `muted` below.
    ThemeWatch::followColour(label, QPalette::WindowText, &heading);
    return label;
}
/// `label` in the muted grey of the theme shown, from now on.
inline QLabel *mutedInk(QLabel *label)
{
    ThemeWatch::followColour(label, QPalette::WindowText, &muted);
    return label;
}
inline QColor dialogCard(bool dark)
{
    return dark ? rgba(dialogDark) : rgba(white);
}

} // namespace CheckInPalette
