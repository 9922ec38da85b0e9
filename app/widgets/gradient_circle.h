#pragma once


#include "design/app_icon.h"
#include <QColor>
#include <QList>
#include <QWidget>

/// A circle filled with a top-left to bottom-right gradient and an icon at half its diameter,
/// drawn at a scale about its centre and an opacity. The widget leaves room for the largest
/// scale it is given, so a pulse never clips.
class GradientCircle : public QWidget {
    Q_OBJECT
public:
    GradientCircle(qreal diameter, qreal maxScale, QWidget *parent = nullptr);

    void setColours(const QList<QColor> &gradient, const QColor &iconColour);
    void setGlyph(IconName glyph);
    void setScaleAndOpacity(qreal scale, qreal opacity);

    qreal diameter() const { return m_diameter; }
    IconName glyph() const { return m_glyph; }
    qreal scale() const { return m_scale; }
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_diameter;
    QList<QColor> m_gradient;
    QColor m_iconColour;
    IconName m_glyph = Icons::volume_up;
    qreal m_scale = 1;
    qreal m_opacity = 1;
};
