#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

/// Symbols of the start-up, agreement and web pages (no icon font ships with the app).
enum class ShellGlyph {
    book,
    tune,
    voice,
    info,
    wifi,
    volume,
    microphone,
    notifications,
    photoLibrary,
    storage,
    check,
    openInBrowser,
    language,
};

/// Paints a ShellGlyph in the manner of a 24-unit Material icon.
class ShellGlyphPainter {
public:
    /// Paints `glyph` centred in `box` (the smaller side is the icon size) in `colour`.
    static void paint(QPainter &painter, ShellGlyph glyph, const QRectF &box, const QColor &colour);
    /// The glyph as a black icon, for buttons that tint their icon.
    static QIcon icon(ShellGlyph glyph);
};
