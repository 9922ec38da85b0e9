#pragma once

#include "utils/toast_utils.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

/// The floating notification bar of one toast: the kind's icon (pulsing), a bold title and a
/// wrapped message on a rounded bar tinted with the kind's colour over a blur of what lies
/// behind it. The tint lies on a nearly opaque theme surface: a blurred page alone would let
/// its text show through, and the kind's shade 700 would not read on a dark one. It slides in and out (600 ms, back
/// curves), leaves after its duration and can be swiped away.
///
/// The blur is taken once from a snapshot of the page behind the bar whenever the bar moves or
/// is resized, never live per frame: a page that changes under a visible toast keeps the old
/// blurred picture for the few seconds the toast stays.
class ToastBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int preferredWidth = 420;
    static constexpr int animationMs = ToastUtils::barAnimationMs;
    static constexpr qreal backdropSigma = 15;

    ToastBar(QString title, QString message, ToastType type, int durationMs, QWidget *parent = nullptr);
    ~ToastBar() override;

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    ToastType type() const { return m_type; }
    int durationMs() const { return m_durationMs; }
    const ToastTypeStyle &style() const { return m_style; }
    /// The title's and message's colour: the kind's text colour, moved towards the theme's main
    /// text just far enough to read 4.5 : 1 on the bar over any page.
    QColor textColour() const;
    /// Whether a blurred snapshot of the page lies behind the bar.
    bool hasBackdrop() const { return !m_backdrop.isNull(); }
    bool isLeaving() const { return m_leaving; }

    /// Starts the leave animation; the bar is removed from its layer when it ends.
    void leave();

    /// Off: bars appear and go at once and the icon does not pulse (tests, screenshots).
    static void setAnimationsEnabled(bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF barRect() const;
    QRect textRect(const QRectF &bar) const;
    QFont titleFont() const;
    QFont messageFont() const;
    void refreshBackdrop();
    void removeFromLayer();
    void paintIcon(QPainter &painter, const QRectF &box) const;
    /// The bar's fill (surface and tint) as it lands on an opaque `under`.
    QColor fillOver(const QColor &under) const;

    QString m_title;
    QString m_message;
    ToastType m_type;
    ToastTypeStyle m_style;
    int m_durationMs;
    QImage m_backdrop;
    QVariantAnimation *m_slide = nullptr;
    QVariantAnimation *m_pulse = nullptr;
    qreal m_progress = 0; ///< 0 hidden above, 1 in place (overshoots on the back curves)
    qreal m_iconOpacity = 1;
    bool m_leaving = false;
    bool m_started = false;
    QPoint m_pressPos;
    QPoint m_drag;
    bool m_pressed = false;
};
