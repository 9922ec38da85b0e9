/*
 * Supplies fixed colours as small inline functions, which build a fresh QColor through argb on
 * each call and keep no state. Functions with a dark parameter choose between two values and leave
 * it to the caller to know the current mode, so a widget has to ask again after a mode change. The
 * holiday looks bundle several colours into one value, so a card can switch its whole appearance
 * by taking another look.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QtGlobal>

/// Colours of the personal centre's cards beyond the plain user card: the holiday looks, the
/// decorations, the statistics items, the check-in row, the placeholders and the message badge.
namespace MineCardsPalette {

// Packs alpha in the top byte of the first argument. A given opacity replaces that alpha and does
// not multiply it: 0xFF1B5E20 with 0.8 ends at alpha 204 of 255. The default of -1 keeps the
// packed alpha, so 0x66FFC845 stays at 102, while an opacity of 0 counts as given and makes the
// colour fully transparent. Values above 1 are outside QColor's range.
inline QColor argb(QRgb rgba, qreal opacity = -1)
{
    QColor c = QColor::fromRgba(rgba);
    if (opacity >= 0)
        c.setAlphaF(float(opacity));
    return c;
}

/// One holiday look of the user card.
struct HolidayLook {
    // The look functions fill these fields by position. Several neighbours share a type, so
    // swapping two of them here would still compile and would silently mix up the colours.
    QColor fillStart;
    QColor fillEnd; ///< equal to `fillStart` for a flat fill
    QColor outline;
    QList<QColor> ring; ///< left to right
    QColor ringGlow;
    // Needs four entries, one for each stop. In the looks below the first and last entries are
    // equal, so a gradient led round the card can close without a visible seam.
    QList<QColor> border; ///< stops 0, 0.4, 0.7, 1.0
};

inline HolidayLook greenLook()
{
    return { argb(0xFF1B5E20, 0.8), argb(0xFF2E7D32, 0.8), argb(0xFF4CAF50, 0.3),
        { argb(0xFF4CAF50), argb(0xFF81C784) }, argb(0xFF4CAF50, 0.4),
        { argb(0xFF4CAF50), argb(0xFF81C784), argb(0xFFA5D6A7), argb(0xFF4CAF50) } };
}
inline HolidayLook springLook()
{
    return { argb(0xFFB71C1C, 0.8), argb(0xFFD32F2F, 0.8), argb(0xFFFF0000, 0.3),
        { argb(0xFFFF0000), argb(0xFFFF4D4D) }, argb(0xFFFF0000, 0.4),
        { argb(0xFFFF0000), argb(0xFFFF4D4D), argb(0xFFFF8A80), argb(0xFFFF0000) } };
}
inline HolidayLook aprilFoolsLook()
{
    // Both fill ends are the same, which makes this a flat fill; at 0.2 it is also far more
    // see-through than the other looks.
    return { argb(0xFF9C27B0, 0.2), argb(0xFF9C27B0, 0.2), argb(0xFF9C27B0, 0.5),
        { argb(0xFF673AB7), argb(0xFFFFC107) }, argb(0xFF673AB7, 0.4),
        { argb(0xFF673AB7), argb(0xFFFFC107), argb(0xFFE040FB), argb(0xFF673AB7) } };
}
inline HolidayLook christmasLook()
{
    // The two fill ends differ in opacity as well as colour. The ring has four colours where the
    // other looks have two, so code that draws it must go by the list's size.
    return { argb(0xFF0D3A18, 0.95), argb(0xFF1B5E20, 0.9), argb(0xFFC62828, 0.4),
        { argb(0xFFD32F2F), argb(0xFF388E3C), argb(0xFFFFFFFF), argb(0xFFD32F2F) }, argb(0xFF228B22, 0.4),
        { argb(0xFFC62828), argb(0xFF2E7D32), argb(0xFFFFD700), argb(0xFFC62828) } };
}
inline HolidayLook newYearLook()
{
    return { argb(0xFF1A237E, 0.8), argb(0xFF303F9F, 0.8), argb(0xFFFFD700, 0.3),
        { argb(0xFF1A237E), argb(0xFFFFD700) }, argb(0xFFFFD700, 0.4),
        { argb(0xFF1A237E), argb(0xFFFFD700), argb(0xFFFFECB3), argb(0xFF1A237E) } };
}
inline HolidayLook plainLook()
{
    // The outline has zero alpha and so does not show, and the glow carries its opacity in the
    // packed value, 0x66 being 40%.
    return { argb(0xFF1A1A1A, 0.6), argb(0xFF2C2C2C, 0.6), argb(0x00000000), { argb(0xFFFFE082), argb(0xFFFFC107) },
        argb(0x66FFC845), { argb(0xFFFFD700), argb(0xFFFFA000), argb(0xFFFFECB3), argb(0xFFFFD700) } };
}

inline QColor clear()
{
    // Zero alpha over white channels, unlike Qt::transparent, whose channels are black; raising
    // the alpha of this one gives white.
    return argb(0x00FFFFFF);
}
inline QColor band()
{
    return argb(0xFFFFFFFF, 0.1);
}
inline QColor skeletonAvatar()
{
    return argb(0xFFFFFFFF, 0.8);
}
inline QColor dividerOnGlass()
{
    return argb(0xFFFFFFFF, 0.15);
}

// Check-in row.
inline QColor trophyStart()
{
    return argb(0xFFFF9800);
}
inline QColor trophyEnd()
{
    return argb(0xFFFF5722);
}
inline QColor pillStart()
{
    return argb(0xFFFF7043);
}
inline QColor pillEnd()
{
    return argb(0xFFFF5722);
}
inline QColor promoPanel(bool dark)
{
    return dark ? argb(0xFFFFFFFF, 0.06) : argb(0xFFF5F5F5);
}
inline QColor promoTitle(bool dark)
{
    return dark ? argb(0xFFFFFFFF) : argb(0xFF2D3436);
}
inline QColor promoDescription(bool dark)
{
    // The dark value is white at about 70%, as 0xB3 is 179 of 255, so the panel behind shows
    // through the text a little.
    return dark ? argb(0xB3FFFFFF) : argb(0xFF636E72);
}
inline QColor white()
{
    return argb(0xFFFFFFFF);
}

// Statistics card.
inline QColor learnedBlue()
{
    return argb(0xFF2196F3);
}
inline QColor reviewGreen()
{
    return argb(0xFF4CAF50);
}
inline QColor streakOrange()
{
    return argb(0xFFFF5722);
}
inline QColor rankGold()
{
    return argb(0xFFFFD700);
}
inline QColor rankSilver()
{
    return argb(0xFFC0C0C0);
}
inline QColor rankBronze()
{
    return argb(0xFFCD7F32);
}
inline QColor rankBlue()
{
    // Equal to learnedBlue today but kept apart, so either can change without moving the other.
    return argb(0xFF2196F3);
}
inline QColor rankOrange()
{
    return argb(0xFFFF9800);
}
inline QColor rise()
{
    return argb(0xFF4CAF50);
}
inline QColor fall()
{
    return argb(0xFFFF5252);
}
inline QColor statLabel(bool dark)
{
    return dark ? argb(0xFF94A3B8) : argb(0xFF757575);
}
inline QColor statsFill(bool dark)
{
    return dark ? argb(0xFF1E293B, 0.7) : argb(0xFFFFFFFF, 0.8);
}
inline QColor statsOutline(bool dark)
{
    // White in both modes; only the opacity changes, from a faint 0.05 on dark to 0.8 on light.
    return dark ? argb(0xFFFFFFFF, 0.05) : argb(0xFFFFFFFF, 0.8);
}
inline QColor separator(bool dark)
{
    // Lightens a dark card and darkens a light one, so the line stays visible on both.
    return dark ? argb(0xFFFFFFFF, 0.12) : argb(0xFF000000, 0.08);
}
inline QColor cardTitle(bool dark)
{
    return dark ? argb(0xFFF8FAFC) : argb(0xFF1E293B);
}

// Message button.
inline QColor badgeRed()
{
    return argb(0xFFF44336);
}

// Placeholders.
inline QColor shimmerBase(bool dark)
{
    return dark ? argb(0xFF2A2A3E) : argb(0xFFE0E0E0);
}
inline QColor shimmerHighlight(bool dark)
{
    return dark ? argb(0xFF3A3A50) : argb(0xFFF5F5F5);
}
inline QColor userSkeletonStart(bool dark)
{
    return dark ? argb(0xFF1E293B, 0.9) : argb(0xFFFFFFFF, 0.95);
}
inline QColor userSkeletonEnd(bool dark)
{
    return dark ? argb(0xFF1A1A2E, 0.85) : argb(0xFFF5F5F5, 0.9);
}
inline QColor userSkeletonOutline(bool dark)
{
    return dark ? argb(0xFFFFFFFF, 0.1) : argb(0xFF9E9E9E, 0.2);
}
inline QColor panelSkeletonFill(bool dark)
{
    // Partly transparent in both modes, so what lies behind the panel affects the shade that is
    // seen.
    return dark ? argb(0xFF2A2A3E, 0.6) : argb(0xFFFFFFFF, 0.6);
}
inline QColor panelSkeletonOutline(bool dark)
{
    return dark ? argb(0xFFFFFFFF, 0.15) : argb(0xFFFFFFFF, 0.6);
}
inline QColor skeletonDivider()
{
    return argb(0xFFFFFFFF, 0.3);
}

// Decorations.
inline QColor decorGold()
{
    return argb(0xFFFFD700);
}
inline QColor lanternLight()
{
    return argb(0xFFFF5252);
}
inline QColor lanternRed()
{
    return argb(0xFFFF0000);
}
inline QColor lanternDeep()
{
    return argb(0xFFD32F2F);
}
inline QColor treeGreen()
{
    return argb(0xFF2E7D32);
}
inline QColor ornamentRed()
{
    return argb(0xFFF44336);
}
inline QColor ornamentBlue()
{
    return argb(0xFF2196F3);
}
inline QColor ornamentPurple()
{
    return argb(0xFF9C27B0);
}
inline QColor trunkBrown()
{
    return argb(0xFF795548);
}

// Recruitment dialog.
inline QColor recruitStart()
{
    return argb(0xFF6366F1);
}
inline QColor recruitEnd()
{
    return argb(0xFF8B5CF6);
}
inline QColor recruitMoney()
{
    return argb(0xFFFF9800);
}
inline QColor recruitTrend()
{
    return argb(0xFF4CAF50);
}
inline QColor recruitSupport()
{
    return argb(0xFF2196F3);
}
inline QColor dialogFill(bool dark)
{
    return dark ? argb(0xFF1E293B) : argb(0xFFFFFFFF);
}
inline QColor dialogText(bool dark)
{
    return dark ? argb(0xFFF8FAFC) : argb(0xFF1E293B);
}
inline QColor dialogMuted(bool dark)
{
    return dark ? argb(0xFF94A3B8) : argb(0xFF64748B);
}

} // namespace MineCardsPalette
