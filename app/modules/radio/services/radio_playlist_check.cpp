/*
 * Fetches a playlist over HTTP and gives the first reason found against playing it, as a text for
 * the user. check() drives the rest: a fetched body is split into absolute addresses, these are
 * tested against what the player accepts, and the entries that look like playlists then take the
 * same path once more. An empty text means that no reason was found, which includes a playlist
 * that could not be fetched. No state is kept between calls.
 */
#include "modules/radio/services/radio_playlist_check.h"

#include "base/http_utils.h"
#include "framework/platform/stream_player.h"
#include "modules/radio/services/radio_timed_call.h"

#include <QRegularExpression>

namespace {

QUrl originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

/// The body of `url` within the limits, or none.
QCoro::Task<std::optional<QByteArray>> fetchPlaylist(QUrl url)
{
    RequestOptions options;
    options.baseUrl = originOf(url).toString();
    options.withoutCommonHeaders = true;
    // Both parts stay percent-encoded, so an escaped character in the address is requested as it
    // was written.
    const QString path = url.path(QUrl::FullyEncoded)
        + (url.hasQuery() ? QStringLiteral("?") + url.query(QUrl::FullyEncoded) : QString());
    auto call = HttpUtils::instance().getBytes(path, options, {}, RadioPlaylistCheck::fetchLimitMs);
    // A timeout and an exception both leave `value` empty, so either one ends as none below and
    // nothing is thrown to the caller.
    const TimedOutcome<HttpResponse<QByteArray>> outcome
        = co_await awaitWithin<HttpResponse<QByteArray>>(std::move(call), RadioPlaylistCheck::fetchLimitMs);
    if (!outcome.value || outcome.value->statusCode != 200)
        co_return std::nullopt;
    co_return outcome.value->body;
}

} // namespace

bool RadioPlaylistCheck::looksLikePlaylist(const QUrl &url)
{
    // Only the path counts: "/live.M3U8?t=1" matches, "/play?f=live.m3u8" does not.
    const QString path = url.path().toLower();
    return path.endsWith(QLatin1String(".m3u8")) || path.endsWith(QLatin1String(".m3u"))
        || path.endsWith(QLatin1String(".pls"));
}

QList<QUrl> RadioPlaylistCheck::entriesOf(const QByteArray &text, const QUrl &base)
{
    static const QRegularExpression uriAttribute(QStringLiteral("URI=\"([^\"]*)\""));
    static const QRegularExpression plsFile(
        QStringLiteral("^File\\d+=(.*)$"), QRegularExpression::CaseInsensitiveOption);
    QList<QUrl> entries;
    const auto add = [&](const QString &entry) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty() && entries.size() < maxEntries)
            entries << base.resolved(QUrl(trimmed));
    };
    const QString body = QString::fromUtf8(text.left(maxPlaylistBytes));
    // The first non-blank text decides the format for the whole body.
    const bool pls = body.trimmed().startsWith(QLatin1String("[playlist]"), Qt::CaseInsensitive);
    for (const QStringView line : QStringView(body).split(QLatin1Char('\n'))) {
        const QString l = line.trimmed().toString();
        if (l.isEmpty())
            continue;
        if (pls) {
            if (const QRegularExpressionMatch m = plsFile.match(l); m.hasMatch())
                add(m.captured(1));
            continue;
        }
        // A tag may carry several URI attributes and each is an entry; a plain comment has none
        // and adds nothing.
        if (l.startsWith(QLatin1Char('#'))) {
            for (auto it = uriAttribute.globalMatch(l); it.hasNext();)
                add(it.next().captured(1));
            continue;
        }
        add(l);
    }
    return entries;
}

QString RadioPlaylistCheck::refusalOf(const QList<QUrl> &entries)
{
    for (const QUrl &entry : entries)
        if (!fw::StreamPlayer::acceptsAddress(entry))
            return QStringLiteral("播放列表含有非HTTP(S)地址: ") + entry.toString().left(200);
    return {};
}

QCoro::Task<QString> RadioPlaylistCheck::check(QUrl url)
{
    auto fetching = fetchPlaylist(url);
    const std::optional<QByteArray> body = co_await std::move(fetching);
    if (!body)
        co_return QString();
    if (body->size() > maxPlaylistBytes)
        co_return QStringLiteral("播放列表过大（%1 字节）").arg(body->size());
    const QList<QUrl> entries = entriesOf(*body, url);
    if (QString why = refusalOf(entries); !why.isEmpty())
        co_return why;
    int nested = 0;
    for (const QUrl &entry : entries) {
        // The counter moves only for entries that look like playlists, so media segments use up
        // none of the maxNested places. A nested playlist that fails to load does use one.
        if (!looksLikePlaylist(entry) || nested++ >= maxNested)
            continue;
        auto inner = fetchPlaylist(entry);
        const std::optional<QByteArray> innerBody = co_await std::move(inner);
        if (!innerBody)
            continue;
        if (innerBody->size() > maxPlaylistBytes)
            co_return QStringLiteral("播放列表过大（%1 字节）").arg(innerBody->size());
        // Inner entries are resolved against the nested playlist's own address, not the outer one.
        if (QString why = refusalOf(entriesOf(*innerBody, entry)); !why.isEmpty())
            co_return why;
    }
    co_return QString();
}
