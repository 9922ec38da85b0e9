/*
 * Converts the translation request and answer between the app's structs and JSON. Writing uses the
 * same key names as reading, so what a toJson produces has the shape its fromJson expects.
 */
#include "modules/translate/models/translation_models.h"

#include "modules/text_check/models/tool_envelope.h"

Json TranslationRequest::toJson() const
{
    Json out = Json::object();
    out["sourceText"] = toStdString(sourceText);
    out["sourceLanguage"] = toStdString(sourceLanguage);
    out["targetLanguage"] = toStdString(targetLanguage);
    return out;
}

TranslationData TranslationData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "data");
    TranslationData data;
    data.translatedText = jsonread::text(obj, "translatedText");
    data.fromCache = jsonread::boolean(obj, "fromCache");
    data.sourceLanguage = jsonread::text(obj, "sourceLanguage");
    data.targetLanguage = jsonread::text(obj, "targetLanguage");
    return data;
}

Json TranslationData::toJson() const
{
    Json out = Json::object();
    out["translatedText"] = toStdString(translatedText);
    out["fromCache"] = fromCache;
    out["sourceLanguage"] = toStdString(sourceLanguage);
    out["targetLanguage"] = toStdString(targetLanguage);
    return out;
}

TranslationResponse TranslationResponse::fromJson(const Json &json)
{
    TranslationResponse response;
    // The response is passed in to be filled: no other step here could set success, message, code
    // or data. The returned object is kept for the one key left, "extra".
    const Json &obj = readToolEnvelope(json, response);
    if (const Json *extra = jsonread::member(obj, "extra"))
        response.extra = jsonread::whole(jsonread::object(*extra, "extra"));
    return response;
}

Json TranslationResponse::toJson() const
{
    Json out = Json::object();
    out["success"] = success;
    out["message"] = toStdString(message);
    out["code"] = code;
    // An unset payload is written as null, not left out, so all five keys are present:
    // failure("x", 500) gives success false, code 500, and null for both data and extra.
    out["data"] = data ? data->toJson() : Json(nullptr);
    out["extra"] = extra ? *extra : Json(nullptr);
    return out;
}

TranslationResponse TranslationResponse::failure(const QString &message, qint64 code)
{
    // Success keeps its default of false and data stays unset, so a test of either one sees the
    // failure whatever `code` holds, even 0.
    TranslationResponse response;
    response.message = message;
    response.code = code;
    return response;
}
