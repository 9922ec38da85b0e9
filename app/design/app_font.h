#pragma once

#include <QFont>
#include <QStringList>

class QWidget;

/// The application's typefaces and the app-wide text scale applied to them. Every font the UI
/// hands out comes from here, so the family order and the scale are decided in one place.
class AppFont {
public:
    /// The size every widget without a size of its own shows, before the scale.
    static constexpr qreal basePixelSize = 14;

    /// A Latin/Cyrillic face first (it positions combining marks, so a stress mark U+0301 sits on
    /// its vowel), the CJK face second for Chinese, then platform fall-backs.
    static QStringList families();
    /// The first of `families` that is installed, or an empty text when none is. A font of that one
    /// family loads at once and asks fontconfig for fall-backs only for a glyph it lacks; a list of
    /// families, or a missing family first, makes Qt sort every installed font for each style and
    /// script before the first glyph (milliseconds each, which the first frame cannot spare).
    static QString firstInstalledFamily(const QStringList &families);
    /// The text scale in use (DesignScheme's, 1 while no font size service pushes one).
    static qreal scale();
    /// `pixelSize` times the scale, rounded, at least 1.
    static int scaledPixels(qreal pixelSize);
    /// A font of the app's families at `pixelSize` times the scale.
    static QFont font(qreal pixelSize, int weight = QFont::Normal);
    /// A colour emoji face where one is installed, then the app's own families, so an emoji drawn
    /// alone (a badge, a sticker) is in colour when it can be and never a missing-glyph box when a
    /// text face has it.
    static QStringList emojiFamilies();
    /// A font of `emojiFamilies()` at `pixelSize` times the scale.
    static QFont emojiFont(qreal pixelSize);
    /// The application font at the current scale.
    static QFont applicationFont();
    /// Installs `applicationFont()` app-wide; called at start and after every scale change.
    static void installApplicationFont();

    /// Gives `widget` `font` at `pixelSize` times the scale, and gives it the new size whenever the
    /// scale changes, so a widget with a fixed size of its own follows the scale too.
    static void setScaledFont(QWidget *widget, QFont font, qreal pixelSize);
    static void setScaledFont(QWidget *widget, qreal pixelSize, int weight = QFont::Normal);
    /// After a scale change, before anything hears of it: every font code gave a widget at a pixel
    /// size of its own (at the scale then in use) is given that size at the new scale, so a text
    /// follows the scale while it shows however its font was set.
    static void followScale();
    /// The size `setScaledFont` keeps for `widget` before the scale, or 0 for none.
    static qreal unscaledPixelSize(const QWidget *widget);
};
