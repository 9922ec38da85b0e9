#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// The picture steps of the avatar chosen at registration, each behind one replaceable function:
/// choosing a picture, making a smaller copy, and uploading one (giving the picture's URL).
class AvatarImageStep {
public:
    static constexpr qint64 megabyte = 1048576;
    static constexpr int maxWidth = 720;

    /// The picked file's path, or none when the chooser was cancelled.
    using Picker = std::function<QCoro::Task<std::optional<QString>>()>;
    /// (file to send, picked file) → the stored picture's URL; none or empty when it failed.
    using Uploader = std::function<QCoro::Task<std::optional<QString>>(QString file, QString picked)>;

    /// A non-blocking file dialog for one picture.
    static QCoro::Task<std::optional<QString>> pick();
    /// A copy at most `maxWidth` wide in the shrink folder; none unless the copy exists and is
    /// smaller than the source (a copy that is not smaller is deleted). Runs off the UI thread.
    /// Throws `UnsupportedFileFormat` for a file that is not a picture.
    static QCoro::Task<std::optional<QString>> compress(QString source);
    /// Uploads through the installed uploader, by default `FileUploadUtils::uploadFile`.
    static QCoro::Task<std::optional<QString>> upload(QString file, QString picked);

    /// Tests and the file-upload service replace these; empty restores the default.
    static void setPicker(Picker picker);
    static void setUploader(Uploader uploader);
};
