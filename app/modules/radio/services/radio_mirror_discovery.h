#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

/// Finds the directory's mirrors the way the directory asks its clients to: the DNS SRV record
/// of its API, each target a server spoken to over HTTPS. The first answer is kept for the rest of
/// the run, so the order of the mirrors never changes under a running rotation.
class RadioMirrorDiscovery {
public:
    static constexpr int slotCount = 6;
    static constexpr qint64 lookupLimitMs = 3'000;
    static inline const QString srvName = QStringLiteral("_api._tcp.radio-browser.info");

    /// Host names a lookup found; empty when it failed.
    using Lookup = std::function<QCoro::Task<QStringList>()>;

    /// The six mirror base URLs of this run: "ZORVIK_RADIO_MIRRORS" when set; otherwise the SRV
    /// targets, sorted, with the remaining slots taken from the built-in list; the built-in list
    /// alone when the lookup fails or outlives its limit.
    static QCoro::Task<QStringList> mirrors();
    /// The mirror list made from the names a lookup found.
    static QStringList fromHostNames(const QStringList &names);

    /// Replaces the DNS lookup (tests); an empty one restores QDnsLookup.
    static void setLookup(Lookup lookup);
    /// Asks this name server instead of the system's (tests keep the real lookup on loopback).
    static void setNameserver(const QHostAddress &address);
    /// Drops the kept list (tests).
    static void forget();
};
