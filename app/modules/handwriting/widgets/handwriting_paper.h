#pragma once

#include "modules/handwriting/paper_style.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QPainter;

/// Where the text on lined paper sits: the baseline of one of its lines and the distance between
/// its lines, in the sheet's coordinates. Without one the lines come every 32 px.
struct PaperLines {
    qreal baseline = 0;
    qreal pitch = 0;
};

/// Draws the ruling of the generator's paper over a sheet of `size`: lines every 32 px (or under
/// every line of the text, `lines`), a 24-px grid or dots every 24 px, never on the edges.
class PaperPainter {
public:
    static constexpr qreal lineSpacing = 32;
    static constexpr qreal gridSpacing = 24;
    static void paint(QPainter &painter, QSizeF size, PaperStyle style, PaperLines lines = {});
};

class HandwritingTextView;

/// The generator's sheet of paper: its colour, ruling and top shade behind the text region.
class HandwritingPaper : public QWidget {
    Q_OBJECT
public:
    explicit HandwritingPaper(QWidget *parent = nullptr);
    void setLook(const QColor &colour, PaperStyle style);
    PaperStyle paperStyle() const { return m_style; }
    /// The text on the paper, whose lines lined paper rules under.
    void setTextView(HandwritingTextView *view) { m_text = view; }
    /// Where the lines of lined paper go now, in the widget's coordinates (none for other paper).
    PaperLines rulingLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = Qt::white;
    PaperStyle m_style = PaperStyle::plain;
    QPointer<HandwritingTextView> m_text;
};
