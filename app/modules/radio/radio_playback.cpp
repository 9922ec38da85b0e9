// Playback of RadioController: the decision tree over the two players, the probes, the
// fall-backs and the reconnects. Every wait runs on fw::Clock and is followed by a check that the
// controller still exists and that the attempt is still the current one.
#include "modules/radio/radio_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "modules/radio/services/plain_probe.h"
#include "modules/radio/services/radio_background_service.h"
#include "modules/radio/services/radio_browser_api_service.h"
#include "modules/radio/services/radio_playlist_check.h"
#include "modules/radio/services/radio_stream_cache.h"
#include "modules/radio/services/radio_timed_call.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <chrono>

using fw::StreamPlayer;

namespace {

// Matches by substring, so a type with parameters such as "audio/mpeg; charset=utf-8" passes,
// while "text/html", typical of an error page, does not. play() asks this only about the plain
// HTTP twin of an address whose certificate failed.
bool acceptedTwinType(const QString &contentType)
{
    return contentType.contains(QLatin1String("audio/")) || contentType.contains(QLatin1String("application/ogg"))
        || contentType.contains(QLatin1String("application/vnd.apple.mpegurl"));
}

// An empty kind counts as `other`. That kind and noAudioDevice leave the switch and share the
// general text at the end. The switch has no default label, so a compiler can warn when a new
// ErrorKind is not handled here.
QString fallbackToastFor(std::optional<StreamPlayer::ErrorKind> kind)
{
    switch (kind.value_or(StreamPlayer::ErrorKind::other)) {
    case StreamPlayer::ErrorKind::missingBackend:
        return QStringLiteral("播放器未初始化，请完全重启应用（停止应用后重新打开）");
    case StreamPlayer::ErrorKind::certificate:
        return QStringLiteral("该电台证书配置错误，无法播放（证书主机名不匹配）");
    case StreamPlayer::ErrorKind::format:
        return QStringLiteral("该电台流格式无法识别，可能不支持此格式或服务器配置错误");
    case StreamPlayer::ErrorKind::connection:
        return QStringLiteral("无法连接到该电台，请检查网络或尝试其他电台");
    case StreamPlayer::ErrorKind::noAudioDevice:
    case StreamPlayer::ErrorKind::other:
        break;
    }
    return QStringLiteral("播放失败，请尝试其他电台");
}

// An exception_ptr can be inspected only by rethrowing it. `kind` is written only for a
// StreamPlayerError; for any other exception it keeps the caller's empty value, which
// fallbackToastFor() turns into the general text.
QString describe(std::exception_ptr error, std::optional<StreamPlayer::ErrorKind> *kind)
{
    try {
        std::rethrow_exception(error);
    } catch (const fw::StreamPlayerError &e) {
        *kind = e.kind;
        return QString::fromUtf8(e.what());
    } catch (...) {
        return fw::describeException(std::current_exception());
    }
}

} // namespace

// An empty active id matches no attempt. That is how selectStation() and stop() cancel a play()
// that is waiting: they reset the id, and the coroutine gives up at its next check. The id is the
// station's, so a repeated play() of the same station carries the same one.
bool RadioController::_attemptIsCurrent(const QString &attemptId) const
{
    return _activeStationId && *_activeStationId == attemptId;
}

// If create() throws, _audioPlayer stays empty and play() later goes to the fallback player. If
// only setVolume() throws, the player is already stored and still gets its listeners, which is why
// they are connected outside the try block.
void RadioController::_initAudioPlayer()
{
    try {
        _audioPlayer = StreamPlayer::create(StreamPlayer::Role::primary, nullptr);
        _audioPlayer->setVolume(1.0);
        _log(QStringLiteral("已设置播放器释放模式为 stop（支持后台播放）"));
        _log(QStringLiteral("音频上下文设置完成（支持后台播放）"));
    } catch (const std::exception &error) {
        _log(QStringLiteral("设置音量失败: ") + QString::fromUtf8(error.what()));
    }
    if (_audioPlayer)
        _setupAudioPlayerListeners();
}

// `this` is the context of each connection, so Qt drops them when the controller is destroyed.
// These connections last as long as the primary player, unlike those of a fallback player, which
// are made anew for each attempt.
void RadioController::_setupAudioPlayerListeners()
{
    connect(_audioPlayer.get(), &StreamPlayer::stateChanged, this, &RadioController::_onPrimaryState);
    connect(_audioPlayer.get(), &StreamPlayer::completed, this, &RadioController::_onPrimaryCompleted);
    connect(_audioPlayer.get(), &StreamPlayer::log, this, &RadioController::_onPrimaryLog);
    // Used for the log alone. The division drops the fraction: 2500 ms is logged as 2 seconds.
    connect(_audioPlayer.get(), &StreamPlayer::positionChanged, this, [this](qint64 ms) {
        if (isPlaying())
            _log(QStringLiteral("音频播放位置: %1秒").arg(ms / 1000));
    });
}

