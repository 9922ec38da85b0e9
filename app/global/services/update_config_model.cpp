/*
 * Converts the published update configuration between JSON and a plain struct, strictly on the way
 * in. Reading goes key by key: a missing key keeps an empty or false value, while a present one of
 * the wrong type throws and no model is returned.
 */
#include "global/services/update_config_model.h"

namespace {

// Null means the key is absent. A key holding JSON null still gives a pointer, which the type
// checks then reject. The pointer refers into obj, so it must not outlive it.
const Json *updateConfigModelPresent(const Json &obj, const char *key)
{
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

[[noreturn]] void wrongType(const char *key, const Json &value, const char *expected)
{
    throw JsonDecodeError(QStringLiteral("\"%1\" must be %2, got %3")
                              .arg(QString::fromLatin1(key), QString::fromLatin1(expected),
                                   QString::fromLatin1(jsonTypeName(value)))
                              .toStdString());
}

QString strictText(const Json &obj, const char *key)
{
    const Json *v = updateConfigModelPresent(obj, key);
    if (!v)
        return {};
    if (!v->is_string())
        wrongType(key, *v, "string");
    return toQString(v->get<std::string>());
}

bool strictBool(const Json &obj, const char *key)
{
    const Json *v = updateConfigModelPresent(obj, key);
    if (!v)
        return false;
    // Nothing is converted: the text "true" or the number 1 throws here.
    if (!v->is_boolean())
        wrongType(key, *v, "boolean");
    return v->get<bool>();
}

} // namespace

UpdateConfigModel UpdateConfigModel::fromJson(const Json &json)
{
    // find on an array or a number finds no key, so without this check such a document would pass
    // as a configuration of defaults.
    if (!json.is_object())
        throw JsonDecodeError(QStringLiteral("update config must be an object, got %1")
                                  .arg(QString::fromLatin1(jsonTypeName(json)))
                                  .toStdString());
    UpdateConfigModel m;
    m.version = strictText(json, "version");
    m.updateContent = strictText(json, "updateContent");
    m.isForceUpdate = strictBool(json, "isForceUpdate");
    m.showAndroidUpdatePrompt = strictBool(json, "showAndroidUpdatePrompt");
    m.needIosUpdatePrompt = strictBool(json, "needIosUpdatePrompt");
    m.androidUpdateUrl = strictText(json, "androidUpdateUrl");
    m.iosUpdateUrl = strictText(json, "iosUpdateUrl");
    return m;
}

Json UpdateConfigModel::toJson() const
{
    // Empty and false values are written too, so the result has all keys.
    Json j = Json::object();
    j["version"] = toStdString(version);
    j["updateContent"] = toStdString(updateContent);
    j["isForceUpdate"] = isForceUpdate;
    j["showAndroidUpdatePrompt"] = showAndroidUpdatePrompt;
    j["needIosUpdatePrompt"] = needIosUpdatePrompt;
    j["androidUpdateUrl"] = toStdString(androidUpdateUrl);
    j["iosUpdateUrl"] = toStdString(iosUpdateUrl);
    return j;
}
