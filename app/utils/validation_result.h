#pragma once

#include <QString>

#include <optional>

/// Outcome of a form check: the message is shown when the value is refused.
struct ValidationResult {
    bool isValid = false;
    std::optional<QString> message;
};