// Translates the primary player's states into playbackState. What a report means depends on the
// state the controller is in: the same stop is noise while loading, but ends the session while
// playing or paused.
void RadioController::_onPrimaryState(StreamPlayer::State state)
{
    const RadioPlaybackState now = playbackState.value();
    switch (state) {
    // A late start report does not replace an error already on show. From loading, this is the
    // moment a new stream becomes audible, so the background service starts here; from paused it
    // is only told about the change.
    case StreamPlayer::State::playing:
        if (now == RadioPlaybackState::error)
            return;
        if (now == RadioPlaybackState::loading) {
            _log(QStringLiteral("播放成功，状态变为playing"));
            _audioPlayer->setVolume(1.0);
            _log(QStringLiteral("播放状态变为playing时音量确认: 1.0"));
            _startBackgroundService();
        }
        // Reaching playing clears the count, so maxReconnects limits the reconnects in a row that
        // bring no sound, not the total over a long listening session.
        _reconnectAttempts = 0;
        playbackState.set(RadioPlaybackState::playing);
        _updateBackgroundServiceState(true);
        return;
    case StreamPlayer::State::paused:
        // play() is still polling the player at this point; leaving loading now would show a pause
        // the user never asked for.
        if (now == RadioPlaybackState::loading) {
            _log(QStringLiteral("加载中收到暂停状态，忽略"));
            return;
        }
        playbackState.set(RadioPlaybackState::paused);
        _updateBackgroundServiceState(false);
        return;
    case StreamPlayer::State::stopped:
    case StreamPlayer::State::completed:
        // play() stops the primary player before it turns to the fallback, and that stop must not
        // show as idle while the attempt goes on.
        if (now == RadioPlaybackState::loading) {
            _log(QStringLiteral("加载中收到停止状态，忽略"));
            return;
        }
        // Only an audible or paused session turns idle here. An error is left alone, so its reason
        // stays visible after the player stops.
        if (now == RadioPlaybackState::playing || now == RadioPlaybackState::paused) {
            playbackState.set(RadioPlaybackState::idle);
            _stopBackgroundService();
        }
        return;
    // A disposed player says nothing about the session, so playbackState is left as it is.
    case StreamPlayer::State::disposed:
        return;
    }
}

void RadioController::_onPrimaryCompleted()
{
    _log(QStringLiteral("播放完成事件触发（可能是流中断）"));
    // A live stream has no natural end, so completion while playing counts as a lost connection.
    // During stop() the _isStopping flag rules this out, otherwise the user's own stop would start
    // a reconnect.
    if (playbackState.value() == RadioPlaybackState::playing && currentStation.value() && !_isStopping) {
        _log(QStringLiteral("检测到流媒体意外中断，尝试自动重连..."));
        fw::fireAndForget(_attemptAutoReconnect(), QStringLiteral("RadioController._attemptAutoReconnect"));
        return;
    }
    _log(QStringLiteral("播放完成（正常停止或用户操作）"));
    // The end of a stream that already failed is no normal stop: the reason stays shown.
    if (!_isStopping && playbackState.value() != RadioPlaybackState::error) {
        playbackState.set(RadioPlaybackState::idle);
        _stopBackgroundService();
    }
}

// Catches failures that the player reports only as log text. The word "error" alone is not enough:
// "Unknown error" qualifies, "network error" does not, and "MEDIA_ERROR" does by itself.
void RadioController::_onPrimaryLog(const QString &message)
{
    _log(message);
    const QString lower = message.toLower();
    const bool looksLikeError = lower.contains(QLatin1String("media_error"))
        || lower.contains(QLatin1String("failed to set source")) || lower.contains(QLatin1String("streamplayererror"))
        || (lower.contains(QLatin1String("error"))
            && (lower.contains(QLatin1String("unknown")) || lower.contains(QLatin1String("system"))));
    if (!looksLikeError)
        return;
    // The text is only a hint, so the verdict waits logErrorCheckMs and then reads the player's
    // real state. With the fallback in use, a stopped primary player is expected and proves
    // nothing. `this` as the context ties the timer to the controller's life.
    fw::Clock::instance().singleShot(logErrorCheckMs, this, [this] {
        if (!_audioPlayer || _isUsingFallbackPlayer)
            return;
        const StreamPlayer::State state = _audioPlayer->state();
        const RadioPlaybackState now = playbackState.value();
        // Both sides must disagree before this is a failure: the player has ended while the
        // controller still shows loading or playing. A paused, idle or failed session is not
        // touched.
        if ((state == StreamPlayer::State::stopped || state == StreamPlayer::State::completed)
            && (now == RadioPlaybackState::loading || now == RadioPlaybackState::playing)) {
            _log(QStringLiteral("检测到播放错误，更新状态为error"));
            _fail(QStringLiteral("播放出错，请尝试其他电台"));
            _stopBackgroundService();
        }
    });
}

