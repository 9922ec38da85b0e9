/*
 * Turns the current scheme and a dark flag into the colours, gradient and shadows that screens
 * draw with. Scheme colours are looked up at each call, so a newly pushed scheme shows at the next
 * read. The remaining colours are fixed light and dark pairs chosen by the caller's flag.
 */
#include "design/design_tokens.h"

#include "design/design_scheme.h"

namespace {

// The member pointer selects which scheme colour to read, so the three getters share one rule for
// the fallback.
QColor fromScheme(QColor DesignScheme::Colours::*colour, QRgb fallback)
{
    const std::optional<DesignScheme::Colours> &scheme = DesignScheme::current();
    return scheme ? (*scheme).*colour : QColor::fromRgba(fallback);
}

} // namespace

QColor withOpacity(QColor colour, qreal opacity)
{
    // Replaces the alpha instead of multiplying it: a half-transparent colour given 0.8 ends at
    // 0.8, not 0.4. Values outside 0..1 are clamped first.
    colour.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return colour;
}

QColor DesignTokens::primary()
{
    return fromScheme(&DesignScheme::Colours::primary, fallbackPrimary);
}

QColor DesignTokens::secondary()
{
    return fromScheme(&DesignScheme::Colours::secondary, fallbackSecondary);
}

QColor DesignTokens::tertiary()
{
    return fromScheme(&DesignScheme::Colours::tertiary, fallbackTertiary);
}

QLinearGradient DesignTokens::primaryGradient()
{
    const QColor base = primary();
    QLinearGradient gradient(0, 0, 1, 1);
    // In object mode the points (0, 0) and (1, 1) are the corners of the filled shape, not pixels.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, base);
    gradient.setColorAt(1, withOpacity(base, 0.8));
    return gradient;
}

QColor DesignTokens::floatingSurface(bool isDark)
{
    return withOpacity(cardColor(isDark), floatingSurfaceOpacity);
}

QColor DesignTokens::getThemeColor(bool isDark)
{
    return isDark ? QColor::fromRgba(0xFFF8FAFC) : primary();
}

QColor DesignTokens::getThemeBorderColor(bool isDark)
{
    return isDark ? withOpacity(Qt::white, 0.2) : QColor::fromRgba(0xFFE0E0E0);
}

QColor DesignTokens::getThemeShadowColor(bool isDark)
{
    return isDark ? withOpacity(Qt::black, 0.5) : withOpacity(Qt::black, 0.1);
}

QList<BoxShadow> DesignTokens::getDynamicShadow(bool isDark, BoxShadowType type)
{
    switch (type) {
    case BoxShadowType::light:
        return {{isDark ? QColor::fromRgba(0x42000000) : withOpacity(Qt::black, 0.05), 4, {0, 2}, 0}};
    // Leaves the switch for the shared return at the end, which holds the standard shadow.
    case BoxShadowType::standard:
        break;
    case BoxShadowType::emphasis:
        // Fields run colour, blur, offset, spread. The negative spread shrinks the shadow's shape
        // by 4 on each side before the blur of 24 widens it.
        return {{withOpacity(primary(), isDark ? 0.3 : 0.15), 24, {0, 8}, -4}};
    case BoxShadowType::deep:
        return {{isDark ? QColor::fromRgba(0x8A000000) : withOpacity(Qt::black, 0.15), 32, {0, 12}, -8}};
    }
    return {{isDark ? QColor::fromRgba(0x61000000) : withOpacity(Qt::black, 0.08), 12, {0, 4}, -2}};
}

bool DesignTokens::isDark()
{
    const std::optional<DesignScheme::Colours> &scheme = DesignScheme::current();
    return scheme && scheme->isDark;
}

QColor DesignTokens::pageBackground(bool isDark)
{
    return QColor::fromRgba(isDark ? 0xFF0F172A : 0xFFF8FAFC);
}

QColor DesignTokens::mainText(bool isDark)
{
    return QColor::fromRgba(isDark ? 0xFFF8FAFC : 0xFF1E293B);
}

QColor DesignTokens::secondaryText(bool isDark)
{
    return QColor::fromRgba(isDark ? 0xFF94A3B8 : 0xFF64748B);
}

QColor DesignTokens::cardColor(bool isDark)
{
    return QColor::fromRgba(isDark ? 0xFF1E293B : 0xFFFFFFFF);
}

QColor DesignTokens::cardBorder(bool isDark)
{
    return isDark ? withOpacity(Qt::white, 0.05) : QColor::fromRgba(0xFFF1F5F9);
}

QColor DesignTokens::divider(bool isDark)
{
    return isDark ? withOpacity(Qt::white, 0.1) : QColor::fromRgba(0xFFE2E8F0);
}

QColor DesignTokens::error()
{
    return QColor::fromRgba(0xFFEF4444);
}
