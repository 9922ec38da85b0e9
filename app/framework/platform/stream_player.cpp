/*
 * Chooses which stream player to build: the installed factory first, then the media module, and
 * last a player that stands for unavailable media, so without a factory a missing module still
 * yields an object.
 */
#include "framework/platform/stream_player.h"

#include "framework/platform/media_module.h"
#include "framework/platform/unavailable_media.h"

namespace fw {

namespace {
// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation.
std::function<std::unique_ptr<StreamPlayer>(StreamPlayer::Role, QObject *)> &streamPlayerFactory()
{
    static std::function<std::unique_ptr<StreamPlayer>(StreamPlayer::Role, QObject *)> factory;
    return factory;
}
} // namespace

std::unique_ptr<StreamPlayer> StreamPlayer::create(Role role, QObject *parent)
{
    if (streamPlayerFactory())
        return streamPlayerFactory()(role, parent);
    if (MediaModule *module = MediaModule::instance())
        return module->createStreamPlayer(role, parent);
    return std::make_unique<UnavailableStreamPlayer>(parent);
}

void StreamPlayer::setFactory(std::function<std::unique_ptr<StreamPlayer>(Role role, QObject *parent)> factory)
{
    streamPlayerFactory() = std::move(factory);
}

QString StreamPlayer::errorKindName(ErrorKind kind)
{
    // Indexed by the enum's value: the names must keep the order of ErrorKind, and a new kind
    // needs an entry here.
    static const char *const names[]
        = { "missingBackend", "noAudioDevice", "certificate", "format", "connection", "other" };
    return QString::fromLatin1(names[int(kind)]);
}

bool StreamPlayer::acceptsAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace fw
