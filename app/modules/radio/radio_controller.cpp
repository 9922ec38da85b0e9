/*
 * Runs the list side of the radio controller: start-up and shutdown, the station list, favourites
 * and the search and category filters. The built-in stations are shown first, then a directory
 * search adds what the list lacks, with the whitelist as the substitute when the search yields
 * nothing or no service is there. Results go into observables that the screens watch. Favourites
 * are held as a list of ids, and that list, not the flag inside a station, answers whether a
 * station is a favourite.
 */
#include "modules/radio/radio_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/radio/data/reroror_radio_stations.h"
#include "modules/radio/services/plain_probe.h"
#include "modules/radio/services/radio_browser_api_service.h"
#include "modules/radio/services/radio_stream_cache.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QSet>

#include <algorithm>

namespace {
const QString kTag = QStringLiteral("RadioController");
}

RadioController::RadioController(QObject *parent) : BaseController(parent), m_probe(std::make_unique<PlainProbe>())
{
}

// Defined here because the header only forward-declares PlainProbe, and destroying its unique_ptr
// needs the complete type.
RadioController::~RadioController() = default;

RadioController *RadioController::to()
{
    return fw::Container::instance().tryFind<RadioController>();
}

void RadioController::_log(const QString &message) const
{
    LogUtils::printLog(kTag, message);
}

void RadioController::onInit()
{
    BaseController::onInit();
    _initAudioPlayer();
    _loadStations();
    _loadFavorites();
    // The directory load started by _loadStations may already have asked for the service; a second
    // call returns at once if it was found.
    _initApiService();
    fw::fireAndForget(_checkUserLocation(), QStringLiteral("RadioController._checkUserLocation"));
    _initSleepTimer();
}

void RadioController::onClose()
{
    _activeStationId.reset();
    _stopBackgroundService();
    if (_fallbackPlayer)
        _releaseFallbackPlayer();
    if (_audioPlayer) {
        // Disconnect before stopping, so that state changes caused by stop() no longer reach this
        // closing controller.
        _audioPlayer->disconnect(this);
        _audioPlayer->stop();
        // The unique_ptr gives up ownership and the event loop deletes the player later, so it is
        // not destroyed under one of its own calls still on the stack.
        _audioPlayer.release()->deleteLater();
    }
    if (m_sleepWatch)
        disconnect(m_sleepWatch);
    BaseController::onClose();
}

void RadioController::_loadStations()
{
    try {
        // The cache must be read before the next line, which fills in addresses from it.
        m_streamCache = RadioStreamCache::load();
        stations.set(_withKeptStreams(RerororRadioStations::getAllStations()));
        fw::fireAndForget(_loadStationsFromApi(), QStringLiteral("RadioController._loadStationsFromApi"));
    } catch (const std::exception &error) {
        LogUtils::printErrorStack(
            QStringLiteral("加载电台列表失败: ") + QString::fromUtf8(error.what()), QString(), kTag);
        ToastUtils::showError(QStringLiteral("加载电台列表失败"));
    }
}

void RadioController::_loadFavorites()
{
    SpService *sp = SpService::ready();
    if (!sp) {
        _log(QStringLiteral("加载收藏列表失败: 偏好设置未就绪"));
        return;
    }
    try {
        favoriteStationIds.set(sp->getList(favoritesKey));
    } catch (const std::exception &error) {
        _log(QStringLiteral("加载收藏列表失败: ") + QString::fromUtf8(error.what()));
    }
}

bool RadioController::_initApiService()
{
    if (_apiService)
        return true;
    _apiService = RadioBrowserApiService::to();
    if (_apiService)
        return true;
    // The binding registers the service beside this controller; a late registration is taken once.
    QPointer<RadioController> self(this);
    // The caller still gets false now; this later lookup only stores the service and starts no
    // load itself.
    fw::Clock::instance().singleShot(apiRetryMs, this, [self] {
        if (self && !self->_apiService)
            self->_apiService = RadioBrowserApiService::to();
    });
    return false;
}

QList<RadioStation> RadioController::_withKeptStreams(QList<RadioStation> list) const
{
    for (RadioStation &station : list) {
        // Only a directory station without an address is looked up; a fixed address is never
        // replaced.
        if (station.directory.isEmpty() || !station.streamUrl.isEmpty())
            continue;
        if (const std::optional<RadioStreamCache::Entry> kept = m_streamCache.lookup(station.id))
            station.streamUrl = kept->streamUrl;
    }
    return list;
}

QList<RadioStation> RadioController::newByStreamUrl(
    const QList<RadioStation> &existing, const QList<RadioStation> &incoming)
{
    // Keys of the existing list only: incoming stations are not added to the set while filtering.
    // With A known, incoming A, B, B gives B, B.
    QSet<QString> known;
    known.reserve(existing.size());
    for (const RadioStation &station : existing)
        known.insert(station.listingKey());
    QList<RadioStation> fresh;
    for (const RadioStation &station : incoming)
        if (!known.contains(station.listingKey()))
            fresh << station;
    return fresh;
}

void RadioController::_appendNew(const QList<RadioStation> &incoming, const QString &logPattern)
{
    const QList<RadioStation> fresh = newByStreamUrl(stations.value(), incoming);
    // Returning here leaves the observable untouched, so nothing is announced when there is
    // nothing new.
    if (fresh.isEmpty())
        return;
    stations.update([&](QList<RadioStation> &list) { list.append(fresh); });
    _log(logPattern.arg(fresh.size()));
}

