#pragma once

#include "design/box_shadow.h"

#include <QBrush>
#include <QColor>
#include <QMargins>
#include <QWidget>

/// A rounded box the kit's cards, rows and panels are made of: a fill (a colour, or a gradient in
/// object-bounding coordinates), a border and box shadows. The box sits inside the widget's
/// outer margins, which leave room for the shadows; children go in its layout as usual.
class RoundedPanel : public QWidget {
    Q_OBJECT
    // As properties, so a theme switch carries the colours the panel was built with.
    Q_PROPERTY(QBrush fill READ fill WRITE setFill)
    Q_PROPERTY(QColor border READ border WRITE setBorder)
public:
    struct Style {
        QBrush fill;
        QColor border = Qt::transparent;
        qreal borderWidth = 0;
        qreal radius = 0;
        QList<BoxShadow> shadows;
    };

    explicit RoundedPanel(QWidget *parent = nullptr);

    void setPanelStyle(const Style &style);
    const Style &panelStyle() const { return m_style; }
    QBrush fill() const { return m_style.fill; }
    void setFill(const QBrush &fill);
    QColor border() const { return m_style.border; }
    void setBorder(const QColor &border);
    /// Room between the widget's edge and the box.
    void setOuterMargins(const QMargins &margins);
    QMargins outerMargins() const { return m_outer; }
    QRectF boxRect() const;

    /// `colour` from the top-left to the bottom-right of whatever it fills, one stop per colour.
    static QBrush diagonalGradient(std::initializer_list<QColor> colours);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QMargins m_outer;
};
