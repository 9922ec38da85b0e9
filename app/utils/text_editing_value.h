#pragma once

#include <QString>

/// A text field's editing state: offsets count UTF-16 code units, -1 means none.
struct TextEditingValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    /// An input method is still composing (pinyin and the like).
    bool hasComposing() const { return composingStart >= 0 && composingEnd >= 0; }
    bool operator==(const TextEditingValue &) const = default;
};
