/*
 * Turns case-relation answers into value types and writes them back, and tests part-of-speech
 * labels for verbs. CaseRelationResult::fromJson finds the array of relations and hands each item
 * to CaseRelation::fromJson, which in turn reads its examples through
 * CaseRelationExample::fromJson. The two inner readers report bad data by throwing, and the outer
 * one catches that for each relation. The CaseRelationPos functions work on plain strings and
 * share no state with the readers.
 */
#include "modules/dictionary/models/case_relation.h"

#include <initializer_list>

namespace {

/// The first of `keys` present and not null, as a text (another kind throws).
QString caseRelFirstText(const Json &obj, std::initializer_list<const char *> keys)
{
    // The order of `keys` is the order of preference. A null value falls through to the next
    // spelling, but a present empty string ends the search.
    for (const char *key : keys) {
        if (jsonread::member(obj, key))
            return jsonread::text(obj, key);
    }
    return {};
}

bool caseRelHasAny(const Json &obj, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (jsonread::member(obj, key))
            return true;
    }
    return false;
}

} // namespace

CaseRelationExample CaseRelationExample::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "case relation example");
    CaseRelationExample e;
    e.rerororExample
        = caseRelFirstText(obj, { "rerororExample", "reroror", "rerororText", "reroror_example", "example", "text" });
    e.chineseTranslation = caseRelFirstText(
        obj, { "chineseTranslation", "chinese", "chineseText", "chinese_example", "translation", "translate" });
    return e;
}

// Writes "reroror" and "chinese", which are among the spellings fromJson accepts, so the output
// can be read back.
Json CaseRelationExample::toJson() const
{
    Json out = Json::object();
    out["reroror"] = toStdString(rerororExample);
    out["chinese"] = toStdString(chineseTranslation);
    return out;
}

CaseRelation CaseRelation::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "case relation");
    CaseRelation r;
    r.caseDescription = caseRelFirstText(obj, { "caseDescription", "case_description" });
    r.meaning = jsonread::text(obj, "meaning");
    const Json *examples = jsonread::member(obj, "examples");
    // An "examples" array settles the matter even when it is empty; the flat form is tried only
    // without one. A bad example throws out of this function, so the caller loses the whole
    // relation.
    if (examples && examples->is_array()) {
        for (const Json &item : *examples)
            r.examples.append(CaseRelationExample::fromJson(item));
    } else if (caseRelHasAny(obj, { "rerororExample", "chineseTranslation" })) {
        // A flat relation carries its one example itself.
        r.examples.append(CaseRelationExample::fromJson(obj));
    }
    return r;
}

Json CaseRelation::toJson() const
{
    Json out = Json::object();
    out["caseDescription"] = toStdString(caseDescription);
    out["meaning"] = toStdString(meaning);
    Json list = Json::array();
    for (const CaseRelationExample &e : examples)
        list.push_back(e.toJson());
    out["examples"] = std::move(list);
    return out;
}

CaseRelationResult CaseRelationResult::fromJson(const Json &data)
{
    const Json *list = nullptr;
    if (data.is_array()) {
        list = &data;
    } else if (data.is_object()) {
        // The first key with a non-null value wins: { "caseRelations": null, "data": [...] } reads
        // "data". The kind check sits outside the per-item try below, so its error reaches the
        // caller.
        for (const char *key : { "caseRelations", "data", "relations" }) {
            if (const Json *v = jsonread::member(data, key)) {
                if (!v->is_array())
                    throw JsonDecodeError(std::string("\"") + key + "\": expected an array, got " + jsonTypeName(*v));
                list = v;
                break;
            }
        }
    }
    CaseRelationResult result;
    if (!list)
        return result;
    for (const Json &item : *list) {
        try {
            result.caseRelations.append(CaseRelation::fromJson(item));
        } catch (const JsonDecodeError &) {
            // An unreadable relation is dropped; the readable ones stay.
        }
    }
    return result;
}

Json CaseRelationResult::toJson() const
{
    Json list = Json::array();
    for (const CaseRelation &r : caseRelations)
        list.push_back(r.toJson());
    Json out = Json::object();
    out["caseRelations"] = std::move(list);
    return out;
}

namespace CaseRelationPos {

bool _isVerb(const QString &partOfSpeech)
{
    if (partOfSpeech.isEmpty())
        return false;
    const QString lower = partOfSpeech.toLower();
    // "verb" inside "adverb" and "v." inside "adv." do not count.
    QString withoutAdverb = lower;
    // Works on a copy, since the later tests need the full text: "adverb" becomes "" and fails,
    // while "verb, adverb" becomes "verb, " and passes.
    withoutAdverb.remove(QStringLiteral("adverb"));
    if (withoutAdverb.contains(QStringLiteral("verb")))
        return true;
    QString withoutAdv = lower;
    withoutAdv.remove(QStringLiteral("adv."));
    if (withoutAdv.contains(QStringLiteral("v.")))
        return true;
    // "vi." and "vt." need their own entries because neither contains "v.". The entries are lower
    // case to match `lower`.
    for (const char16_t *part : { u"动词", u"глагол", u"vi.", u"vt.", u"infn", u"prtf", u"prts", u"grnd" }) {
        if (lower.contains(QString::fromUtf16(part)))
            return true;
    }
    return false;
}

QString _convertMorphologyPosToPartOfSpeech(const QString &tag)
{
    struct Rule {
        const char *part;
        const char *pos;
    };
    // Order matters, as the first part found wins: "NPRO" also contains "PRO", so it must come
    // earlier to give "noun" instead of "pronoun".
    static const Rule rules[] = {
        { "VERB", "verb" },
        { "INFN", "verb" },
        { "PRTF", "verb" },
        { "PRTS", "verb" },
        { "GRND", "verb" },
        { "NOUN", "noun" },
        { "NPRO", "noun" },
        { "ADJF", "adjective" },
        { "ADJS", "adjective" },
        { "COMP", "adjective" },
        { "SUPR", "adjective" },
        { "PRON", "pronoun" },
        { "PRO", "pronoun" },
        { "ADVB", "adverb" },
    };
    // Matches anywhere in the tag and in either case: "noun,masc" gives "noun". A tag such as
    // "PREP" matches no rule and comes back as it was.
    const QString upper = tag.toUpper();
    for (const Rule &rule : rules) {
        if (upper.contains(QLatin1String(rule.part)))
            return QLatin1String(rule.pos);
    }
    return tag;
}

} // namespace CaseRelationPos
