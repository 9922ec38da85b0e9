/*
 * Builds the list of directory mirrors once and hands the same list to later callers. A configured
 * override is returned at once, before the kept list is looked at and without being stored.
 * Otherwise an SRV query, or the replacement set for it, runs under a time limit, and its names
 * are checked, sorted and topped up with built-in mirrors. Error, timeout and empty answer all
 * arrive as an empty name list, so they end in the built-in mirrors, and that result is kept too
 * until `forget()`.
 */
#include "modules/radio/services/radio_mirror_discovery.h"

#include "framework/completion.h"
#include "modules/radio/services/radio_settings.h"
#include "modules/radio/services/radio_timed_call.h"
#include "utils/log_utils.h"

#include <QDnsLookup>
#include <QRegularExpression>

#include <optional>

namespace {

const QString kDiscoveryTag = QStringLiteral("RadioMirrorDiscovery");

struct DiscoveryState {
    RadioMirrorDiscovery::Lookup lookup;
    QHostAddress nameserver;
    std::optional<QStringList> kept;
};

DiscoveryState &state()
{
    static DiscoveryState s;
    return s;
}

QCoro::Task<QStringList> dnsLookup()
{
    auto *lookup = new QDnsLookup(QDnsLookup::SRV, RadioMirrorDiscovery::srvName);
    if (!state().nameserver.isNull())
        lookup->setNameserver(state().nameserver);
    fw::Completion<QStringList> done;
    QObject::connect(lookup, &QDnsLookup::finished, lookup, [lookup, done]() mutable {
        QStringList names;
        if (lookup->error() == QDnsLookup::NoError) {
            for (const QDnsServiceRecord &record : lookup->serviceRecords())
                names << record.target();
        } else {
            LogUtils::printLog(kDiscoveryTag, QStringLiteral("电台目录服务器查询失败: ") + lookup->errorString());
        }
        done.complete(names);
        // This runs inside the lookup's own signal, so deletion has to wait for the event loop.
        lookup->deleteLater();
    });
    lookup->lookup();
    auto waiting = done.awaiter();
    co_return co_await waiting;
}

} // namespace

QStringList RadioMirrorDiscovery::fromHostNames(const QStringList &names)
{
    // A DNS answer is outside input: only plain host names become addresses.
    static const QRegularExpression hostName(
        QStringLiteral("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)+$"));
    QStringList found;
    for (QString name : names) {
        name = name.trimmed().toLower();
        // A fully qualified DNS name may end in the root dot, which the pattern would reject.
        if (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        if (name.size() <= 253 && hostName.match(name).hasMatch())
            found << QStringLiteral("https://") + name;
    }
    // Sorting before the cut makes the result independent of the order of the DNS answer.
    found.sort();
    found.removeDuplicates();
    // Eight valid names keep the first six; two leave four slots for built-in mirrors not already
    // listed.
    QStringList out = found.mid(0, slotCount);
    for (const QString &known : RadioSettings::builtInMirrors()) {
        if (out.size() >= slotCount)
            break;
        if (!out.contains(known))
            out << known;
    }
    return out;
}

QCoro::Task<QStringList> RadioMirrorDiscovery::mirrors()
{
    const QStringList set = RadioSettings::mirrorOverride();
    if (!set.isEmpty())
        co_return set;
    if (state().kept) {
        const QStringList kept = *state().kept;
        co_return kept;
    }
    auto lookup = state().lookup ? state().lookup() : dnsLookup();
    const TimedOutcome<QStringList> outcome = co_await awaitWithin<QStringList>(std::move(lookup), lookupLimitMs);
    QStringList names;
    if (outcome.timedOut())
        LogUtils::printLog(kDiscoveryTag, QStringLiteral("电台目录服务器查询超时，使用内置服务器列表"));
    else if (outcome.value)
        names = *outcome.value;
    // A lookup that finished first while this one waited has already fixed the list.
    if (!state().kept)
        state().kept = fromHostNames(names);
    const QStringList kept = *state().kept;
    co_return kept;
}

void RadioMirrorDiscovery::setLookup(Lookup lookup)
{
    state().lookup = std::move(lookup);
}

void RadioMirrorDiscovery::setNameserver(const QHostAddress &address)
{
    // Read only when `dnsLookup()` starts, so it changes nothing while a list is kept.
    state().nameserver = address;
}

void RadioMirrorDiscovery::forget()
{
    // The replaced lookup and the name server stay set.
    state().kept.reset();
}
