#pragma once

#include "base/json.h"

#include <QString>

/// The published update configuration. Every key is optional; a key that is present with a value
/// of another type (null included) makes the whole document unusable.
struct UpdateConfigModel {
    QString version;
    QString updateContent;
    bool isForceUpdate = false;
    bool showAndroidUpdatePrompt = false;
    bool needIosUpdatePrompt = false;
    QString androidUpdateUrl;
    QString iosUpdateUrl;

    /// Throws JsonDecodeError for a value that is no object or a member of the wrong type.
    static UpdateConfigModel fromJson(const Json &json);
    /// The seven keys in the order above.
    Json toJson() const;

    bool operator==(const UpdateConfigModel &) const = default;
};
