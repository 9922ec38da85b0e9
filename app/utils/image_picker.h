#pragma once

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
    static QCoro::Task<std::optional<QString>> pickWithDialog(QString title = QStringLiteral("选择图片"),
                                                               QString nameFilter = defaultFilter);

    /// Replaces the dialog for every picker (tests); empty restores it.
    static void setPickOverride(PickFn pick);
};
