#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

/// The line icons of the settings screens, drawn on a 24-unit grid (no icon font ships).
enum class SettingsGlyph {
    tune,
    school,
    shield,
    shuffle,
    preview,
    volumeOff,
    volumeUp,
    flip,
    spellcheck,
    refresh,
    translate,
    skip,
    keyboard,
    analytics,
    people,
    tree,
    note,
    globe,
    book,
    mic,
    alarm,
    bell,
    restart,
    chat,
    campaign,
    moon,
    sun,
    palette,
    image,
    textSize,
    vibration,
    warning,
    brush,
    flag,
    groups,
    leaf,
    cloud,
    bolt,
    equalizer,
    wrench,
    language,
    voice,
    play,
    restore,
    download,
    clock,
    send,
    eyedropper,
    close,
    check,
    chevron,
    info,
    brightness,
    person,
};

class SettingsGlyphPainter {
public:
    /// Paints `glyph` centred in `box` (the smaller side is the icon size) in `colour`.
    static void paint(QPainter &painter, SettingsGlyph glyph, const QRectF &box, const QColor &colour);
};
