/*
 * Maps station ids to stream addresses with the time each was found, and moves that map between
 * memory and one JSON text in the preferences. load() brings the text in through decode(),
 * remember() changes only the copy in memory, and write() saves what encode() makes of it; store()
 * does the full round for one address. Addresses pass RadioStreamGuard both when read from the
 * store and when remembered.
 */
#include "modules/radio/services/radio_stream_cache.h"

#include "base/json.h"
#include "base/outside_json.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "modules/radio/services/radio_stream_guard.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <algorithm>

namespace {

const QString kCacheTag = QStringLiteral("RadioStreamCache");

/// Drops the oldest entries past the cap.
void trimToCap(QHash<QString, RadioStreamCache::Entry> &entries)
{
    if (entries.size() <= RadioStreamCache::maxEntries)
        return;
    // Pairs sort by time and then by id, so equal times still give a fixed order. With 258 entries
    // the first two go. Removing by a copied key keeps the map from being changed while it is
    // walked.
    QList<std::pair<qint64, QString>> byAge;
    byAge.reserve(entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        byAge.append({ it->foundAtMs, it.key() });
    std::sort(byAge.begin(), byAge.end());
    for (qsizetype i = 0; i < byAge.size() - RadioStreamCache::maxEntries; ++i)
        entries.remove(byAge.at(i).second);
}

} // namespace

bool RadioStreamCache::Entry::isFresh() const
{
    const qint64 age = fw::Clock::instance().nowMs() - foundAtMs;
    // A negative age means the clock was set back or the stored time lies ahead; such an entry is
    // not fresh, or it could stay so for far longer than a day. At exactly 24 hours an entry is no
    // longer fresh.
    return age >= 0 && age < lifetimeMs;
}

RadioStreamCache::Decoded RadioStreamCache::decode(const QByteArray &stored)
{
    Decoded decoded;
    // An empty text is an empty store, not damage, so load() neither logs nor removes anything for
    // it.
    if (stored.isEmpty())
        return decoded;
    if (stored.size() > maxStoredBytes) {
        decoded.damage = QStringLiteral("%1 bytes").arg(stored.size());
        return decoded;
    }
    std::string why;
    const Json parsed = parseOutsideJson(std::string_view(stored.constData(), std::size_t(stored.size())), why);
    if (parsed.is_discarded()) {
        decoded.damage = QString::fromStdString(why);
        return decoded;
    }
    if (!parsed.is_object()) {
        decoded.damage = QStringLiteral("not a JSON object");
        return decoded;
    }
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        const Json &value = it.value();
        // A bad entry is skipped on its own; only a fault of the whole text counts as damage.
        if (!value.is_object())
            continue;
        const auto url = value.find("url");
        const auto at = value.find("time");
        // The types are checked before the values are read: a time of 1.5 or "5" drops the entry.
        if (url == value.end() || !url->is_string() || at == value.end() || !at->is_number_integer())
            continue;
        Entry entry{ QString::fromStdString(url->get<std::string>()), at->get<qint64>() };
        // The store is a file on disk: what the directory's checks would refuse never plays.
        if (!RadioStreamGuard::refusal(entry.streamUrl).isEmpty())
            continue;
        decoded.entries.insert(QString::fromStdString(it.key()), std::move(entry));
    }
    // Trimmed after the checks, so refused entries take no place from usable ones.
    trimToCap(decoded.entries);
    return decoded;
}

QString RadioStreamCache::encode(const QHash<QString, Entry> &entries)
{
    Json all = Json::object();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        all[it.key().toStdString()] = Json{ { "url", it->streamUrl.toStdString() }, { "time", it->foundAtMs } };
    return QString::fromStdString(all.dump());
}

RadioStreamCache RadioStreamCache::load()
{
    RadioStreamCache cache;
    SpService *sp = SpService::ready();
    // Without ready preferences the cache starts empty, and nothing is reported.
    if (!sp)
        return cache;
    const QString stored = sp->getString(key);
    // Every character is at least a byte: a text this long is refused before it is converted.
    Decoded decoded = stored.size() > maxStoredBytes ? Decoded{ {}, QStringLiteral("%1 characters").arg(stored.size()) }
                                                     : decode(stored.toUtf8());
    if (decoded.damage) {
        LogUtils::printLog(kCacheTag, QStringLiteral("电台地址缓存已损坏，已清除: ") + *decoded.damage);
        // The removal is not awaited: the caller gets its empty cache at once.
        fw::fireAndForget(sp->remove(key), QStringLiteral("RadioStreamCache.drop"));
        return cache;
    }
    cache.m_entries = std::move(decoded.entries);
    return cache;
}

std::optional<RadioStreamCache::Entry> RadioStreamCache::lookup(const QString &stationId) const
{
    const auto it = m_entries.constFind(stationId);
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

void RadioStreamCache::remember(const QString &stationId, const QString &streamUrl)
{
    // A refused address changes nothing, so an earlier entry of the station stays.
    if (!RadioStreamGuard::refusal(streamUrl).isEmpty())
        return;
    m_entries.insert(stationId, Entry{ streamUrl, fw::Clock::instance().nowMs() });
    trimToCap(m_entries);
}

QCoro::Task<bool> RadioStreamCache::write(QString text)
{
    SpService *sp = SpService::ready();
    if (!sp)
        co_return false;
    auto writing = sp->setString(key, text);
    co_return co_await std::move(writing);
}

QCoro::Task<bool> RadioStreamCache::store(QString stationId, QString streamUrl)
{
    // The whole map is read and written back to change one entry. The result tells how the write
    // went, not whether the address was kept: a refused one writes the map back without it.
    RadioStreamCache cache = load();
    cache.remember(stationId, streamUrl);
    auto writing = write(encode(cache.entries()));
    co_return co_await std::move(writing);
}
