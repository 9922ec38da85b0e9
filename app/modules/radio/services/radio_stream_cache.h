#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

/// Stream addresses resolved through the directory, by station id, with the time each was found
/// (preference "radio_resolved_streams", a JSON object). A station plays from here at once; after
/// a day its address is looked up again.
class RadioStreamCache {
public:
    static inline const QString key = QStringLiteral("radio_resolved_streams");
    static constexpr qint64 lifetimeMs = 24LL * 60 * 60 * 1000;

    struct Entry {
        QString streamUrl;
        qint64 foundAtMs = 0;
        /// Younger than a day (by fw::Clock).
        bool isFresh() const;
    };

    static std::optional<Entry> lookup(const QString &stationId);
    /// Keeps `streamUrl` for the station, found now; false when the store refused it.
    static QCoro::Task<bool> store(QString stationId, QString streamUrl);
};
