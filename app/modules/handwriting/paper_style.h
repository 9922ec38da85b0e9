/*
 * Lists the paper rulings and gives each one its display label, for code that offers them as
 * choices.
 */
#pragma once

#include <QList>
#include <QString>

/// The ruling of the generator's paper, in picker order.
enum class PaperStyle { plain, lined, grid, dotted };

namespace PaperStyles {
inline QList<PaperStyle> all()
{
    // Written out by hand: a new style must be added here and in label.
    return { PaperStyle::plain, PaperStyle::lined, PaperStyle::grid, PaperStyle::dotted };
}
inline QString label(PaperStyle style)
{
    switch (style) {
    case PaperStyle::plain:
        return QStringLiteral("空白");
    case PaperStyle::lined:
        return QStringLiteral("横线");
    case PaperStyle::grid:
        return QStringLiteral("网格");
    case PaperStyle::dotted:
        return QStringLiteral("点状");
    }
    // Reached only by a value outside the enumerators, which gets a null string.
    return {};
}
} // namespace PaperStyles