// Exceptions end here, in the log, so callers can go on to the fallback player or the next station
// even when stopping fails.
void RadioController::_stopPrimary()
{
    if (!_audioPlayer)
        return;
    try {
        _audioPlayer->stop();
    } catch (const std::exception &error) {
        _log(QStringLiteral("停止播放器失败: ") + QString::fromUtf8(error.what()));
    }
}

void RadioController::_releaseFallbackPlayer()
{
    if (!_fallbackPlayer)
        return;
    // The order matters. release() empties the member first, so a waiting
    // _playWithFallbackPlayer() sees that its player is no longer the current one. Disconnecting
    // before stop() keeps the stop from setting playbackState to idle.
    StreamPlayer *player = _fallbackPlayer.release();
    player->disconnect(this);
    try {
        player->stop();
    } catch (const std::exception &error) {
        _log(QStringLiteral("释放备用播放器失败: ") + QString::fromUtf8(error.what()));
    }
    // Deletion waits for the event loop, because this can run while one of the player's own
    // signals is still being delivered.
    player->deleteLater();
    _isUsingFallbackPlayer = false;
}

// Tapping the current station toggles it: playing pauses, paused resumes, and loading, idle or
// error start play() again. Another station goes through a full switch. The station is taken by
// value, since the coroutine runs on after the caller's object may be gone.
QCoro::Task<> RadioController::selectStation(RadioStation station)
{
    const std::optional<RadioStation> current = currentStation.value();
    _log(QStringLiteral("用户选择电台: ") + station.name + QStringLiteral(", 当前电台: ")
        + (current ? current->name : QStringLiteral("无")));
    if (current && current->id == station.id) {
        _log(QStringLiteral("选择当前电台: 播放中=%1, 暂停=%2").arg(isPlaying()).arg(isPaused()));
        if (isPlaying())
            pause();
        else if (isPaused())
            resume();
        else
            fw::fireAndForget(play(), QStringLiteral("RadioController.play"));
        co_return;
    }
    QPointer<RadioController> self(this);
    _log(QStringLiteral("切换电台: ") + station.name);
    // Reset before the first wait, so an attempt for the previous station that is still suspended
    // finds itself outdated and cannot start sound or show an error.
    _activeStationId.reset();
    if (_isUsingFallbackPlayer)
        _releaseFallbackPlayer();
    _stopPrimary();
    // The background service's stop is awaited before the new station is published, so the old
    // session's shutdown does not run into the new one.
    co_await _awaitBackgroundStop();
    if (!self)
        co_return;

    currentStation.set(station);
    _activeStationId = station.id;
    playbackState.set(RadioPlaybackState::loading);

    // The state is already loading during this pause, so late stop or pause reports from the
    // primary player are ignored by _onPrimaryState().
    co_await fw::Clock::instance().sleep(switchPauseMs);
    if (!self)
        co_return;
    if (RadioBackgroundService *background = RadioBackgroundService::to())
        background->updateMediaItem(station);
    if (_apiService) {
        // Only ids from which clickUuidOf() gets a uuid are counted. The request is not awaited,
        // so a slow directory does not hold up playback.
        if (const std::optional<QString> uuid = RadioBrowserApiService::clickUuidOf(station.id))
            fw::fireAndForget(_apiService->recordStationClick(*uuid), QStringLiteral("RadioController.recordClick"));
    }
    _log(QStringLiteral("准备调用play()，当前电台ID: ") + station.id);
    fw::fireAndForget(play(), QStringLiteral("RadioController.play"));
}

