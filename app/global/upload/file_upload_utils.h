#pragma once

#include "global/upload/img_url_bean.h"
#include "global/upload/picked_file.h"

#include <QString>

#include <QCoroTask>

/// The one road for avatar uploads: size rule, upload and measuring, with the user's toasts.
class FileUploadUtils {
public:
    /// 3 MiB and more are refused.
    static constexpr qint64 maxUploadBytes = 3LL * 1024 * 1024;

    /// Sends `filePath` (the shrunk copy or the picked file) named and typed after `picked`.
    /// Refused without sending, as status -1: a missing file, a file of 3 MiB or more (warning
    /// toast "文件太大了") and a file that does not decode as an image (error toast). A failed
    /// upload shows "上传失败". Never throws.
    static QCoro::Task<ImgUrlBean> uploadFile(QString filePath, PickedFile picked);

    /// Bytes as MiB with exactly two decimals ("1.25").
    static QString sizeText(qint64 bytes);
};
