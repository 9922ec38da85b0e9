/*
 * Builds the outcome of an upload and converts it to and from JSON. A default bean is already a
 * failure, so `failure` only adds the reason while `success` replaces status, message and storage.
 */
#include "global/upload/img_url_bean.h"

Json ImageStorageInfo::toJson() const
{
    Json out = Json::object();
    out["backendStorageUrl"] = jsonwrite::text(backendStorageUrl);
    out["width"] = jsonwrite::real(width);
    out["height"] = jsonwrite::real(height);
    out["fileSize"] = toStdString(fileSize);
    return out;
}

ImageStorageInfo ImageStorageInfo::fromJson(const Json &json)
{
    ImageStorageInfo info;
    info.backendStorageUrl = jsonread::optText(json, "backendStorageUrl");
    info.width = jsonread::real(json, "width");
    info.height = jsonread::real(json, "height");
    info.fileSize = jsonread::text(json, "fileSize");
    return info;
}

ImgUrlBean ImgUrlBean::success(ImageStorageInfo storage)
{
    ImgUrlBean bean;
    bean.status = statusSuccess;
    bean.msg = QStringLiteral("Upload Success");
    bean.storage = std::move(storage);
    return bean;
}

ImgUrlBean ImgUrlBean::failure(QString error)
{
    ImgUrlBean bean;
    bean.error = std::move(error);
    return bean;
}

Json ImgUrlBean::toJson() const
{
    Json out = Json::object();
    out["status"] = status;
    out["msg"] = toStdString(msg);
    // A default Json is null, so the member is written either way.
    out["storage"] = storage ? storage->toJson() : Json();
    return out;
}

ImgUrlBean ImgUrlBean::fromJson(const Json &json)
{
    ImgUrlBean bean;
    // A missing status reads as -1, so an incomplete object never passes for a success.
    bean.status = int(jsonread::optInt(json, "status").value_or(statusFailure));
    bean.msg = jsonread::text(json, "msg");
    const Json *storage = jsonread::member(json, "storage");
    // The null that `toJson` writes for a failure fails this test and leaves `storage` empty.
    if (storage && storage->is_object())
        bean.storage = ImageStorageInfo::fromJson(*storage);
    return bean;
}
