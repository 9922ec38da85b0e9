#pragma once

#include "global/services/audio_type.h"

#include <QString>

/// Texts and emojis of the now-playing items of the walkman, radio, reader and brainwash loops.
class AudioNotificationStyle {
public:
    static constexpr int maxTitleLength = 50;

    /// Longer than 50 characters: the first 50 and "...".
    static QString formatMediaTitle(const QString &text);
    static QString addEmojiToArtist(const QString &artist, AudioType type);
    static QString buildWalkmanDescription(int index, const QString &language, int total);
    static QString buildRadioDescription(const QString &categoryName, const QString &stationDescription,
                                         const QString &stationName);
    static QString albumFor(AudioType type);
    /// The description of a single now-playing item.
    static QString descriptionFor(AudioType type);
};
