#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

/// The paper look of the book screens: a folded corner and a soft inner shadow on reader pages,
/// and two faint line patterns on generated covers. None of them takes input.
namespace BookDecorations {

/// Side of the folded corner a reader page puts at its bottom-right.
inline constexpr int dogEarSize = 42;

/// The lower-right half of the square of the shorter side, shaded as a page turned over.
void paintDogEar(QPainter &painter, QSizeF size);
/// A radial darkening of the edges (most towards the bottom-left) inside a 16 px rounded rect.
void paintInnerShadow(QPainter &painter, QSizeF size);
/// Stripes 10 wide every 20, slanting down to the left at 45°, from x = -height to width + height.
void paintDiagonalStripes(QPainter &painter, QSizeF size, const QColor &color);
/// Three rings about (0.5 W, 0.3 H) and one low quadratic curve: the e-book card's cover.
void paintRingsAndCurve(QPainter &painter, QSizeF size, const QColor &color);

/// Both cover patterns are drawn by their cards in white at 6 % opacity.
QColor coverPatternColor();

} // namespace BookDecorations

/// A fixed 42 × 42 folded corner.
class DogEarCorner : public QWidget {
    Q_OBJECT
public:
    explicit DogEarCorner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// Fills its parent with the inner shadow and lets every pointer event through.
class InnerShadow : public QWidget {
    Q_OBJECT
public:
    explicit InnerShadow(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

/// Fills its parent with one of the two cover patterns.
class BookPatternView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { diagonalStripes, ringsAndCurve };

    BookPatternView(Kind kind, QWidget *parent, QColor color = BookDecorations::coverPatternColor());

    Kind kind() const { return m_kind; }
    QColor color() const { return m_color; }
    /// Repaints only when the colour differs.
    void setColor(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    QColor m_color;
};
