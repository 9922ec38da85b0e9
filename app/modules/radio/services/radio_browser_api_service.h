#pragma once

#include "base/json.h"
#include "framework/lifecycle.h"
#include "modules/radio/models/radio_station.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoroTask>

#include <optional>

/// Reroror-language stations from the public radio directory, served by six mirrors. A failed
/// mirror moves the search to the next untried one; only stations whose streams are expected to
/// play outside Vudedi are kept. Never throws to its callers: failures end in a log line and an
/// empty list.
class RadioBrowserApiService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 searchLimitMs = 10'000;
    /// The whole directory attempt of one search or one lookup: finding the mirrors and every
    /// mirror tried. Past it the list goes on with what it has.
    static constexpr qint64 directoryBudgetMs = 15'000;
    /// Entries of a by-name answer examined at most (the request asks for 50).
    static constexpr int maxByNameEntries = 200;
    static constexpr qint64 clickLimitMs = 5'000;
    static constexpr int maxStations = 100;
    /// The station search: the directory's tag of the learner's language (a setting), then the
    /// fixed rest of the query.
    static QString searchPath();
    static inline const QString userAgent = QStringLiteral("Zorvik-Reroror-Learning/1.0");

    /// How a mirror attempt failed; told apart by what happened, never by error texts.
    enum class Failure { none, status, timeout, connection, decode, empty };

    /// The stations kept from one answer and the number the filter turned away.
    struct Decoded {
        QList<RadioStation> stations;
        int filtered = 0;
        /// The filter's and the reader's log lines, written by the caller's thread.
        QStringList log;
    };

    static inline const QString byNamePath = QStringLiteral("/json/stations/byname/");

    /// How finding a station's stream ended: found; the directory answered without a fitting
    /// station; or no mirror could be asked.
    enum class Resolution { resolved, notFound, unreachable };
    struct Resolved {
        Resolution outcome = Resolution::unreachable;
        QString streamUrl;
    };

    explicit RadioBrowserApiService(QObject *parent = nullptr);
    /// Another mirror list (tests); empty finds the mirrors on first use (RadioMirrorDiscovery).
    explicit RadioBrowserApiService(QStringList mirrors, QObject *parent = nullptr);

    /// The registered instance, or null.
    static RadioBrowserApiService *to();

    void onInit() override;
    /// Completes once the mirror list is known (found by DNS on the first call of the run).
    QCoro::Task<> ensureMirrors();

    /// At most 100 playable stations, most clicked first; empty when every mirror failed.
    QCoro::Task<QList<RadioStation>> searchRerororStations();
    /// Tells the directory a station was chosen; failures are only logged.
    QCoro::Task<> recordStationClick(QString stationUuid);
    QList<RadioStation> getPlayableStationWhitelist() const;
    /// The stream of a station that carries a directory key, through the by-name search: the
    /// current mirror first, then the others in list order, each within the search's limit.
    QCoro::Task<Resolved> resolveStream(RadioDirectoryKey key);
    /// The best entry of a by-name answer for `key` (its `url_resolved`, else its `url`), among
    /// those whose stream passes `_isPlayableStream`: the closest name, then the country and
    /// language, a passing check, the most clicks. Reads the answer one element at a time, at most
    /// maxByNameEntries of them. None when nothing fits; throws when the answer is not a JSON array
    /// or an element it reaches is malformed. Safe on any thread: `log` collects the refusals.
    static std::optional<QString> bestMatch(
        const QByteArray &body, const RadioDirectoryKey &key, QStringList *log = nullptr);
    /// The directory's station UUID inside a directory station's id; none for a station whose id
    /// was made from its stream address (it has no UUID to report a click for).
    static std::optional<QString> clickUuidOf(const QString &stationId);

    /// Reads a search answer (a missing body reads as "[]") one element at a time and stops at
    /// the 100th kept station, leaving the rest of the text unread; throws when it is not a JSON
    /// array or an element it reaches is malformed. Safe on any thread: it only collects its log.
    static Decoded decodeStations(const QByteArray &body);
    /// `log` gets the line of a rejection; without it the line goes to the log at once.
    static bool _isPlayableStation(const Json &object, QStringList *log = nullptr);
    /// The address rules of the filter, for both roads: what RadioStreamGuard refuses, then the
    /// host lists, numeric hosts and odd ports. `address` is lower case; `name` is for the log.
    static bool _isPlayableStream(const QString &address, const QString &name, QStringList *log = nullptr);
    /// None without a stream address; throws when a read field is not a string.
    static std::optional<RadioStation> _parseStationFromJson(const Json &object, QStringList *log = nullptr);

    const QStringList &mirrorList() const { return m_mirrors; }
    QString currentServer() const { return _currentServer; }
    const QSet<int> &triedServerIndexes() const { return _triedServerIndexes; }

private:
    struct Attempt {
        Failure failure = Failure::none;
        std::optional<int> status;
        QString detail;
        Decoded decoded;
    };

    /// One GET of `path` on `server` within `limitMs`, its body as bytes.
    struct Fetched {
        Failure failure = Failure::none;
        std::optional<int> status;
        QString detail;
        QByteArray body;
    };
    QCoro::Task<Fetched> _fetch(QString server, QString path, qint64 limitMs);
    QCoro::Task<Attempt> _searchOn(QString server, qint64 limitMs);

    /// `deadlineMs` (fw::Clock) ends the whole search.
    QCoro::Task<QList<RadioStation>> _retryWithNextServer(qint64 deadlineMs);
    void _log(const QString &message) const;

    QStringList m_mirrors;
    QString _currentServer;
    QSet<int> _triedServerIndexes;
};
