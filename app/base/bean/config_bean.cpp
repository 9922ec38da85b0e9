/*
 * Converts the configuration to and from JSON, passing the nested categories and user record to
 * their own types. A new field must be added to both methods, or it is lost when a configuration
 * is written and read back.
 */
#include "base/bean/config_bean.h"

ConfigBean ConfigBean::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "ConfigBean");
    ConfigBean c;
    c.needUpdate = optNumber(o, "needUpdate");
    c.latestVersion = optText(o, "latestVersion");
    c.updateInfo = optText(o, "updateInfo");
    c.downloadUrl = optText(o, "downloadUrl");
    c.loadImageSource = optInt(o, "loadImageSource");
    c.categories = optRecords<CategoryBean>(o, "categories");
    c.userDto = optRecord<UserDto>(o, "userDto");
    return c;
}

Json ConfigBean::toJson() const
{
    using namespace jsonwrite;
    Json o = Json::object();
    o["needUpdate"] = number(needUpdate);
    o["latestVersion"] = text(latestVersion);
    o["updateInfo"] = text(updateInfo);
    o["downloadUrl"] = text(downloadUrl);
    o["loadImageSource"] = integer(loadImageSource);
    // The nested parts are left out when absent, while the keys above are written in every case.
    if (categories)
        o["categories"] = records(*categories);
    if (userDto)
        o["userDto"] = userDto->toJson();
    return o;
}