// Makes one attempt at the current station: find the address, check it, probe it if it is HTTPS,
// then start the primary or the fallback player and poll until it plays. Errors end in _fail(),
// here or in a helper, so the coroutine returns normally and callers read the outcome from
// playbackState.
QCoro::Task<> RadioController::play()
{
    if (!currentStation.value()) {
        ToastUtils::showError(QStringLiteral("请先选择电台"));
        co_return;
    }
    const RadioStation station = *currentStation.value();
    // An active id of another station means that this call came too late. An empty id passes, as
    // it is after stop(), and is claimed by the lines below.
    if (_activeStationId && *_activeStationId != station.id) {
        _log(QStringLiteral("已切换电台，取消播放"));
        co_return;
    }
    const QString attemptId = station.id;
    _activeStationId = attemptId;
    playbackState.set(RadioPlaybackState::loading);
    _log(QStringLiteral("开始播放: ") + station.name);
    QPointer<RadioController> self(this);

    QString address = station.streamUrl;
    // Stations with a directory entry get their address looked up, and the stored streamUrl is not
    // used directly.
    if (!station.directory.isEmpty()) {
        auto finding = _resolveStreamOf(station);
        const std::optional<QString> found = co_await std::move(finding);
        // An empty result needs no message here: _resolveStreamOf() has already shown one, or the
        // attempt is outdated. An address can also come back for an outdated attempt, hence the
        // separate check.
        if (!self || !found || !_attemptIsCurrent(attemptId))
            co_return;
        address = *found;
    }
    // Checked before the probe and before either player sees the address, and also for an address
    // that came from the directory.
    if (!StreamPlayer::acceptsAddress(QUrl(address))) {
        _log(QStringLiteral("电台地址不是HTTP(S)，不播放: ") + address);
        _fail(QStringLiteral("该电台暂时无法播放"));
        co_return;
    }
    // The playlist check answers with a reason for refusal; an empty string means it may be
    // played. Refusal ends the attempt without trying either player.
    if (RadioPlaylistCheck::looksLikePlaylist(QUrl(address))) {
        auto checking = RadioPlaylistCheck::check(QUrl(address));
        const QString refused = co_await std::move(checking);
        if (!self || !_attemptIsCurrent(attemptId))
            co_return;
        if (!refused.isEmpty()) {
            _log(QStringLiteral("电台播放列表不可播放: ") + refused);
            _fail(QStringLiteral("该电台暂时无法播放"));
            co_return;
        }
    }
    const QString stationAddress = address;
    // Only the end of the whole address counts: "live.aacp" matches, "live.aacp?id=1" does not.
    const bool aacPlus = address.endsWith(QLatin1String(".aacp"));
    const bool plainHttp = address.startsWith(QLatin1String("http://"));
    const bool https = address.startsWith(QLatin1String("https://"));
    bool twinInUse = false;
    bool attemptFailed = false;
    QString failure;

    // The other addresses go to the fallback player whatever a probe would say, so only plain
    // HTTPS is probed.
    if (https && !aacPlus) {
        auto probing
            = m_probe->send(QUrl(address), QByteArrayLiteral("HEAD"), probeUserAgent, probeOpenMs, probeAnswerMs);
        const PlainProbe::Result probe = co_await std::move(probing);
        if (!self || !_attemptIsCurrent(attemptId))
            co_return;
        // A certificate failure is the one probe result that changes the route. The same address
        // is then tried over HTTP.
        if (probe.outcome == PlainProbe::Outcome::certificate) {
            _log(QStringLiteral("检测到HTTPS证书验证失败，尝试HTTP版本: ") + probe.error);
            QString twin = address;
            // The 8 characters replaced are the HTTPS scheme with its colon and slashes. Host,
            // port and path stay as they were, so an explicit port is kept too.
            twin.replace(0, 8, QStringLiteral("http://"));
            auto twinProbing
                = m_probe->send(QUrl(twin), QByteArrayLiteral("HEAD"), probeUserAgent, probeOpenMs, probeAnswerMs);
            const PlainProbe::Result twinProbe = co_await std::move(twinProbing);
            if (!self || !_attemptIsCurrent(attemptId))
                co_return;
            // Three outcomes: no answer fails the attempt, status 200 with an audio type adopts
            // the twin, and anything else fails it. A 404 or a 200 with "text/html" lands in the
            // last branch. A missing status never equals 200 and is logged as 0.
            if (twinProbe.outcome != PlainProbe::Outcome::answered) {
                _log(QStringLiteral("HTTP版本连接失败: ") + twinProbe.error + QStringLiteral("，无法播放"));
                attemptFailed = true;
            } else if (twinProbe.status == 200 && acceptedTwinType(twinProbe.contentType)) {
                _log(QStringLiteral("HTTP版本可用（Content-Type: ") + twinProbe.contentType
                    + QStringLiteral("），将使用HTTP版本播放: ") + twin);
                address = twin;
                twinInUse = true;
            } else {
                _log(QStringLiteral("HTTP版本返回非音频内容（Content-Type: %1, Status: %2），无法播放")
                         .arg(twinProbe.contentType)
                         .arg(twinProbe.status.value_or(0)));
                attemptFailed = true;
            }
            if (attemptFailed)
                failure = QStringLiteral("该电台无法播放");
        } else if (probe.outcome != PlainProbe::Outcome::answered) {
            // A server may refuse or ignore HEAD and still stream, so this failure is only logged
            // and the primary player gets to try the address.
            _log(QStringLiteral("HEAD探测失败（") + PlainProbe::outcomeName(probe.outcome)
                + QStringLiteral("），继续使用HTTPS地址"));
        }
    }

    // These three cases skip the primary player altogether. The order in the reason below affects
    // only the log: an AAC+ address over HTTP is reported as AAC+.
    if (!attemptFailed && (aacPlus || plainHttp || twinInUse)) {
        const QString reason = aacPlus ? QStringLiteral("AAC+格式")
            : plainHttp                ? QStringLiteral("HTTP协议")
                                       : QStringLiteral("HTTPS证书验证失败，已切换到HTTP");
        _log(reason + QStringLiteral("，使用备用播放器"));
        auto fallingBack = _playWithFallbackPlayer(station, address);
        co_await std::move(fallingBack);
        co_return;
    }

    if (!attemptFailed) {
        _log(QStringLiteral("尝试播放: ") + address);
        // The primary player is empty when its creation failed. Marking the attempt as failed
        // leads to the last block, which hands over to the fallback.
        if (!_audioPlayer) {
            attemptFailed = true;
            failure = QStringLiteral("主播放器不可用");
        }
    }
    if (!attemptFailed) {
        _audioPlayer->setVolume(1.0);
        _log(QStringLiteral("播放前已设置释放模式为 stop（支持后台播放）"));
        _log(QStringLiteral("音量设置完成: 1.0"));
        // The lambda captures nothing and takes its values as parameters, because those are kept
        // in the coroutine frame, while captures would die with the temporary lambda. The QPointer
        // lets the body notice a player deleted before it starts.
        auto starting = awaitWithin<bool>(
            [](QPointer<StreamPlayer> player, QUrl url) -> QCoro::Task<bool> {
                if (!player)
                    throw fw::StreamPlayerError(StreamPlayer::ErrorKind::other, QStringLiteral("player released"));
                auto start = player->start(url);
                co_await std::move(start);
                co_return true;
            }(_audioPlayer.get(), QUrl(address)),
            primaryStartLimitMs);
        const TimedOutcome<bool> started = co_await std::move(starting);
        if (!self)
            co_return;
        // Running out of time is no failure: the stream may still be buffering, and the polling
        // below decides. Only a thrown error goes straight to the fallback.
        if (started.timedOut()) {
            _log(QStringLiteral("play()调用超时，继续等待状态变化"));
        } else if (started.error) {
            std::optional<StreamPlayer::ErrorKind> kind;
            _log(QStringLiteral("主播放器启动失败: ") + describe(started.error, &kind));
            // Without this check, an error from the old station would start its fallback player
            // beside the newly chosen station.
            if (!_attemptIsCurrent(attemptId))
                co_return;
            _stopPrimary();
            auto fallingBack = _playWithFallbackPlayer(station, address);
            co_await std::move(fallingBack);
            co_return;
        }
    }

    if (!attemptFailed) {
        // Polls the player itself, not playbackState. The longest wait is primaryFirstCheckMs plus
        // checkCount - 1 steps of checkStepMs, since no pause follows the last check.
        co_await fw::Clock::instance().sleep(primaryFirstCheckMs);
        for (int check = 0; check < checkCount; ++check) {
            if (!self)
                co_return;
            if (!_attemptIsCurrent(attemptId)) {
                _log(QStringLiteral("已切换电台，退出播放检查"));
                co_return;
            }
            if (_audioPlayer && _audioPlayer->state() == StreamPlayer::State::playing) {
                _log(QStringLiteral("播放成功"));
                ToastUtils::showSuccess(QStringLiteral("正在播放: ") + station.displayName());
                co_return;
            }
            if (check + 1 < checkCount)
                co_await fw::Clock::instance().sleep(checkStepMs);
        }
        _log(QStringLiteral("主播放器未能开始播放，切换到备用播放器"));
        // The primary player is silenced before the fallback starts; it might otherwise connect
        // late and sound together with it.
        _stopPrimary();
        auto fallingBack = _playWithFallbackPlayer(station, address);
        co_await std::move(fallingBack);
        co_return;
    }

    // A failed attempt: the fallback player tries the station's own address.
    if (!_attemptIsCurrent(attemptId)) {
        _log(QStringLiteral("已切换电台，忽略播放错误"));
        co_return;
    }
    _log(QStringLiteral("播放失败，") + failure + QStringLiteral("，尝试备用播放器"));
    _stopPrimary();
    auto fallingBack = _playWithFallbackPlayer(station, stationAddress);
    co_await std::move(fallingBack);
}

