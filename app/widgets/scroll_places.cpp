/*
 * Reads the vertical scroll values under a widget into a list and later pairs them back by index,
 * so both trees must yield their scroll areas in the same order.
 */
#include "widgets/scroll_places.h"

#include "widgets/scroll_restore.h"

#include <QAbstractScrollArea>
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
    // The shorter list ends the pairing: with three areas and two places, the third area is left
    // alone.
    for (qsizetype i = 0; i < areas.size() && i < places.size(); ++i)
        restoreScrollOnceLaidOut(areas[i]->verticalScrollBar(), places[i]);
}

} // namespace ScrollPlaces