QCoro::Task<> RadioController::_loadStationsFromApi()
{
    // One load at a time, and none after a finished one until refreshApiStations clears the flag.
    if (apiStationsLoaded.value() || isLoadingFromApi.value())
        co_return;
    // Without the service `apiStationsLoaded` stays false, so a later call may try again.
    if (!_apiService && !_initApiService()) {
        _loadWhitelistStations();
        co_return;
    }
    isLoadingFromApi.set(true);
    _log(QStringLiteral("开始从API加载俄语电台..."));
    QPointer<RadioController> self(this);
    QPointer<RadioBrowserApiService> api = _apiService;
    auto searching = api->searchRerororStations();
    const QList<RadioStation> result = co_await std::move(searching);
    // The controller can be destroyed during the search; no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (!result.isEmpty()) {
        _appendNew(result, QStringLiteral("从API成功加载 %1 个可播放电台"));
    } else {
        _log(QStringLiteral("API未返回任何可播放电台，使用白名单作为备选"));
        _loadWhitelistStations();
    }
    // Set after the whitelist substitute as well. Setting it before the loading flag falls means
    // the guard above never sees both flags false at the end of a load.
    apiStationsLoaded.set(true);
    isLoadingFromApi.set(false);
}

void RadioController::_loadWhitelistStations()
{
    if (!_apiService && !_initApiService()) {
        _log(QStringLiteral("API服务未初始化，无法加载白名单"));
        return;
    }
    // Kept addresses are filled in before merging, because the address, once known, is what the
    // merge compares.
    _appendNew(
        _withKeptStreams(_apiService->getPlayableStationWhitelist()), QStringLiteral("从白名单加载 %1 个可播放电台"));
}

QCoro::Task<> RadioController::refreshApiStations()
{
    // Without this the guard in _loadStationsFromApi would return at once. A load already under
    // way still makes it return.
    apiStationsLoaded.set(false);
    auto loading = _loadStationsFromApi();
    co_await std::move(loading);
}

bool RadioController::isFavorite(const RadioStation &station) const
{
    return favoriteStationIds.value().contains(station.id);
}

void RadioController::toggleFavorite(const RadioStation &station)
{
    // Read before the id list changes; the list entry, the toast and the branch below all depend
    // on the old state.
    const bool wasFavorite = isFavorite(station);
    if (wasFavorite)
        favoriteStationIds.update([&](QList<QString> &ids) { ids.removeAll(station.id); });
    else
        favoriteStationIds.append(station.id);
    stations.update([&](QList<RadioStation> &list) {
        for (RadioStation &entry : list) {
            if (entry.id == station.id) {
                entry = entry.copyWith(!wasFavorite);
                break;
            }
        }
    });
    ToastUtils::showSuccess(wasFavorite ? QStringLiteral("已取消收藏") : QStringLiteral("已收藏"));
    SpService *sp = SpService::ready();
    if (!sp) {
        _log(QStringLiteral("保存收藏列表失败: 偏好设置未就绪"));
        return;
    }
    // The list shown keeps the change even when the store refuses it; the failure is logged.
    fw::fireAndForget(
        [](QPointer<SpService> store, QStringList ids) -> QCoro::Task<> {
            // Store and ids are parameters, which live in the coroutine frame; captures would be
            // gone with the temporary lambda while the write is awaited.
            if (!store)
                co_return;
            auto saving = store->setList(RadioController::favoritesKey, ids);
            const bool saved = co_await std::move(saving);
            if (!saved)
                LogUtils::printLog(QStringLiteral("RadioController"), QStringLiteral("保存收藏列表失败: 存储拒绝写入"));
        }(sp, favoriteStationIds.value()),
        QStringLiteral("RadioController.toggleFavorite"));
}

QList<RadioStation> RadioController::getFavoriteStations() const
{
    QList<RadioStation> out;
    for (const RadioStation &station : stations.value())
        if (favoriteStationIds.value().contains(station.id))
            out << station;
    return out;
}

QList<RadioStation> RadioController::getFilteredStations() const
{
    // QList shares its data until written to, so without a filter this copy is cheap. Both filters
    // keep the order, and a station must pass each one that is set.
    QList<RadioStation> out = stations.value();
    const QString query = searchQuery.value();
    if (!query.isEmpty()) {
        // Case-blind without a lower-cased copy of every name: the list may be long.
        out.erase(std::remove_if(out.begin(), out.end(),
                      [&](const RadioStation &s) {
                          return !s.name.contains(query, Qt::CaseInsensitive)
                              && !s.description.contains(query, Qt::CaseInsensitive);
                      }),
            out.end());
    }
    // No category chosen means stations of every category stay.
    if (const std::optional<RadioCategory> category = selectedCategory.value()) {
        out.erase(
            std::remove_if(out.begin(), out.end(), [&](const RadioStation &s) { return s.category != *category; }),
            out.end());
    }
    return out;
}

void RadioController::setSearchQuery(const QString &text)
{
    searchQuery.set(text);
}

void RadioController::setCategory(std::optional<RadioCategory> category)
{
    selectedCategory.set(category);
}
