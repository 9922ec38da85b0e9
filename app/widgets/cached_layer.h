#pragma once

#include <QObject>
#include <QPixmap>
#include <QRgb>

#include <functional>

class QPainter;
class QRegion;
class QWidget;

/// What a widget paints the same on every repaint (its panel, shadow, border, fixed artwork),
/// painted once into a pixmap at the widget's size and copied wherever it repaints. Painted each
/// time, a tall rounded panel with its shadow costs most of a tab switch's frame; the copy is a
/// fraction of that.
///
/// The layer is painted again at a new size or device pixel ratio, after a theme switch or a text
/// scale step, and when the widget's font, palette or style changes. What else it shows (a title,
/// an icon) the owner reports with `invalidate()`.
class CachedLayer : public QObject {
    Q_OBJECT
public:
    /// Paints the layer at the owner's size, in its logical coordinates, onto a transparent pixmap.
    using Paint = std::function<void(QPainter &painter)>;

    /// A child of `owner`, whose events it watches.
    CachedLayer(QWidget *owner, Paint paint);

    /// Copies the layer (painted first when none is kept) into `painter`, which paints the owner
    /// untransformed, where `region` (logical) needs it. Copied in bands, so the raster engine
    /// keeps the copy on this thread. While TextPaint records, painted straight onto `painter`.
    void draw(QPainter &painter, const QRegion &region);
    /// Drops the kept layer; the next draw paints it again.
    void invalidate();

    bool isKept() const { return !m_pixmap.isNull(); }
    /// How often the layer was painted.
    int paintCount() const { return m_paints; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Look {
        QSize pixels;
        qreal ratio = 1;
        bool dark = false;
        QRgb primary = 0;
        qreal textScale = 1;
        bool operator==(const Look &) const = default;
    };
    Look currentLook() const;
    const QPixmap &layer();

    QWidget *m_owner;
    Paint m_paint;
    QPixmap m_pixmap;
    Look m_look;
    int m_paints = 0;
};
