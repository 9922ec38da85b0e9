#include "framework/page_transition.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QStackedWidget>

namespace fw {

namespace {

constexpr int kFadeMs = 200;
constexpr int kSlideMs = 250;

QLabel *overlay(QStackedWidget *host, const QPixmap &pixmap)
{
    auto *label = new QLabel(host);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(pixmap);
    label->setGeometry(host->rect());
    label->show();
    label->raise();
    return label;
}

void animate(QObject *target, const QByteArray &property, const QVariant &from, const QVariant &to, int ms,
             QObject *deleteAfter)
{
    auto *animation = new QPropertyAnimation(target, property, deleteAfter);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QPropertyAnimation::finished, deleteAfter, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void PageTransition::play(QStackedWidget *host, const QPixmap &leaving, Transition transition, bool isBack)
{
    if (!host || leaving.isNull() || transition == Transition::None)
        return;
    const int width = host->width();
    if (transition == Transition::Slide) {
        if (isBack) {
            QLabel *old = overlay(host, leaving);
            animate(old, "pos", QPoint(0, 0), QPoint(width, 0), kSlideMs, old);
            return;
        }
        QWidget *page = host->currentWidget();
        if (!page)
            return;
        if (host->layout())
            host->layout()->activate(); // the new page gets its final size before it is grabbed
        QLabel *under = overlay(host, leaving);
        QLabel *incoming = overlay(host, page->grab());
        incoming->setParent(under);
        incoming->show();
        animate(incoming, "pos", QPoint(width, 0), QPoint(0, 0), kSlideMs, under);
        return;
    }
    QLabel *old = overlay(host, leaving);
    auto *effect = new QGraphicsOpacityEffect(old);
    old->setGraphicsEffect(effect);
    animate(effect, "opacity", 1.0, 0.0, kFadeMs, old);
}

} // namespace fw
