#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "modules/radio/services/plain_probe.h"

#include <QCoroTask>

#include <optional>

/// Whether the listener is in mainland China, judged by whether a foreign search engine answers.
/// Each probe runs on a client of its own with its own limits; none carries the app's headers.
class GoogleAccessService {
public:
    static constexpr qint64 openLimitMs = 5'000;
    static constexpr qint64 answerLimitMs = 5'000;
    static inline const QString userAgent = QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/91.0.4472.124 "
        "Safari/537.36");

    /// One probe's vote.
    enum class Vote { blocked, reachable };

    /// Probes the configured addresses one after another; true = restricted. Never throws.
    static QCoro::Task<bool> isChinaMainland();
    /// The same over `urls` (tests).
    static QCoro::Task<bool> isChinaMainland(QStringList urls);
    /// Blocked, reachable, or no vote.
    static QCoro::Task<std::optional<Vote>> _checkGoogleAccess(QString url);
    /// The vote of one probe's outcome: an answer is reachable; a socket error, a time-out or any
    /// other error that speaks of a time-out, the connection or the network is blocked; a
    /// protocol error and every other error give no vote.
    static std::optional<Vote> voteFor(PlainProbe::Outcome outcome, const QString &error);
    /// Restricted when fewer than half of the votes are reachable; no votes: allowed.
    static bool decide(const QList<Vote> &votes);
};
