#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

/// The symbols of the home shell, the discover tab and the announcement pages, drawn as simple
/// line icons on a 24-unit grid (no icon font ships with the app).
enum class HomeGlyph {
    home, reading, vocabulary, dictionary, mine,
    gamepad, book, abc, translate, soundWave,
    quiz, flash, quote, trendingUp, store, chevronRight, arrowDown,
    headphones, article, radio, books,
    spellCheck, speaker, analytics, textFields, pen, map, disc,
    megaphone, clock, bellOff, calendar, history, refresh, supportAgent, sun, star, brokenImage,
};

class HomeGlyphPainter {
public:
    /// Paints `glyph` centred in `box` (its smaller side is the icon size) in `colour`.
    static void paint(QPainter &painter, HomeGlyph glyph, const QRectF &box, const QColor &colour);
    /// The glyph as a black icon, for buttons that tint their icon.
    static QIcon icon(HomeGlyph glyph);
};

/// A HomeGlyph as a fixed-size, non-interactive widget.
class HomeGlyphIcon : public QWidget {
    Q_OBJECT
public:
    HomeGlyphIcon(HomeGlyph glyph, int size, QColor colour, QWidget *parent = nullptr);
    HomeGlyph glyph() const { return m_glyph; }
    void setColour(const QColor &colour);
    void setGlyph(HomeGlyph glyph);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HomeGlyph m_glyph;
    QColor m_colour;
};
