#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>

class AppBackground;
class QWidget;

/// The page background behind a widget, blurred: made from the enclosing AppBackground's cached
/// pixmap and kept until that background changes or the area moves (scrolling included) or
/// resizes. Content drawn between the background and the widget is not part of it.
class BackdropBlur : public QObject {
    Q_OBJECT
public:
    BackdropBlur(QWidget *owner, qreal sigma);

    /// The blurred background under `area` (in the owner's coordinates), at the background's
    /// pixel ratio; null without an AppBackground around the owner.
    const QImage &image(const QRect &area);
    /// How many times the blur has been made.
    int blurCount() const { return m_blurCount; }
    qreal sigma() const { return m_sigma; }

Q_SIGNALS:
    /// The background changed: the owner should repaint.
    void stale();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();

    QWidget *m_owner;
    qreal m_sigma;
    QPointer<AppBackground> m_background;
    QImage m_blurred;
    QRect m_blurredFor;
    quint64 m_blurredGeneration = 0;
    bool m_stale = true;
    int m_blurCount = 0;
};
