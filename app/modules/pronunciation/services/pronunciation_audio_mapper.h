#pragma once

#include <QString>
#include <QStringList>

/// Turns a syllable of the table into the asset paths of its recording, in the order to try.
class PronunciationAudioMapper {
public:
    /// "ба" → "rupd/б/ba.mp3", "rupd/б/ba.wav"; a text that is no syllable of the table → empty.
    static QStringList getAudioPaths(const QString &text);
    /// The romanised file name of a syllable ("khyo" for "хё"); empty for any other text.
    static QString audioName(const QString &syllable);
};
