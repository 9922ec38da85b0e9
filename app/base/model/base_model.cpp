/*
 * Reads and writes the members shared by all envelopes, in two ways. fromJson is strict and lets
 * decode errors reach the caller, while fallback takes whatever members are usable and ignores the
 * rest. An answer without body becomes a local failure with code -1, which isOk() rejects.
 */
#include "base/model/base_model.h"

BaseModel BaseModel::emptyBody()
{
    return BaseModel{false, QStringLiteral("响应数据为空"), -1};
}

BaseModel BaseModel::fallback(const Json *body, const QString &message)
{
    BaseModel model{false, message, -1};
    if (!body || !body->is_object())
        return model;
    const auto success = body->find("success");
    // The type is tested before get, which would throw on a mismatch; a bad "success" therefore
    // does not cost the message or code.
    if (success != body->end() && success->is_boolean())
        model.success = success->get<bool>();
    const auto text = body->find("message");
    if (text != body->end() && text->is_string())
        model.message = toQString(text->get_ref<const std::string &>());
    const auto code = body->find("code");
    if (code != body->end() && code->is_number())
        model.code = code->get<double>();
    return model;
}

BaseModel BaseModel::fromJson(const Json *json)
{
    if (!json || json->is_null())
        return emptyBody();
    const Json &obj = jsonread::object(*json, "envelope");
    BaseModel model;
    // An absent "success" stays empty, distinct from false.
    if (const Json *v = jsonread::member(obj, "success"))
        model.success = jsonread::as<bool>(*v, "success");
    model.message = jsonread::optText(obj, "message");
    model.code = jsonread::optNumber(obj, "code");
    return model;
}

Json BaseModel::toJson() const
{
    Json out = Json::object();
    out["success"] = success ? Json(*success) : Json();
    out["message"] = jsonwrite::text(message);
    out["code"] = jsonwrite::number(code);
    return out;
}
