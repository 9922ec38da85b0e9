/*
 * Converts the text check's request, errors, graded result and envelope to and from JSON. Reading
 * runs from the outside in: the envelope reader fills the shared members and builds the data
 * record, which builds its error records in turn. Writing nests the same way, so a key renamed in
 * a reader has to be renamed in its writer too.
 */
#include "modules/text_check/models/text_check_models.h"

#include "modules/text_check/models/tool_envelope.h"

Json TextCheckRequest::toJson() const
{
    Json out = Json::object();
    out["rerororText"] = toStdString(rerororText);
    return out;
}

TextError TextError::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "error");
    TextError error;
    error.position = jsonread::integer(obj, "position");
    error.errorText = jsonread::text(obj, "errorText");
    error.correction = jsonread::text(obj, "correction");
    error.description = jsonread::text(obj, "description");
    // Unknown types pass through unchanged; the cards later show them under their fallback kind.
    error.errorType = jsonread::shared(jsonread::optText(obj, "errorType").value_or(QStringLiteral("grammar")));
    return error;
}

Json TextError::toJson() const
{
    Json out = Json::object();
    out["position"] = position;
    out["errorText"] = toStdString(errorText);
    out["correction"] = toStdString(correction);
    out["description"] = toStdString(description);
    out["errorType"] = toStdString(errorType);
    return out;
}

TextCheckData TextCheckData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "data");
    TextCheckData data;
    data.originalText = jsonread::text(obj, "originalText");
    data.correctedText = jsonread::text(obj, "correctedText");
    data.overallScore = jsonread::real(obj, "overallScore");
    data.grammarScore = jsonread::real(obj, "grammarScore");
    data.spellingScore = jsonread::real(obj, "spellingScore");
    // The list an error arrives in and its own errorType are read independently, and nothing here
    // compares them.
    data.grammarErrors = jsonread::records<TextError>(obj, "grammarErrors");
    data.spellingErrors = jsonread::records<TextError>(obj, "spellingErrors");
    data.overallComment = jsonread::text(obj, "overallComment");
    data.suggestions = jsonread::textList(obj, "suggestions");
    return data;
}

Json TextCheckData::toJson() const
{
    Json out = Json::object();
    out["originalText"] = toStdString(originalText);
    out["correctedText"] = toStdString(correctedText);
    out["overallScore"] = jsonwrite::real(overallScore);
    out["grammarScore"] = jsonwrite::real(grammarScore);
    out["spellingScore"] = jsonwrite::real(spellingScore);
    out["grammarErrors"] = jsonwrite::records(grammarErrors);
    out["spellingErrors"] = jsonwrite::records(spellingErrors);
    out["overallComment"] = toStdString(overallComment);
    out["suggestions"] = jsonwrite::textList(suggestions);
    return out;
}

TextCheckResponse TextCheckResponse::fromJson(const Json &json)
{
    TextCheckResponse response;
    // The returned object is dropped because this envelope has no members beyond the shared ones.
    readToolEnvelope(json, response);
    return response;
}

Json TextCheckResponse::toJson() const
{
    Json out = Json::object();
    out["success"] = success;
    out["message"] = jsonwrite::text(message);
    out["code"] = code;
    // The key is written even without data, as null, so the object has the same four members
    // either way.
    out["data"] = data ? data->toJson() : Json(nullptr);
    return out;
}

TextCheckResponse TextCheckResponse::failure(const QString &message, qint64 code)
{
    TextCheckResponse response;
    // A fresh response holds an empty but present message, so absence has to be assigned
    // explicitly; success stays false and data stays unset from the defaults.
    response.message = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    response.code = code;
    return response;
}
