/*
 * Plays bundled sounds by reading a whole asset into memory, checking that a duration can be
 * estimated for it, and handing the bytes to an AudioBackend that the player owns. The backend's
 * end and error signals are passed on as the player's own. The coroutines await nothing, so each
 * does its work within the call. After release the backend pointer is null, which play and stop
 * test first.
 */
#include "framework/platform/asset_audio_player.h"

#include "framework/platform/silent_audio_backend.h"

#include <QFile>

#include <stdexcept>

namespace fw {

namespace {

std::function<std::unique_ptr<AssetAudioPlayer>()> &assetPlayerFactory()
{
    static std::function<std::unique_ptr<AssetAudioPlayer>()> factory;
    return factory;
}

QString assetMimeType(const QString &path)
{
    // The suffix alone decides, in either case: "a.WAV" gives audio/wav, while "a.ogg" falls
    // through to audio/mpeg.
    if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return QStringLiteral("audio/wav");
    if (path.endsWith(QLatin1String(".m4a"), Qt::CaseInsensitive))
        return QStringLiteral("audio/mp4");
    return QStringLiteral("audio/mpeg");
}

} // namespace

AssetAudioPlayer::AssetAudioPlayer(std::unique_ptr<AudioBackend> backend, AssetReader reader, QObject *parent)
    : QObject(parent), m_backend(backend ? std::move(backend) : AudioBackend::create()),
      m_reader(reader ? std::move(reader) : AssetReader(&AssetAudioPlayer::readResource))
{
    // The unique_ptr must be the sole owner, since a QObject parent left on the backend would
    // delete it as well.
    m_backend->setParent(nullptr);
    connect(m_backend.get(), &AudioBackend::completed, this, &AssetAudioPlayer::completed);
    // A sound that cannot be decoded ends here; its listeners must hear of it like of an end.
    connect(m_backend.get(), &AudioBackend::errorOccurred, this, [this](const QString &message) {
        Q_EMIT failed(message);
        Q_EMIT completed();
    });
}

AssetAudioPlayer::~AssetAudioPlayer() = default;

std::unique_ptr<AssetAudioPlayer> AssetAudioPlayer::create()
{
    if (assetPlayerFactory())
        return assetPlayerFactory()();
    return std::make_unique<AssetAudioPlayer>();
}

void AssetAudioPlayer::setFactory(std::function<std::unique_ptr<AssetAudioPlayer>()> factory)
{
    assetPlayerFactory() = std::move(factory);
}

std::optional<QByteArray> AssetAudioPlayer::readResource(const QString &path)
{
    QFile file(QStringLiteral(":/assets/") + path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool AssetAudioPlayer::hasAsset(const QString &path) const
{
    return m_reader(path).has_value();
}

QCoro::Task<> AssetAudioPlayer::stop()
{
    if (m_backend)
        m_backend->stop();
    co_return;
}

QCoro::Task<> AssetAudioPlayer::play(QString path)
{
    if (!m_backend)
        throw std::runtime_error("asset player released");
    const std::optional<QByteArray> data = m_reader(path);
    if (!data)
        throw std::runtime_error("asset not found: " + path.toStdString());
    // The estimate sees at most the first 64 KiB plus the full size; a result of 0 or less rejects
    // the asset before the backend is touched, so a sound already playing goes on.
    if (data->isEmpty() || SilentAudioBackend::estimateDurationMs(data->left(64 * 1024), data->size()) <= 0)
        throw std::runtime_error("asset is not playable audio: " + path.toStdString());
    m_current = path;
    m_backend->playBytes(*data, assetMimeType(path));
    Q_EMIT started(path);
    co_return;
}

QCoro::Task<> AssetAudioPlayer::release()
{
    if (!m_backend)
        co_return;
    // Moving the backend out first makes isReleased true before anything is stopped, and
    // disconnecting it keeps signals raised by the stop from reaching this player's listeners.
    std::unique_ptr<AudioBackend> backend = std::move(m_backend);
    backend->disconnect(this);
    if (backend->state() != AudioBackend::PlayerState::stopped)
        backend->stop();
    backend.reset();
    co_return;
}

} // namespace fw
