#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>

/// Background looped playback. This build has no audio output yet, so nothing ever plays.
class BackgroundAudioService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit BackgroundAudioService(QObject *parent = nullptr) : QObject(parent) {}

    fw::Observable<bool> isPlaying{false};
};
