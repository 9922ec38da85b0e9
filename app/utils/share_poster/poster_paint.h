#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

/// Drawing steps the poster layouts and page images share. Sizes are logical pixels.
namespace PosterPaint {

/// The poster typeface (Noto Sans CJK SC) at `pixelSize` and `weight`.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false);

/// Height of `lines` lines of `font` at `lineHeight` times its pixel size (0: the font's own).
qreal linesHeight(const QFont &font, int lines, qreal lineHeight = 0);

/// Lays `text` out in `width`, breaking at word or character bounds, at most `maxLines` lines
/// (0: no limit); the last line kept ends in an ellipsis when text was cut. Returns the height used.
qreal measureText(const QString &text, const QFont &font, qreal width, int maxLines = 0, qreal lineHeight = 0);

/// Draws `text` as `measureText` lays it out, from the top of `box`, aligned by `align`
/// (left, centre or right); returns the height used.
qreal drawText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &colour,
               Qt::Alignment align = Qt::AlignLeft, int maxLines = 0, qreal lineHeight = 0);

/// One line, cut with an ellipsis to `width`.
QString elided(const QString &text, const QFont &font, qreal width);
qreal textWidth(const QString &text, const QFont &font);

/// A soft drop shadow under a rounded box (several translucent layers).
void shadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &colour, QPointF offset, qreal blur);
void roundedBox(QPainter &painter, const QRectF &box, qreal radius, const QBrush &fill, const QPen &pen = Qt::NoPen);
/// A translucent white circle (decoration behind the content).
void circle(QPainter &painter, QPointF centre, qreal radius, const QColor &colour);

/// `image` cover-fitted into `box`, clipped to a rounded rectangle of `radius`.
void coverImage(QPainter &painter, const QImage &image, const QRectF &box, qreal radius);
/// `image` fitted inside `box`, centred, aspect ratio kept.
void fitImage(QPainter &painter, const QImage &image, const QRectF &box);

} // namespace PosterPaint
