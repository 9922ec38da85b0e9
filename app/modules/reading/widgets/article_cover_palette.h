/*
 * Supplies the colours from which covers are painted: gradient schemes picked by position, and
 * black or white inks whose strength lies in their alpha.
 */
#pragma once

#include <QColor>
#include <QList>

/// The fixed colours of the generated article covers.
namespace ArticleCoverPalette {

/// The 20 gradient schemes, in recipe order.
inline const QList<QList<QColor>> &gradientSchemes()
{
    // Built on the first call and then shared by reference. Schemes differ in length: the one at
    // index 18 has three colours, the others two, so check the size before reading a third.
    static const QList<QList<QColor>> schemes{
        { QColor(0xFF1A2980), QColor(0xFF26D0CE) },
        { QColor(0xFF00C9FF), QColor(0xFF92FE9D) },
        { QColor(0xFF2C3E50), QColor(0xFFFD746C) },
        { QColor(0xFF2193B0), QColor(0xFF6DD5ED) },
        { QColor(0xFF141E30), QColor(0xFF243B55) },
        { QColor(0xFFFF9966), QColor(0xFFFF5E62) },
        { QColor(0xFF134E5E), QColor(0xFF71B280) },
        { QColor(0xFF4776E6), QColor(0xFF8E54E9) },
        { QColor(0xFFFDC830), QColor(0xFFF37335) },
        { QColor(0xFF232526), QColor(0xFF414345) },
        { QColor(0xFFEB3349), QColor(0xFFF45C43) },
        { QColor(0xFF373B44), QColor(0xFF4286F4) },
        { QColor(0xFFDA22FF), QColor(0xFF9733EE) },
        { QColor(0xFF304352), QColor(0xFFD7D2CC) },
        { QColor(0xFF56AB2F), QColor(0xFFA8E063) },
        { QColor(0xFFE0EAFC), QColor(0xFFCFDEF3) },
        { QColor(0xFFE53935), QColor(0xFFE35D5B) },
        { QColor(0xFF654EA3), QColor(0xFFEAAFC8) },
        { QColor(0xFF7F7FD5), QColor(0xFF86A8E7), QColor(0xFF91EAE4) },
        { QColor(0xFF000000), QColor(0xFF434343) },
    };
    return schemes;
}

/// White at `alpha`: every pattern's ink.
inline QColor white(qreal alpha)
{
    // This constructor ignores the alpha byte and gives an opaque colour, so the alpha has to be
    // set afterwards.
    QColor c(0xFFFFFFFF);
    c.setAlphaF(float(alpha));
    return c;
}

/// The vignette's dark edge.
inline QColor vignetteEdge()
{
    // Painted over a channel value of 200, this leaves 170.
    QColor c(0xFF000000);
    c.setAlphaF(0.15f);
    return c;
}

} // namespace ArticleCoverPalette
