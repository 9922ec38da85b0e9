#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

/// The few symbols the kit draws itself, as vector paths on a 24-unit grid.
enum class KitSymbol { arrowBackIos, arrowBack, language, search, clear, refresh, person, settings };

class KitIcons {
public:
    /// Paints `symbol` filling `box` in `colour`.
    static void paint(QPainter &painter, KitSymbol symbol, const QRectF &box, const QColor &colour);
    /// The symbol as an icon (black; the kit's buttons tint it).
    static QIcon icon(KitSymbol symbol);
    /// Paints `icon` at `box`, recoloured to `colour` while keeping its shape.
    static void paintTinted(QPainter &painter, const QIcon &icon, const QRectF &box, const QColor &colour);
};