// Tries a fresh cached address, then the directory, then an outdated cached address. Only when all
// three give nothing does it show an error and return an empty value. An address found is also
// written back by _applyStream().
QCoro::Task<std::optional<QString>> RadioController::_resolveStreamOf(RadioStation station)
{
    QPointer<RadioController> self(this);
    const std::optional<RadioStreamCache::Entry> cached = m_streamCache.lookup(station.id);
    if (cached && cached->isFresh()) {
        _applyStream(station.id, cached->streamUrl);
        co_return cached->streamUrl;
    }
    RadioBrowserApiService::Resolved resolved;
    // If the service neither exists nor can be created, `resolved` keeps its default value and the
    // code falls through to the old cached address or the error below.
    if (_apiService || _initApiService()) {
        QPointer<RadioBrowserApiService> api = _apiService;
        auto resolving = api->resolveStream(station.directory);
        resolved = co_await std::move(resolving);
        if (!self)
            co_return std::nullopt;
    }
    if (resolved.outcome == RadioBrowserApiService::Resolution::resolved) {
        _log(QStringLiteral("电台地址已解析: ") + station.name + QStringLiteral(" -> ") + resolved.streamUrl);
        // Stored without asking whether the attempt is still current: the address belongs to this
        // station id and stays useful after the user moves on. The caller checks the attempt.
        _applyStream(station.id, resolved.streamUrl);
        m_streamCache.remember(station.id, resolved.streamUrl);
        // The cache is encoded now and passed as a copy, so the write does not touch the
        // controller and can finish after it is gone. Playback does not wait for it, and a failed
        // write is only logged.
        fw::fireAndForget(
            [](QString id, QString text) -> QCoro::Task<> {
                auto storing = RadioStreamCache::write(text);
                if (!co_await std::move(storing))
                    LogUtils::printLog(QStringLiteral("RadioController"), QStringLiteral("保存电台地址失败: ") + id);
            }(station.id, RadioStreamCache::encode(m_streamCache.entries())),
            QStringLiteral("RadioController.storeStream"));
        co_return resolved.streamUrl;
    }
    // An address older than a day still plays better than none while the directory is away.
    if (cached) {
        _log(QStringLiteral("电台地址未能更新，使用上次的地址: ") + cached->streamUrl);
        _applyStream(station.id, cached->streamUrl);
        co_return cached->streamUrl;
    }
    // An outdated attempt leaves silently, otherwise its error would appear over the station
    // chosen since.
    if (!_attemptIsCurrent(station.id))
        co_return std::nullopt;
    // The two texts separate a station without a playable address, where retrying helps little,
    // from a directory that could not be reached.
    if (resolved.outcome == RadioBrowserApiService::Resolution::notFound) {
        _log(QStringLiteral("电台目录中找不到可播放的地址: ") + station.name);
        _fail(QStringLiteral("该电台暂时无法播放"));
    } else {
        _log(QStringLiteral("无法连接电台目录，不能解析电台地址: ") + station.name);
        _fail(QStringLiteral("无法连接电台目录，暂时无法播放该电台，请检查网络后重试"));
    }
    co_return std::nullopt;
}

