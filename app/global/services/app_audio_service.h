#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>

/// The foreground playback queue. This build has no audio output yet, so the queue stays empty.
class AppAudioService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit AppAudioService(QObject *parent = nullptr) : QObject(parent) {}

    fw::Observable<bool> isPlaying{false};
};
