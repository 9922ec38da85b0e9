#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// The envelope of the feedback endpoint's create answer.
struct ResultResponseUserFeedback {
    bool success = false;
    QString message;
    qint64 code = -1;
    /// The created feedback record as sent, when there is one.
    std::optional<Json> data;

    /// Throws JsonDecodeError when `json` is not an object or a member has another type ("extra",
    /// when present, must be an object; it is dropped).
    static ResultResponseUserFeedback fromJson(const Json &json);

    /// `success` and a code of 0 or 2000.
    bool isSuccess() const { return success && (code == 0 || code == 2000); }
};
