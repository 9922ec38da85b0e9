/*
 * Converts stress answers between server JSON, the cached form and in-memory records. fromJson
 * reads both a server answer and an entry written by toJson, so the keys of the two must stay the
 * same.
 */
#include "global/services/stress/stress_result.h"

StressResult StressResult::makeError(const QString &word, const QString &message)
{
    StressResult r;
    r.originalWord = word;
    // The plain word stands in for the stressed form, so a failed result still has text to show;
    // success keeps its default of false.
    r.stressedWord = word;
    r.error = message;
    return r;
}

StressResult StressResult::fromJson(const Json &value)
{
    const Json &obj = jsonread::object(value, "StressResult");
    StressResult r;
    r.success = jsonread::boolean(obj, "success");
    r.originalWord = jsonread::text(obj, "original_word");
    r.stressedWord = jsonread::text(obj, "stressed_word");
    r.hasStress = jsonread::boolean(obj, "has_stress");
    r.confidence = jsonread::real(obj, "confidence");
    // The origin is always this app, whatever the server says.
    r.source = QStringLiteral("Zorvik");
    r.alternatives = jsonread::textList(obj, "alternatives");
    // Without a count the alternatives are counted: three of them and no stress_options_count give
    // 3.
    r.stressOptionsCount = int(jsonread::optInt(obj, "stress_options_count").value_or(r.alternatives.size()));
    // A flag that is present wins over the count, so false stays false even with three options.
    // Only without it does a count of 2 or more mean multi-stress.
    if (jsonread::member(obj, "is_multi_stress"))
        r.isMultiStress = jsonread::boolean(obj, "is_multi_stress");
    else
        r.isMultiStress = r.stressOptionsCount > 1;
    r.error = jsonread::optText(obj, "error");
    return r;
}

Json StressResult::toJson() const
{
    Json j = Json::object();
    j["success"] = success;
    j["original_word"] = toStdString(originalWord);
    j["stressed_word"] = toStdString(stressedWord);
    j["has_stress"] = hasStress;
    j["confidence"] = confidence;
    j["source"] = toStdString(source);
    j["alternatives"] = jsonwrite::textList(alternatives);
    j["stress_options_count"] = stressOptionsCount;
    j["is_multi_stress"] = isMultiStress;
    return j;
}

BatchStressResult BatchStressResult::makeError(const QString &message)
{
    BatchStressResult r;
    r.error = message;
    return r;
}

BatchStressResult BatchStressResult::fromJson(const Json &value)
{
    const Json &obj = jsonread::object(value, "BatchStressResult");
    BatchStressResult r;
    r.success = jsonread::boolean(obj, "success");
    r.results = jsonread::records<StressResult>(obj, "results");
    // Both totals are read and dropped; callers go by the results list.
    jsonread::optInt(obj, "total_count");
    jsonread::optInt(obj, "processed_count");
    r.error = jsonread::optText(obj, "error");
    return r;
}
