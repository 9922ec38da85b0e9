#include "widgets/scroll_places.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace ScrollPlaces {

QList<int> of(const QWidget *root)
{
    QList<int> places;
    if (!root)
        return places;
    for (const QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>())
        places << area->verticalScrollBar()->value();
    return places;
}

void restore(QWidget *root, const QList<int> &places)
{
    if (!root)
        return;
    const QList<QAbstractScrollArea *> areas = root->findChildren<QAbstractScrollArea *>();
    for (qsizetype i = 0; i < areas.size() && i < places.size(); ++i) {
        const int place = places[i];
        QScrollBar *bar = areas[i]->verticalScrollBar();
        if (place <= 0)
            continue;
        if (bar->maximum() >= place) {
            bar->setValue(place);
            continue;
        }
        // Waits for the content's height; ends once there, or when the learner scrolls first.
        auto *wait = new QObject(bar);
        QObject::connect(bar, &QScrollBar::rangeChanged, wait, [bar, wait, place](int, int maximum) {
            bar->setValue(std::min(place, maximum));
            if (maximum >= place)
                wait->deleteLater();
        });
        QObject::connect(bar, &QAbstractSlider::actionTriggered, wait, [wait] { wait->deleteLater(); });
    }
}

} // namespace ScrollPlaces
