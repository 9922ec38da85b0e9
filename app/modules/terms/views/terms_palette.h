#pragma once

#include <QColor>

/// The accent colours of the agreement page's notice cards and permission rows (Material 500
/// shades); the first card's accent is the scheme's primary colour.
struct TermsPalette {
    static QColor orange() { return QColor::fromRgba(0xFFFF9800); }
    static QColor blue() { return QColor::fromRgba(0xFF2196F3); }
    static QColor purple() { return QColor::fromRgba(0xFF9C27B0); }
    static QColor green() { return QColor::fromRgba(0xFF4CAF50); }
    static QColor pink() { return QColor::fromRgba(0xFFE91E63); }
    static QColor teal() { return QColor::fromRgba(0xFF009688); }
};
