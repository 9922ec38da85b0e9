#pragma once

#include <QString>

/// The kind of foreground audio; the order is used by number.
enum class AudioType { walkman, radio, article, brainwash };

/// The value's name ("radio").
QString audioTypeName(AudioType type);
