#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

/// Looks into a stream address that names a playlist (HLS ".m3u8", ".m3u", ".pls") before a
/// player gets it: every entry, at every level of nesting, must be http(s). A playlist that points
/// elsewhere (a local file as its segment or key) never plays; the pipelines themselves have no
/// other sources either (stream_sources.h), so what changes after this look cannot reach further.
class RadioPlaylistCheck {
public:
    static constexpr qint64 fetchLimitMs = 5'000;
    /// Larger playlists are refused: a live playlist is a few kilobytes.
    static constexpr qsizetype maxPlaylistBytes = 256 * 1024;
    /// Entries read from one playlist at most; the playlists looked into below a master one.
    static constexpr int maxEntries = 2'000;
    static constexpr int maxNested = 4;

    /// Whether the address's path ends like a playlist (any letter case).
    static bool looksLikePlaylist(const QUrl &url);
    /// The entries of a playlist text, resolved against `base`: the non-comment lines of an M3U
    /// (with the URI attributes of its tags, keys and media included) or the "FileN=" values of a
    /// PLS. A plain function of its input, safe on any thread; at most maxEntries.
    static QList<QUrl> entriesOf(const QByteArray &text, const QUrl &base);
    /// Why a playlist's entries must not play (the first that is not http(s) with a host), or an
    /// empty text.
    static QString refusalOf(const QList<QUrl> &entries);

    /// Fetches the playlist at `url` and those it names (one level, maxNested of them) and says
    /// why it must not play; empty when it may or when it could not be fetched (the player then
    /// tries it, within its own limits and sources).
    static QCoro::Task<QString> check(QUrl url);
};
