/*
 * Converts the walkman's settings to and from JSON and makes changed copies of them. fromJson
 * starts with a default record and replaces the fields the JSON provides, with intOr and boolOr
 * checking types on the way. toJson writes the fields under the same keys, so its output can be
 * read back.
 */
#include "modules/walkman/models/walkman_config.h"

namespace {

int intOr(const Json &obj, const char *key, int fallback)
{
    const Json *value = jsonread::member(obj, key);
    if (!value)
        return fallback;
    // Tests the stored type, not the value: 2 passes, 2.0 throws.
    if (!value->is_number_integer())
        throw JsonDecodeError(std::string(key) + ": expected an integer, got " + jsonTypeName(*value));
    return value->get<int>();
}

bool boolOr(const Json &obj, const char *key, bool fallback)
{
    const Json *value = jsonread::member(obj, key);
    if (!value)
        return fallback;
    // Numbers are not converted, so a switch stored as 0 or 1 throws.
    if (!value->is_boolean())
        throw JsonDecodeError(std::string(key) + ": expected a boolean, got " + jsonTypeName(*value));
    return value->get<bool>();
}

} // namespace

WalkmanConfig WalkmanConfig::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "walkman_config");
    // Its initial values serve as the fallbacks below, so a default is changed in the header
    // alone.
    WalkmanConfig c;
    c.repeatCount = intOr(obj, "repeatCount", c.repeatCount);
    c.showWordInfo = boolOr(obj, "showWordInfo", c.showWordInfo);
    c.autoPlayNext = boolOr(obj, "autoPlayNext", c.autoPlayNext);
    if (const Json *speed = jsonread::member(obj, "playbackSpeed")) {
        // Unlike the counts, the speed may be stored as a whole number: 2 is read as 2.0.
        if (!speed->is_number())
            throw JsonDecodeError(std::string("playbackSpeed: expected a number, got ") + jsonTypeName(*speed));
        c.playbackSpeed = speed->get<double>();
    }
    c.wordInterval = intOr(obj, "wordInterval", c.wordInterval);
    c.spellLettersEnabled = boolOr(obj, "spellLettersEnabled", c.spellLettersEnabled);
    c.skipExamples = boolOr(obj, "skipExamples", c.skipExamples);
    c.onlyPlayWord = boolOr(obj, "onlyPlayWord", c.onlyPlayWord);
    return c;
}

Json WalkmanConfig::toJson() const
{
    // The keys must match those in fromJson; one renamed only here would not fail on reading but
    // quietly fall back to its default.
    Json out = Json::object();
    out["repeatCount"] = repeatCount;
    out["showWordInfo"] = showWordInfo;
    out["autoPlayNext"] = autoPlayNext;
    out["playbackSpeed"] = playbackSpeed;
    out["wordInterval"] = wordInterval;
    out["spellLettersEnabled"] = spellLettersEnabled;
    out["skipExamples"] = skipExamples;
    out["onlyPlayWord"] = onlyPlayWord;
    return out;
}

WalkmanConfig WalkmanConfig::copyWith(const Changes &changes) const
{
    // Starting from a copy is what carries showWordInfo over.
    WalkmanConfig c = *this;
    // An empty optional keeps the current value, while a set one wins even when it holds false or
    // 0.
    c.autoPlayNext = changes.autoPlayNext.value_or(autoPlayNext);
    c.onlyPlayWord = changes.onlyPlayWord.value_or(onlyPlayWord);
    c.playbackSpeed = changes.playbackSpeed.value_or(playbackSpeed);
    c.repeatCount = changes.repeatCount.value_or(repeatCount);
    c.skipExamples = changes.skipExamples.value_or(skipExamples);
    c.spellLettersEnabled = changes.spellLettersEnabled.value_or(spellLettersEnabled);
    c.wordInterval = changes.wordInterval.value_or(wordInterval);
    return c;
}