// The list and currentStation hold separate copies, so both are updated. Every list entry with
// this id is changed, duplicates included. The id itself stays the same, so a running attempt
// remains current.
void RadioController::_applyStream(const QString &stationId, const QString &streamUrl)
{
    stations.update([&](QList<RadioStation> &list) {
        for (RadioStation &entry : list)
            if (entry.id == stationId)
                entry.streamUrl = streamUrl;
    });
    if (const std::optional<RadioStation> current = currentStation.value(); current && current->id == stationId) {
        RadioStation updated = *current;
        updated.streamUrl = streamUrl;
        currentStation.set(updated);
    }
}

// The technical text goes to the log only; the user sees the sentence chosen by kind.
void RadioController::_failFallback(const QString &error, std::optional<StreamPlayer::ErrorKind> kind)
{
    LogUtils::printErrorStack(
        QStringLiteral("备用播放器播放失败: ") + error, QString(), QStringLiteral("RadioController"));
    _fail(fallbackToastFor(kind));
}

void RadioController::_fail(const QString &message, const QString &title)
{
    // The text goes in first: screens that follow the state read it when it turns to error.
    m_failure = message;
    // On a second failure in a row the state's value does not change, so refresh() is what makes
    // followers read the new text. Neither branch clears the active id or stops the background
    // service; callers that need the latter do it themselves.
    if (playbackState.value() == RadioPlaybackState::error)
        playbackState.refresh();
    else
        playbackState.set(RadioPlaybackState::error);
    ToastUtils::showError(message, title);
}

