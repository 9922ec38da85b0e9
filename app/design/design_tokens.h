#pragma once

#include "design/box_shadow.h"

#include <QColor>
#include <QLinearGradient>
#include <QList>

/// Strength of a card shadow, weakest first.
enum class BoxShadowType { light, standard, emphasis, deep };

/// The theme-aware colour vocabulary of every screen. The scheme colours come from the theme
/// service at every call (never cached), with fixed fall-backs while it is not registered; the
/// other getters take the dark flag from the caller.
class DesignTokens {
public:
    /// Scheme colours; 0xFF6366F1 / 0xFF8B5CF6 / 0xFFC7D2FE without a theme service.
    static QColor primary();
    static QColor secondary();
    static QColor tertiary();
    /// `primary` to `primary` at 0.8, top left to bottom right of whatever shape it fills
    /// (object bounding mode).
    static QLinearGradient primaryGradient();

    static QColor getThemeColor(bool isDark);
    static QColor getThemeBorderColor(bool isDark);
    static QColor getThemeShadowColor(bool isDark);
    /// Exactly one box shadow of the given strength.
    static QList<BoxShadow> getDynamicShadow(bool isDark, BoxShadowType type = BoxShadowType::standard);

    /// The theme service's dark flag; false without a theme service.
    static bool isDark();

    // The recurring light / dark pairs of the screens.
    static QColor pageBackground(bool isDark); ///< 0xFFF8FAFC / 0xFF0F172A
    static QColor mainText(bool isDark);       ///< 0xFF1E293B / 0xFFF8FAFC
    static QColor secondaryText(bool isDark);  ///< 0xFF64748B / 0xFF94A3B8
    static QColor cardColor(bool isDark);      ///< white / 0xFF1E293B
    static QColor cardBorder(bool isDark);     ///< 0xFFF1F5F9 / white at 0.05
    static QColor divider(bool isDark);        ///< 0xFFE2E8F0 / white at 0.1
    static QColor error();                     ///< 0xFFEF4444
    /// Fill of a bar that floats over a page (toasts, the mini player): `cardColor` at
    /// `floatingSurfaceOpacity`, so the page's text beneath never shows through.
    static QColor floatingSurface(bool isDark);
    static constexpr qreal floatingSurfaceOpacity = 0.97;

    static constexpr QRgb fallbackPrimary = 0xFF6366F1;
    static constexpr QRgb fallbackSecondary = 0xFF8B5CF6;
    static constexpr QRgb fallbackTertiary = 0xFFC7D2FE;
};

/// A colour with its red, green and blue kept and `opacity` (0..1) as alpha.
QColor withOpacity(QColor colour, qreal opacity);
