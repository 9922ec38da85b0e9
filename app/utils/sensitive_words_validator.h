#pragma once

#include "utils/validation_result.h"

/// Refuses nicknames before they are sent to the server.
class SensitiveWordsValidator {
public:
    /// Not trimmed: empty, or containing a pool word, is refused with its message.
    static ValidationResult validateNickname(const QString &nickname);
};
