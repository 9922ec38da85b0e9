#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QCoroTask>

#include <optional>

/// Stream addresses resolved through the directory, by station id, with the time each was found
/// (preference "radio_resolved_streams", a JSON object). A station plays from here at once; after
/// a day its address is looked up again.
///
/// The store is read once per radio page (`load`) and kept in memory; what it holds is bounded
/// like outside input: its size, nesting, number of entries and each address. A store that cannot
/// be read is dropped with a log line.
class RadioStreamCache {
public:
    static inline const QString key = QStringLiteral("radio_resolved_streams");
    static constexpr qint64 lifetimeMs = 24LL * 60 * 60 * 1000;
    /// Entries kept at most; the oldest go first. Far more than the stations that carry a key.
    static constexpr int maxEntries = 256;
    /// A larger stored text is damaged: the entries above with the longest addresses stay below it.
    static constexpr qsizetype maxStoredBytes = 1024 * 1024;

    struct Entry {
        QString streamUrl;
        qint64 foundAtMs = 0;
        /// Younger than a day (by fw::Clock).
        bool isFresh() const;
    };

    /// What a stored text holds: its usable entries, and why the whole text is damaged (then no
    /// entries). An entry that is not an object with an http(s) "url" that RadioStreamGuard lets
    /// through and an integer "time" is left out; past maxEntries the oldest are. A plain function
    /// of its input, safe on any thread.
    struct Decoded {
        QHash<QString, Entry> entries;
        std::optional<QString> damage;
    };
    static Decoded decode(const QByteArray &stored);
    /// The entries as stored.
    static QString encode(const QHash<QString, Entry> &entries);

    /// The store as it is now; a damaged one is removed from the preferences and logged.
    static RadioStreamCache load();

    std::optional<Entry> lookup(const QString &stationId) const;
    /// Keeps `streamUrl` for the station, found now (the oldest entry goes past the cap); the
    /// text to write back is `encode(entries())`.
    void remember(const QString &stationId, const QString &streamUrl);
    const QHash<QString, Entry> &entries() const { return m_entries; }

    /// Writes `text` as the store; false when it refused.
    static QCoro::Task<bool> write(QString text);
    /// Loads the store, keeps one address and writes it back.
    static QCoro::Task<bool> store(QString stationId, QString streamUrl);

private:
    QHash<QString, Entry> m_entries;
};
