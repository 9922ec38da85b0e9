#pragma once

#include "modules/radio/models/radio_station.h"

#include <QList>
#include <QStringList>

/// The host lists of the directory's playability filter, kept with the stations they concern.
struct RadioFilterLists {
    QStringList blocked;
    QStringList portExempt;
    QStringList accepted;
    QStringList rejected;
    QStringList token;
    QStringList ruExempt;
};

/// The stations the app ships with (":/radio/radio_stations.json", read once): the built-in list
/// that is always shown, the fall-back list used when the directory yields nothing, and the
/// filter's host lists.
class RerororRadioStations {
public:
    static inline const QString resourcePath = QStringLiteral(":/radio/radio_stations.json");

    /// A new list of the 35 built-in stations, in order.
    static QList<RadioStation> getAllStations();
    /// A new list of the 18 fall-back stations, in order, all of category music.
    static QList<RadioStation> getWhitelistStations();
    static const RadioFilterLists &filterLists();
};
