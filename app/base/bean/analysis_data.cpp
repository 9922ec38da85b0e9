/*
 * Decodes the declension answer from the outside in: the response reads its optional data and
 * error, the data reads its required case forms. A wrong type anywhere throws out of the whole
 * decoding, so a caller never gets a half-filled result.
 */
#include "base/bean/analysis_data.h"

Cases Cases::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "cases");
    return { jsonread::text(obj, "nominative"), jsonread::text(obj, "genitive"), jsonread::text(obj, "dative"),
        jsonread::text(obj, "accusative"), jsonread::text(obj, "instrumental"), jsonread::text(obj, "prepositional") };
}

AnalysisData AnalysisData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "data");
    (void)jsonread::text(obj, "original");
    (void)jsonread::text(obj, "word");
    // "original" and "word" were read above only to check their type; their values are dropped.
    AnalysisData d;
    d.normalForm = jsonread::text(obj, "normal_form");
    d.partOfSpeech = jsonread::text(obj, "pos");
    // Looked up by hand because a missing "cases" is an error here, not an empty value.
    const Json *cases = jsonread::member(obj, "cases");
    if (!cases)
        throw JsonDecodeError("\"cases\": missing");
    d.cases = Cases::fromJson(*cases);
    d.gender = jsonread::text(obj, "gender");
    d.number = jsonread::text(obj, "number");
    return d;
}

Json AnalyzeRequest::toJson() const
{
    Json out = Json::object();
    out["word"] = toStdString(word);
    return out;
}

ApiError ApiError::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "error");
    (void)jsonread::text(obj, "code");
    (void)jsonread::text(obj, "details");
    // Only the message is kept; "code" and "details" are just checked for their type.
    return { jsonread::text(obj, "message") };
}

AnalyzeResponse AnalyzeResponse::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "answer");
    AnalyzeResponse r;
    r.success = jsonread::boolean(obj, "success");
    // Data and error are read independently of `success`, so callers must test each optional
    // before using it.
    r.data = jsonread::optRecord<AnalysisData>(obj, "data");
    r.error = jsonread::optRecord<ApiError>(obj, "error");
    return r;
}
