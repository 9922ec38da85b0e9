#pragma once

#include "modules/handwriting/paper_style.h"

#include <QColor>
#include <QWidget>

class QPainter;

/// Draws the ruling of the generator's paper over a sheet of `size`: lines every 32 px, a 24-px
/// grid or dots every 24 px, never on the edges.
class PaperPainter {
public:
    static constexpr qreal lineSpacing = 32;
    static constexpr qreal gridSpacing = 24;
    static void paint(QPainter &painter, QSizeF size, PaperStyle style);
};

/// The generator's sheet of paper: its colour, ruling and top shade behind the text region.
class HandwritingPaper : public QWidget {
    Q_OBJECT
public:
    explicit HandwritingPaper(QWidget *parent = nullptr);
    void setLook(const QColor &colour, PaperStyle style);
    PaperStyle paperStyle() const { return m_style; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = Qt::white;
    PaperStyle m_style = PaperStyle::plain;
};
