/*
 * Decides whether the listener is restricted by letting several web probes vote. isChinaMainland
 * takes the addresses in order, _checkGoogleAccess sends one request through a PlainProbe and
 * voteFor turns its outcome into a vote or none, and decide weighs the votes collected. Doubt
 * favours the listener: an exception or a run without votes gives "not restricted". No state is
 * kept between calls.
 */
#include "modules/radio/services/google_access_service.h"

#include "framework/async.h"
#include "modules/radio/services/plain_probe.h"
#include "modules/radio/services/radio_settings.h"
#include "utils/log_utils.h"

#include <QUrl>

#include <algorithm>
#include <memory>

namespace {
const QString kGoogleTag = QStringLiteral("GoogleAccessService");

QString regionName(bool restricted)
{
    return restricted ? QStringLiteral("中国大陆") : QStringLiteral("海外");
}
} // namespace

// Fewer than half reachable means restricted, and a tie is allowed: 1 of 3 gives 1 < 1.5,
// restricted; 1 of 2 gives 1 < 1.0, allowed. The division must stay in floating point, since 3 / 2
// as integers is 1 and would turn the first case round.
bool GoogleAccessService::decide(const QList<Vote> &votes)
{
    if (votes.isEmpty())
        return false;
    const int reachable = int(std::count(votes.begin(), votes.end(), Vote::reachable));
    return double(reachable) < double(votes.size()) / 2.0;
}

QCoro::Task<bool> GoogleAccessService::isChinaMainland()
{
    auto check = isChinaMainland(RadioSettings::regionProbeUrls());
    co_return co_await std::move(check);
}

// The list is taken by value so it lives in the coroutine frame while the loop is suspended.
// Probes run one at a time, so waits add up: with 5 s to open and 5 s to answer, each silent
// address can cost about 10 s.
QCoro::Task<bool> GoogleAccessService::isChinaMainland(QStringList urls)
{
    QList<Vote> votes;
    std::exception_ptr failure;
    try {
        for (const QString &url : urls) {
            auto probing = _checkGoogleAccess(url);
            const std::optional<Vote> vote = co_await std::move(probing);
            if (vote)
                votes << *vote;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // An exception discards the votes gathered before it; the verdict does not rest on part of the
    // list.
    if (failure) {
        LogUtils::printLog(kGoogleTag,
            QStringLiteral("Google访问检测发生异常: ") + fw::describeException(failure)
                + QStringLiteral("，默认允许使用"));
        co_return false;
    }
    if (votes.isEmpty()) {
        LogUtils::printLog(kGoogleTag, QStringLiteral("所有Google访问检测均失败，默认允许使用"));
        co_return false;
    }
    const bool restricted = decide(votes);
    const int reachable = int(std::count(votes.begin(), votes.end(), Vote::reachable));
    LogUtils::printLog(kGoogleTag,
        QStringLiteral("Google访问检测结果汇总: %1个检测，%2个能访问Google，最终判定: %3")
            .arg(votes.size())
            .arg(reachable)
            .arg(regionName(restricted)));
    co_return restricted;
}

QCoro::Task<std::optional<GoogleAccessService::Vote>> GoogleAccessService::_checkGoogleAccess(QString url)
{
    // A client per probe, closed (deleted) when the probe ends, whatever the outcome.
    auto probe = std::make_unique<PlainProbe>();
    auto sending = probe->send(QUrl(url), QByteArrayLiteral("GET"), userAgent, openLimitMs, answerLimitMs);
    const PlainProbe::Result result = co_await std::move(sending);
    // Deletion is left to the event loop because this coroutine may have been resumed from inside
    // a signal of the probe's own reply, and deleting the probe at once would destroy that reply
    // while it is still emitting.
    probe.release()->deleteLater();
    const std::optional<Vote> vote = voteFor(result.outcome, result.error);
    switch (result.outcome) {
    case PlainProbe::Outcome::answered:
        LogUtils::printLog(kGoogleTag,
            QStringLiteral("%1: 状态码=%2, 能访问Google=是（收到响应）").arg(url).arg(result.status.value_or(0)));
        break;
    case PlainProbe::Outcome::socket:
        LogUtils::printLog(kGoogleTag, url + QStringLiteral(": 连接失败（可能在中国大陆）: ") + result.error);
        break;
    case PlainProbe::Outcome::protocol:
        LogUtils::printLog(kGoogleTag, url + QStringLiteral(": HTTP异常: ") + result.error);
        break;
    case PlainProbe::Outcome::timeout:
    case PlainProbe::Outcome::certificate:
    case PlainProbe::Outcome::other:
        if (vote)
            LogUtils::printLog(
                kGoogleTag, url + QStringLiteral(": 连接超时或网络错误（可能在中国大陆）: ") + result.error);
        else
            LogUtils::printLog(kGoogleTag, url + QStringLiteral(": 检测失败: ") + result.error);
        break;
    }
    co_return vote;
}

std::optional<GoogleAccessService::Vote> GoogleAccessService::voteFor(PlainProbe::Outcome outcome, const QString &error)
{
    switch (outcome) {
    case PlainProbe::Outcome::answered:
        return Vote::reachable;
    case PlainProbe::Outcome::socket:
    case PlainProbe::Outcome::timeout:
        return Vote::blocked;
    case PlainProbe::Outcome::protocol:
        return std::nullopt;
    case PlainProbe::Outcome::certificate:
    case PlainProbe::Outcome::other:
        break;
    }
    // Certificate and other failures are judged by their text: "Network unreachable" contains
    // "network" and counts as blocked, while "SSL handshake failed" matches no word and gives no
    // vote.
    const QString lower = error.toLower();
    for (const char *word : { "timeout", "timed out", "connection", "network" })
        if (lower.contains(QLatin1String(word)))
            return Vote::blocked;
    return std::nullopt;
}
