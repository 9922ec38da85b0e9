#pragma once

#include "design/icon_name.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QString>

#include <functional>

/// Small view pieces shared by the alphabet and pronunciation screens.
namespace PhoneticsKit {

/// `colour` at `alpha` (0..1).
QColor tint(QColor colour, qreal alpha);
/// A CSS colour for style sheets, alpha included.
QString css(const QColor &colour);

QLabel *label(const QString &text, qreal px, int weight, const QColor &colour, Qt::Alignment align = Qt::AlignLeft,
    bool wrap = true);

/// A rounded box filled with `fill` (or a gradient `fill` → `fill2`) and an optional border.
class Box : public QFrame {
    Q_OBJECT
public:
    Box(QColor fill, int radius, QColor border = Qt::transparent, qreal borderWidth = 1, QColor fill2 = QColor(),
        QWidget *parent = nullptr);
    void setColours(QColor fill, QColor border, QColor fill2 = QColor());
    void setBorderWidth(qreal width);
    /// Makes the box one tap area.
    void setOnTap(std::function<void()> onTap);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_fill;
    QColor m_fill2;
    QColor m_border;
    qreal m_borderWidth;
    int m_radius;
    bool m_pressed = false;
    std::function<void()> m_onTap;
};

/// Removes every item of `layout` and deletes the widgets it held.
void clearLayout(QLayout *layout);
/// Runs `run` on the next event-loop turn of `owner`; asks made before then run it only once.
/// `queued` is the owner's own flag.
void runOnceQueued(QObject *owner, bool &queued, std::function<void()> run);

/// A heading row: a 48-pixel gradient box with an icon, a title and a line under it.
QWidget *header(
    IconName icon, const QColor &from, const QColor &to, const QString &title, const QString &subtitle, bool dark);

} // namespace PhoneticsKit
