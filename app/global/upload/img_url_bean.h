#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// Where the server stored an uploaded image, and what was sent.
struct ImageStorageInfo {
    /// The URL the server answered with; none when it answered success without one.
    std::optional<QString> backendStorageUrl;
    double width = 0;
    double height = 0;
    /// The sent file's size in MiB with exactly two decimals ("1.25").
    QString fileSize;

    /// {"backendStorageUrl", "width", "height", "fileSize"}.
    Json toJson() const;
    static ImageStorageInfo fromJson(const Json &json);
};

/// The outcome of an avatar upload.
struct ImgUrlBean {
    static constexpr int statusSuccess = 0;
    static constexpr int statusFailure = -1;

    int status = statusFailure;
    QString msg = QStringLiteral("Upload Failed");
    /// Present on success only.
    std::optional<ImageStorageInfo> storage;
    /// Why a failure happened, for the caller's log; not part of the JSON form.
    std::optional<QString> error;

    static ImgUrlBean success(ImageStorageInfo storage);
    static ImgUrlBean failure(QString error);
    bool isSuccess() const { return status == statusSuccess; }

    /// {"status", "msg", "storage"} with the storage's object or null.
    Json toJson() const;
    static ImgUrlBean fromJson(const Json &json);
};
