/*
 * While the double lives, its factory gives each new player a backend that can report completion
 * on stop and a loader that answers from the added assets. Lookups, started paths and the newest
 * backend come back to the double through the captured this.
 */
#include "support/doubles/fake_asset_audio.h"

#include "support/audio_samples.h"

namespace {

class StopReportingBackend : public fw::FakeAudioBackend {
public:
    // Held by pointer, so flipping the flag also affects players already made.
    explicit StopReportingBackend(const bool *completesOnStop) : m_completesOnStop(completesOnStop) { }

    void stop() override
    {
        // Emitted before the base stop, so listeners hear the end while state() is still playing.
        if (*m_completesOnStop && state() == PlayerState::playing)
            Q_EMIT completed();
        FakeAudioBackend::stop();
    }

private:
    const bool *m_completesOnStop;
};

} // namespace

FakeAssetAudio::FakeAssetAudio()
{
    fw::AssetAudioPlayer::setFactory([this] {
        auto backend = std::make_unique<StopReportingBackend>(&completesOnStop);
        m_backend = backend.get();
        ++m_made;
        auto player = std::make_unique<fw::AssetAudioPlayer>(
            std::move(backend), [this](const QString &path) -> std::optional<QByteArray> {
                looked.append(path);
                // Added assets win, so a corrupt one stays unplayable even with allAssetsExist on.
                if (m_assets.contains(path))
                    return m_assets.value(path);
                if (allAssetsExist)
                    return samples::wav(200);
                return std::nullopt;
            });
        QObject::connect(player.get(), &fw::AssetAudioPlayer::started, player.get(),
            [this](const QString &path) { played.append(path); });
        return player;
    });
}

FakeAssetAudio::~FakeAssetAudio()
{
    // The factory captures this, so it must not outlive the double.
    fw::AssetAudioPlayer::setFactory({});
}

void FakeAssetAudio::addAsset(const QString &path)
{
    m_assets.insert(path, samples::wav(200));
}

void FakeAssetAudio::addCorruptAsset(const QString &path)
{
    m_assets.insert(path, QByteArray("not a sound at all"));
}

void FakeAssetAudio::finish()
{
    if (m_backend)
        m_backend->finish();
}
