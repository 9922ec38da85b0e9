/*
 * Keeps playback states and now-playing items as histories in call order, but just the latest
 * queue and config, so a test can check a sequence for the former and the final value for the
 * latter.
 */
#pragma once

#include "framework/platform/media_notification.h"

#include <QList>

#include <functional>
#include <optional>

namespace fw {

/// Records what it was asked.
class FakeMediaNotification : public MediaNotification {
public:
    bool start(const MediaServiceConfig &config) override
    {
        ++startCalls;
        this->config = config;
        // The callback can already read the new config and count, and can still set failStart to
        // decide this call's result.
        if (onStart)
            onStart();
        return !failStart;
    }
    void setPlaybackState(const MediaPlaybackState &state) override { states.append(state); }
    void setQueue(const QList<MediaItem> &queue) override { this->queue = queue; }
    void setNowPlaying(const std::optional<MediaItem> &item) override { nowPlaying.append(item); }
    void stop() override { ++stopCalls; }

    bool failStart = false;
    /// Runs inside `start`, while the media service is still starting.
    std::function<void()> onStart;
    int startCalls = 0;
    int stopCalls = 0;
    MediaServiceConfig config;
    QList<MediaPlaybackState> states;
    QList<MediaItem> queue;
    QList<std::optional<MediaItem>> nowPlaying;
};

} // namespace fw
