#pragma once

#include <QString>

#include <optional>

/// What the image picker handed back: where the file is, its name and, when the picker knew it,
/// its MIME type.
struct PickedFile {
    QString path;
    /// The file name as picked (keeps its letter case); the last segment of `path` when empty.
    QString name;
    std::optional<QString> mimeType;

    /// `name`, or the file name of `path` when no name was given.
    QString fileName() const;
};
