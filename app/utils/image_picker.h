#pragma once

#include <QSize>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// Picks one picture file: a non-blocking file dialog on the desktop (there is no camera to
/// prefer), or whatever a test installs.
class ImagePicker {
public:
    using PickFn = std::function<QCoro::Task<std::optional<QString>>()>;

    static inline const QString defaultFilter = QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp *.bmp *.gif)");

    /// The picked file's path, or none when nothing was chosen.
    QCoro::Task<std::optional<QString>> pickImage();

    /// The desktop dialog itself, titled `title` and limited to `nameFilter`; never the override.
    static QCoro::Task<std::optional<QString>> pickWithDialog(
        QString title = QStringLiteral("选择图片"), QString nameFilter = defaultFilter);

    /// One file limited to `nameFilter` (for example "EPUB (*.epub)"): the same non-blocking
    /// dialog, or the test override, which stands in for every pick of this class.
    QCoro::Task<std::optional<QString>> pickFile(QString title, QString nameFilter);

    /// A picked picture scaled to fit within 1920 × 1080 (never enlarged) and written as JPEG at
    /// quality 85 to a temporary file, whose path is returned; none when nothing was chosen.
    /// Decodes on a worker thread. Throws std::runtime_error (a Chinese text) when the picture
    /// cannot be read or written.
    QCoro::Task<std::optional<QString>> pickBackgroundImage();
    /// The scaling and encoding of `pickBackgroundImage` for a file already chosen.
    static QString fitAndEncode(const QString &path, QSize bounds = QSize(1920, 1080), int quality = 85);
    /// Moves the temporary file of `pickBackgroundImage` to `target`; the temporary file is gone
    /// afterwards whether or not this worked. Throws std::runtime_error when it did not.
    static void placePicked(const QString &picked, const QString &target);

    /// Replaces the dialog for every picker (tests); empty restores it.
    static void setPickOverride(PickFn pick);
};
