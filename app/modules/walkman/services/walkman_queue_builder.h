#pragma once

#include "modules/walkman/models/playback_types.h"
#include "modules/walkman/models/walkman_config.h"
#include "modules/walkman/models/walkman_word.h"

#include <QList>

/// Turns the word list into the one queue the foreground audio service speaks through once,
/// from the start word to the end and on from the first word to the one before the start.
class WalkmanQueueBuilder {
public:
    static QueueBuildResult buildForegroundTtsQueue(
        WalkmanConfig config, int startIndex, const QList<WalkmanWord> &words);
    /// repeatCount times: the word, its spaced letters (spelling on), the translation (unless
    /// onlyPlayWord) and the example with its translation (unless skipExamples); empty texts left out.
    static QList<WalkmanQueueItem> _buildWordItems(const WalkmanConfig &config, const WalkmanWord &word, int wordIndex);
};
