#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

/// Carries the colours widgets took from the theme when they were built over to the theme the
/// app switches to, for every widget of the process, however and wherever it was built: the
/// roles of its own palette, the colours of its style sheet, and the colour and brush
/// properties of the kit's painted widgets (`GlyphIcon::colour`, `RoundedPanel::fill`). A colour
/// is carried when it is one theme's side of a light / dark token pair of its role; a colour of
/// no pair, or of pairs that disagree, stays. Widgets that restyle themselves on a switch
/// (`ThemeWatch`) run after the carry and have the last word.
class ThemeCarry {
public:
    /// Text and icon ink, what fills a surface, or a border or divider line.
    enum class Role { ink, surface, line };

    struct Pair {
        QColor light;
        QColor dark;
        Role role;
    };

    /// The pairs of a palette of `widget`'s own, which win over the tokens' under it (its white
    /// is its own card, not the app's).
    static void usePairs(QWidget *widget, const QList<Pair> &pairs);
    /// `colour` of the theme `fromDark` as the same token of the other theme; as it is when no
    /// pair holds it (a token laid at an opacity of its own is a colour of no pair: fixed tints
    /// share those values too often).
    static QColor carried(const QColor &colour, bool fromDark, Role role);
    /// `css` with each colour carried, by the role of the property it sets; `isLine`: the
    /// sheet of a line, whose background is a line's colour.
    static QString carriedSheet(const QString &css, bool fromDark, bool isLine = false);
    /// `widget` and everything under it keep their colours in either theme: a surface drawn
    /// alike in both, whose fixed colours happen to equal a token's.
    static void keepColours(QWidget *widget);
    /// Carries `widget` and everything under it.
    static void carry(QWidget *widget, bool fromDark);
    /// Carries every widget of the application and repaints every window.
    static void carryAll(bool fromDark);
};