// Plays through a newly created fallback player, with at most one held at a time: the previous one
// is released first. Like play(), it starts the stream with a time limit and then polls, but there
// is no further player to turn to, so failure here is final.
QCoro::Task<> RadioController::_playWithFallbackPlayer(RadioStation station, QString address)
{
    QPointer<RadioController> self(this);
    _releaseFallbackPlayer();
    std::unique_ptr<StreamPlayer> created;
    try {
        created = StreamPlayer::create(StreamPlayer::Role::fallback, nullptr);
    } catch (const std::exception &error) {
        _isUsingFallbackPlayer = false;
        // A failed creation is reported as missingBackend, whose text asks for a full restart of
        // the app.
        _failFallback(QString::fromUtf8(error.what()), StreamPlayer::ErrorKind::missingBackend);
        co_return;
    }
    _fallbackPlayer = std::move(created);
    _isUsingFallbackPlayer = true;
    QPointer<StreamPlayer> mine(_fallbackPlayer.get());
    const QString stationId = station.id;
    // The station id is captured, so reports are dropped once another station is current. A player
    // that is merely not playing, for example paused or buffering, changes nothing here; only idle
    // processing ends the session, which is why pause() sets the paused state itself.
    connect(mine, &StreamPlayer::playerStateChanged, this,
        [this, stationId](bool playing, StreamPlayer::Processing processing) {
            const std::optional<RadioStation> current = currentStation.value();
            if (!current || current->id != stationId)
                return;
            if (!_activeStationId || *_activeStationId != stationId)
                _activeStationId = stationId;
            if (playing)
                playbackState.set(RadioPlaybackState::playing);
            // A failed attempt's player ends later (its connection gives up): the learner keeps
            // the reason instead of a silent idle.
            else if (processing == StreamPlayer::Processing::idle && playbackState.value() != RadioPlaybackState::error)
                playbackState.set(RadioPlaybackState::idle);
        });
    // Stopped only after _isUsingFallbackPlayer is set, so the delayed check in _onPrimaryLog()
    // does not take this stop for a playback error.
    _stopPrimary();
    _log(QStringLiteral("使用备用播放器播放: ") + address);
    // True when the controller is gone, the player is deleted, or another player has taken its
    // place. `self` has to be tested first, because _fallbackPlayer is a member and must not be
    // read after the controller is destroyed.
    const auto released = [&] { return !self || !mine || mine.data() != _fallbackPlayer.get(); };
    if (released()) {
        _log(QStringLiteral("备用播放器已被释放"));
        co_return;
    }
    mine->setVolume(1.0);

    auto starting = awaitWithin<bool>(
        [](QPointer<StreamPlayer> player, QUrl url) -> QCoro::Task<bool> {
            if (!player)
                throw fw::StreamPlayerError(StreamPlayer::ErrorKind::other, QStringLiteral("player released"));
            auto start = player->start(url);
            co_await std::move(start);
            co_return true;
        }(mine, QUrl(address)),
        fallbackStartLimitMs);
    const TimedOutcome<bool> started = co_await std::move(starting);
    if (released()) {
        if (self)
            _log(QStringLiteral("备用播放器已被释放"));
        co_return;
    }
    // A timeout carries no error and goes on to the polling, as with the primary player.
    if (started.error) {
        std::optional<StreamPlayer::ErrorKind> kind;
        const QString text = describe(started.error, &kind);
        if (!_attemptIsCurrent(stationId))
            co_return;
        _failFallback(text, kind);
        co_return;
    }

    // Same scheme as for the primary player, with its own first wait. Each round looks at the
    // player again, since it can be released or replaced during any pause.
    co_await fw::Clock::instance().sleep(fallbackFirstCheckMs);
    for (int check = 0; check < checkCount; ++check) {
        if (released())
            co_return;
        if (!_attemptIsCurrent(stationId)) {
            _log(QStringLiteral("已切换电台，退出备用播放器检查"));
            co_return;
        }
        if (mine->playing()) {
            playbackState.set(RadioPlaybackState::playing);
            ToastUtils::showSuccess(QStringLiteral("正在播放: ") + station.displayName());
            co_return;
        }
        // Ready but not playing means the stream is loaded and held. It is nudged with resume()
        // and looked at again after restartCheckMs; if it is still silent, the normal rounds
        // continue.
        if (mine->processing() == StreamPlayer::Processing::ready) {
            mine->resume();
            co_await fw::Clock::instance().sleep(restartCheckMs);
            if (released() || !_attemptIsCurrent(stationId))
                co_return;
            if (mine->playing()) {
                playbackState.set(RadioPlaybackState::playing);
                ToastUtils::showSuccess(QStringLiteral("正在播放: ") + station.displayName());
                co_return;
            }
        }
        if (check + 1 < checkCount)
            co_await fw::Clock::instance().sleep(checkStepMs);
    }
    if (released() || !_attemptIsCurrent(stationId))
        co_return;
    // The player is kept and stays connected, so a stream that starts late still turns this error
    // into playing through the handler above.
    _fail(QStringLiteral("播放失败，请尝试其他电台"));
}

