#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <QCoroTask>

class ProgressSpinner;
class QVariantAnimation;

/// A picture that zooms and pans: fitted inside the view at scale 1, zoomable to 10 (a gesture
/// may overshoot to 0.8 and 12, then springs back), panned by dragging while larger than the
/// view. Mouse wheel, pinch, double-click and the + / - / 0 keys zoom.
///
/// A drag the picture cannot use horizontally (it is at its edge, or not zoomed) is reported
/// through `horizontalOverscroll`, so a page view can page instead.
class ZoomableImageView : public QWidget {
    Q_OBJECT
public:
    enum class LoadState { loading, loaded, failed };

    static constexpr qreal minScale = 1.0;
    static constexpr qreal maxScale = 10.0;
    static constexpr qreal minOvershootScale = 0.8;
    static constexpr qreal maxOvershootScale = 12.0;
    /// Quiet time after the last wheel step before an overshoot springs back.
    static constexpr int wheelSettleMs = 250;
    static constexpr int springBackMs = 200;

    explicit ZoomableImageView(QWidget *parent = nullptr);

    /// Loads a local file, or a network address (already completed with the server's base).
    void loadFile(const QString &path);
    void loadUrl(const QString &url);
    /// Shows `image` at scale 1.
    void setImage(const QImage &image);
    /// Shows the broken-picture sign.
    void setFailed(const QString &error);

    LoadState loadState() const { return m_state; }
    QImage image() const { return m_image; }
    QString lastError() const { return m_error; }

    qreal scale() const { return m_scale; }
    /// Offset of the picture's centre from the view's centre.
    QPointF offset() const { return m_offset; }
    /// Where the picture is drawn, in widget coordinates.
    QRectF imageRect() const;
    bool isSettling() const;

    /// One zoom step of a gesture about `anchor` (widget coordinates); may overshoot.
    void zoomAt(qreal factor, QPointF anchor);
    /// Moves the picture by `delta` within its bounds; returns the part it could not use.
    QPointF panBy(QPointF delta);
    /// Ends a gesture: springs back into 1..10 and inside the pan bounds.
    void settle(bool animated = true);
    void resetZoom();

Q_SIGNALS:
    void loadStateChanged(ZoomableImageView::LoadState state);
    void horizontalOverscroll(qreal dx);
    void dragFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QCoro::Task<> loadAsync(QString path, bool isFile, quint64 generation);
    void setState(LoadState state);
    QSizeF fittedSize() const;
    QPointF clampedOffset(QPointF offset, qreal scale) const;
    void apply(qreal scale, QPointF offset);
    void animateTo(qreal scale, QPointF offset, bool animated);
    void scheduleWheelSettle();

    LoadState m_state = LoadState::loading;
    QImage m_image;
    QString m_error;
    quint64 m_generation = 0;
    qreal m_scale = 1.0;
    QPointF m_offset;
    bool m_dragging = false;
    QPointF m_lastDrag;
    quint64 m_wheelSerial = 0;
    ProgressSpinner *m_spinner = nullptr;
    QVariantAnimation *m_spring = nullptr;
};
