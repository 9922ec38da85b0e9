#include "modules/radio/services/radio_stream_cache.h"

#include "base/json.h"
#include "framework/clock.h"
#include "framework/platform/stream_player.h"
#include "utils/sp_service.h"

#include <QUrl>

namespace {

Json readAll()
{
    SpService *sp = SpService::ready();
    if (!sp)
        return Json::object();
    const Json parsed = Json::parse(sp->getString(RadioStreamCache::key).toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

} // namespace

bool RadioStreamCache::Entry::isFresh() const
{
    const qint64 age = fw::Clock::instance().nowMs() - foundAtMs;
    return age >= 0 && age < lifetimeMs;
}

std::optional<RadioStreamCache::Entry> RadioStreamCache::lookup(const QString &stationId)
{
    const Json all = readAll();
    const auto it = all.find(stationId.toStdString());
    if (it == all.end() || !it->is_object())
        return std::nullopt;
    const auto url = it->find("url");
    const auto at = it->find("time");
    if (url == it->end() || !url->is_string() || at == it->end() || !at->is_number_integer())
        return std::nullopt;
    Entry entry{ QString::fromStdString(url->get<std::string>()), at->get<qint64>() };
    // The store is a file on disk: what did not come from the directory's checks never plays.
    if (!fw::StreamPlayer::acceptsAddress(QUrl(entry.streamUrl)))
        return std::nullopt;
    return entry;
}

QCoro::Task<bool> RadioStreamCache::store(QString stationId, QString streamUrl)
{
    SpService *sp = SpService::ready();
    if (!sp)
        co_return false;
    Json all = readAll();
    all[stationId.toStdString()]
        = Json{ { "url", streamUrl.toStdString() }, { "time", fw::Clock::instance().nowMs() } };
    auto writing = sp->setString(key, QString::fromStdString(all.dump()));
    co_return co_await std::move(writing);
}