// Each interruption uses up one try: the counter rises before the wait, so the toast shows 1 for
// the first. If play() brings the stream back, _onPrimaryState() sets the counter to 0 again.
QCoro::Task<> RadioController::_attemptAutoReconnect()
{
    QPointer<RadioController> self(this);
    if (_reconnectAttempts < maxReconnects) {
        const int n = ++_reconnectAttempts;
        _log(QStringLiteral("第 %1 次自动重连尝试...").arg(n));
        ToastUtils::showUnifiedToast(
            QStringLiteral("电台连接中断，正在尝试重新连接... (%1/%2)").arg(n).arg(maxReconnects),
            QStringLiteral("正在重连"), ToastType::warning, std::chrono::milliseconds(2000));
        co_await fw::Clock::instance().sleep(reconnectDelayMs);
        if (!self)
            co_return;
        // Looked at again after the delay, because the user may have stopped playback meanwhile.
        if (currentStation.value() && !_isStopping) {
            _log(QStringLiteral("开始重连电台: ") + currentStation.value()->name);
            _stopPrimary();
            co_await play();
        }
        co_return;
    }
    _log(QStringLiteral("已达到最大重连次数(3)，停止重连"));
    _fail(QStringLiteral("电台流媒体连接失败，请稍后重试"), QStringLiteral("播放中断"));
    _stopBackgroundService();
    // Cleared after giving up, so that a later play() by hand has the full number of reconnects
    // again.
    _reconnectAttempts = 0;
}

// Acts on whichever player is in use. The state is set here at once, since the fallback's handler
// does not report a pause.
void RadioController::pause()
{
    _reconnectAttempts = 0;
    if (_isUsingFallbackPlayer && _fallbackPlayer)
        _fallbackPlayer->pause();
    else if (_audioPlayer)
        _audioPlayer->pause();
    playbackState.set(RadioPlaybackState::paused);
    _log(QStringLiteral("暂停播放"));
}

// For the fallback player the state is set here directly. For the primary player it follows from
// its own playing report in _onPrimaryState(), which also informs the background service.
void RadioController::resume()
{
    if (_isUsingFallbackPlayer && _fallbackPlayer) {
        _fallbackPlayer->resume();
        playbackState.set(RadioPlaybackState::playing);
        return;
    }
    _log(QStringLiteral("恢复播放"));
    if (_audioPlayer)
        _audioPlayer->resume();
}

QCoro::Task<> RadioController::togglePlayPause()
{
    switch (playbackState.value()) {
    case RadioPlaybackState::playing:
        pause();
        co_return;
    case RadioPlaybackState::paused:
        resume();
        co_return;
    // Idle, loading and error all lead to a new play() of the current station.
    default:
        break;
    }
    co_await play();
}

// Ends the session whatever its state, an error included. _isStopping stays true until the
// background service has stopped; meanwhile repeated calls return at once and no automatic
// reconnect starts.
QCoro::Task<> RadioController::stop()
{
    if (_isStopping) {
        _log(QStringLiteral("stop()已在执行中，忽略重复调用"));
        co_return;
    }
    _isStopping = true;
    _log(QStringLiteral("调用stop()方法"));
    _reconnectAttempts = 0;
    // Cancels any attempt still waiting in play() before the players are stopped, so that it does
    // not take the stop for a failed start and turn to the fallback.
    _activeStationId.reset();
    if (_isUsingFallbackPlayer && _fallbackPlayer)
        _releaseFallbackPlayer();
    _stopPrimary();
    playbackState.set(RadioPlaybackState::idle);
    QPointer<RadioController> self(this);
    co_await _awaitBackgroundStop();
    if (!self)
        co_return;
    _log(QStringLiteral("停止播放完成"));
    _isStopping = false;
}

// Called when the primary player goes from loading to playing. Without a service or a station it
// does nothing, and playback goes on without it.
void RadioController::_startBackgroundService()
{
    RadioBackgroundService *background = RadioBackgroundService::to();
    const std::optional<RadioStation> station = currentStation.value();
    if (!background || !station)
        return;
    fw::fireAndForget(
        background->startBackgroundPlayback(*station), QStringLiteral("RadioController._startBackgroundService"));
    _log(QStringLiteral("后台播放服务已启动"));
}

// Does not wait for the service, so it can be called from signal handlers. Where the next step
// must follow the finished stop, _awaitBackgroundStop() is used instead.
void RadioController::_stopBackgroundService()
{
    if (RadioBackgroundService *background = RadioBackgroundService::to()) {
        fw::fireAndForget(
            background->stopBackgroundPlayback(), QStringLiteral("RadioController._stopBackgroundService"));
        _log(QStringLiteral("后台播放服务已停止"));
    }
}

// Without a service it completes at once, so selectStation() and stop() need no case of their own
// for that.
QCoro::Task<> RadioController::_awaitBackgroundStop()
{
    QPointer<RadioBackgroundService> background = RadioBackgroundService::to();
    if (!background)
        co_return;
    auto stopping = background->stopBackgroundPlayback();
    co_await std::move(stopping);
}

void RadioController::_updateBackgroundServiceState(bool playing)
{
    if (RadioBackgroundService *background = RadioBackgroundService::to())
        background->updatePlaybackState(playing);
}
