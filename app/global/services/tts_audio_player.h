#pragma once

#include "framework/lifecycle.h"

#include <QObject>

/// Plays synthesised speech. This build has no speech output yet: nothing ever plays.
class TtsAudioPlayer : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit TtsAudioPlayer(QObject *parent = nullptr) : QObject(parent) {}

    bool isPlaying() const { return false; }
    void stop() {}
};
