/*
 * Holds opaque colours as compile-time integers, plus two helpers that turn them into what
 * painting code and style sheets take. A constant converts to QColor wherever one is expected, so
 * it can go straight into `withAlpha` for a translucent variant, and that result into `css` for
 * the text of a sheet. Nothing here keeps state or looks at the theme, so the values can be used
 * from any thread and during static initialisation. Several scales have entries with nearly the
 * same name and different values, so the exact spelling matters.
 */
#pragma once

#include <QColor>
#include <QString>

/// Named colour swatches: the vocabulary every literal colour of the screens is taken from. Theme-
/// aware colours (text, surfaces, dividers) live in DesignTokens and AppColor; use those where the
/// colour should follow dark mode, and these where a screen fixes one colour in both themes.
namespace Palette {

// Material swatches (name + shade).
inline constexpr QRgb red50 = 0xFFFFEBEE;
// Each value is 0xAARRGGBB: 0xFFF44336 is alpha 255, red 244, green 67, blue 54. The leading FF
// has to be written out: without it the literal still compiles, but its alpha is 0. A QColor built
// from a QRgb ignores that alpha and comes out opaque, whereas code reading the integer itself
// would see a fully transparent colour.
inline constexpr QRgb red500 = 0xFFF44336;
inline constexpr QRgb red700 = 0xFFD32F2F;
inline constexpr QRgb redA400 = 0xFFFF1744;
inline constexpr QRgb pink500 = 0xFFE91E63;
inline constexpr QRgb pinkA200 = 0xFFFF4081;
inline constexpr QRgb purple500 = 0xFF9C27B0;
inline constexpr QRgb purple700 = 0xFF7B1FA2;
inline constexpr QRgb deepPurple500 = 0xFF673AB7;
inline constexpr QRgb indigo500 = 0xFF3F51B5;
inline constexpr QRgb indigo900 = 0xFF1A237E;
inline constexpr QRgb blue200 = 0xFF90CAF9;
inline constexpr QRgb blue400 = 0xFF42A5F5;
inline constexpr QRgb blue500 = 0xFF2196F3;
inline constexpr QRgb blue700 = 0xFF1976D2;
inline constexpr QRgb blueA400 = 0xFF2979FF;
inline constexpr QRgb lightBlue500 = 0xFF03A9F4;
inline constexpr QRgb cyan500 = 0xFF00BCD4;
inline constexpr QRgb cyanA200 = 0xFF18FFFF;
inline constexpr QRgb teal500 = 0xFF009688;
inline constexpr QRgb green500 = 0xFF4CAF50;
inline constexpr QRgb green700 = 0xFF388E3C;
inline constexpr QRgb greenA400 = 0xFF00E676;
inline constexpr QRgb lightGreen500 = 0xFF8BC34A;
inline constexpr QRgb lime500 = 0xFFCDDC39;
inline constexpr QRgb yellow500 = 0xFFFFEB3B;
inline constexpr QRgb yellowA700 = 0xFFFFD600;
inline constexpr QRgb amber50 = 0xFFFFF8E1;
inline constexpr QRgb amber200 = 0xFFFFE082;
inline constexpr QRgb amber500 = 0xFFFFC107;
inline constexpr QRgb amber600 = 0xFFFFB300;
inline constexpr QRgb orange100 = 0xFFFFE0B2;
inline constexpr QRgb orange500 = 0xFFFF9800;
inline constexpr QRgb orange700 = 0xFFF57C00;
inline constexpr QRgb orangeA700 = 0xFFFF6D00;
inline constexpr QRgb deepOrange400 = 0xFFFF7043;
inline constexpr QRgb deepOrange500 = 0xFFFF5722;
inline constexpr QRgb brown400 = 0xFF8D6E63;
inline constexpr QRgb brown500 = 0xFF795548;
inline constexpr QRgb grey50 = 0xFFFAFAFA;
inline constexpr QRgb grey100 = 0xFFF5F5F5;
inline constexpr QRgb grey200 = 0xFFEEEEEE;
inline constexpr QRgb grey300 = 0xFFE0E0E0;
inline constexpr QRgb grey400 = 0xFFBDBDBD;
inline constexpr QRgb grey500 = 0xFF9E9E9E;
inline constexpr QRgb grey600 = 0xFF757575;
inline constexpr QRgb grey700 = 0xFF616161;
inline constexpr QRgb grey800 = 0xFF424242;
inline constexpr QRgb grey850 = 0xFF303030;
inline constexpr QRgb blueGrey500 = 0xFF607D8B;
inline constexpr QRgb limeGreen = 0xFF32CD32;
inline constexpr QRgb blueViolet = 0xFF8A2BE2;
inline constexpr QRgb orangeRed = 0xFFFF4500;

// The slate-and-friends scale of the newer screens (name + shade); `tailwind…` where a Material swatch has the same
// name.
inline constexpr QRgb slate50 = 0xFFF8FAFC;
inline constexpr QRgb slate100 = 0xFFF1F5F9;
inline constexpr QRgb slate200 = 0xFFE2E8F0;
inline constexpr QRgb slate300 = 0xFFCBD5E1;
inline constexpr QRgb slate400 = 0xFF94A3B8;
inline constexpr QRgb slate500 = 0xFF64748B;
inline constexpr QRgb slate600 = 0xFF475569;
inline constexpr QRgb slate800 = 0xFF1E293B;
inline constexpr QRgb slate900 = 0xFF0F172A;
// Spelled with an "a", gray400 and gray800 belong to this bluish scale. The neutral grey400
// (BDBDBD) and grey800 (424242) above are spelled with an "e", so one letter changes the colour
// without any compile error.
inline constexpr QRgb gray400 = 0xFF9CA3AF;
inline constexpr QRgb gray800 = 0xFF1F2937;
// EF4444 here against F44336 for red500: the prefix keeps the two apart inside one namespace,
// where a second `red500` would not compile.
inline constexpr QRgb tailwindRed500 = 0xFFEF4444;
inline constexpr QRgb rose100 = 0xFFFFE4E6;
inline constexpr QRgb rose400 = 0xFFFB7185;
inline constexpr QRgb rose500 = 0xFFF43F5E;
inline constexpr QRgb tailwindOrange100 = 0xFFFFEDD5;
inline constexpr QRgb tailwindOrange400 = 0xFFFB923C;
inline constexpr QRgb tailwindOrange500 = 0xFFF97316;
inline constexpr QRgb tailwindAmber100 = 0xFFFEF3C7;
inline constexpr QRgb tailwindAmber400 = 0xFFFBBF24;
inline constexpr QRgb tailwindAmber500 = 0xFFF59E0B;
inline constexpr QRgb tailwindAmber700 = 0xFFB45309;
inline constexpr QRgb emerald100 = 0xFFD1FAE5;
inline constexpr QRgb emerald400 = 0xFF34D399;
inline constexpr QRgb emerald500 = 0xFF10B981;
inline constexpr QRgb tailwindTeal100 = 0xFFCCFBF1;
inline constexpr QRgb tailwindTeal400 = 0xFF2DD4BF;
inline constexpr QRgb tailwindTeal500 = 0xFF14B8A6;
inline constexpr QRgb tailwindTeal600 = 0xFF0D9488;
inline constexpr QRgb tailwindCyan100 = 0xFFCFFAFE;
inline constexpr QRgb tailwindCyan400 = 0xFF22D3EE;
inline constexpr QRgb tailwindCyan600 = 0xFF0891B2;
inline constexpr QRgb sky500 = 0xFF0EA5E9;
inline constexpr QRgb tailwindBlue100 = 0xFFDBEAFE;
inline constexpr QRgb tailwindBlue400 = 0xFF60A5FA;
inline constexpr QRgb tailwindBlue500 = 0xFF3B82F6;
inline constexpr QRgb tailwindIndigo200 = 0xFFC7D2FE;
inline constexpr QRgb tailwindIndigo400 = 0xFF818CF8;
inline constexpr QRgb tailwindIndigo500 = 0xFF6366F1;
inline constexpr QRgb tailwindIndigo700 = 0xFF4338CA;
inline constexpr QRgb tailwindIndigo900 = 0xFF312E81;
inline constexpr QRgb violet200 = 0xFFDDD6FE;
inline constexpr QRgb violet400 = 0xFFA78BFA;
inline constexpr QRgb violet500 = 0xFF8B5CF6;
inline constexpr QRgb tailwindPink500 = 0xFFEC4899;
// Not a shade of sky500 (0EA5E9): this one is the much paler web colour 87CEEB.
inline constexpr QRgb skyBlue = 0xFF87CEEB;
inline constexpr QRgb slateBlue = 0xFF6A5ACD;

// Web named colours the holiday and effect tables use.
inline constexpr QRgb gold = 0xFFFFD700;
inline constexpr QRgb hotPink = 0xFFFF69B4;
inline constexpr QRgb deepPink = 0xFFFF1493;
inline constexpr QRgb forestGreen = 0xFF228B22;
inline constexpr QRgb mediumPurple = 0xFF9370DB;
inline constexpr QRgb darkTurquoise = 0xFF00CED1;
// The prefix marks the exact value that the web name stands for, FFA500, against FF9800 for
// orange500.
inline constexpr QRgb cssOrange = 0xFFFFA500;
inline constexpr QRgb lightPink = 0xFFFFB6C1;
// Pure FF0000, and cssYellow is pure FFFF00; red500 (F44336) and yellow500 (FFEB3B) are softer, so
// swapping one for the other shows.
inline constexpr QRgb cssRed = 0xFFFF0000;
inline constexpr QRgb cssYellow = 0xFFFFFF00;
inline constexpr QRgb chocolate = 0xFFD2691E;
inline constexpr QRgb saddleBrown = 0xFF8B4513;
inline constexpr QRgb royalBlue = 0xFF4169E1;
inline constexpr QRgb cornflowerBlue = 0xFF6495ED;
inline constexpr QRgb lightSeaGreen = 0xFF20B2AA;
inline constexpr QRgb coral = 0xFFFF6B6B;
inline constexpr QRgb charcoal = 0xFF333333;
inline constexpr QRgb ink = 0xFF111111;

// The app's own colours.
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb accent = 0xFF6849DD;
inline constexpr QRgb flatPurple = 0xFF6C5CE7;
inline constexpr QRgb flatLavender = 0xFFA29BFE;
inline constexpr QRgb flatPink = 0xFFFD79A8;
inline constexpr QRgb flatCharcoal = 0xFF2D3436;
inline constexpr QRgb darkCard = 0xFF2A2A3E;
inline constexpr QRgb textDark = 0xFF363636;
inline constexpr QRgb pageGrey = 0xFFF7F7F7;
inline constexpr QRgb accentGreen = 0xFF9BE34F;
inline constexpr QRgb accentLight = 0xFF8A74C4;
inline constexpr QRgb accentPale = 0xFFE0D7FF;
inline constexpr QRgb darkCardRaised = 0xFF383850;
inline constexpr QRgb darkSkeleton = 0xFF2C2C2E;
// Differs from the CSS colour of the same name, which is 191970. Writing the word `midnightblue`
// in a style sheet therefore does not give this colour; pass the constant through `css` instead.
inline constexpr QRgb midnightBlue = 0xFF2C3E50;
inline constexpr QRgb coolGrey = 0xFF8A959E;
inline constexpr QRgb goldGlow = 0xFFFFC845;
inline constexpr QRgb carrot = 0xFFE67E22;

/// `colour` with `alpha` (0..255) in place of its own.
inline QColor withAlpha(QColor colour, int alpha)
{
    // `colour` is a copy, so the caller's colour keeps its alpha. A constant can be passed
    // directly because QRgb converts to QColor: `withAlpha(Palette::black, 128)` is black at about
    // half opacity.
    colour.setAlpha(alpha);
    return colour;
}

/// `colour` for a style sheet: "#rrggbb" when opaque, else "rgba(r,g,b,a)" with a from 0 to 1.
inline QString css(const QColor &colour)
{
    // The alpha test has to come first, because `name()` writes only red, green and blue and would
    // silently turn a translucent colour opaque. For red500 it gives "#f44336".
    if (colour.alpha() == 255)
        return colour.name();
    // Alpha 128 is 128/255 = 0.50196 and is written "0.502". Three decimals are enough to get the
    // same step back: 0.502 * 255 = 128.01, which rounds to 128. Plain %4, unlike %L4, ignores the
    // default locale, so the decimal separator stays a point and is never taken for one of the
    // commas between the channels.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

} // namespace Palette
