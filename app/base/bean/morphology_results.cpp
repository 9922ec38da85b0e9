/*
 * Decodes the morphology server's answers, from single cells and word forms up to whole results;
 * nothing is encoded. Larger records hand their nested objects to the fromJson of the nested type,
 * and the helpers at the top hold what several records share. Reads whose result is cast to void
 * still matter: they make a wrongly typed value fail the answer although nothing stores it.
 * Suggestions are the exception to this strictness, since readSuggestions passes over what it
 * cannot use.
 */
#include "base/bean/morphology_results.h"

namespace {

/// The language keys default to "ru" when missing or null.
QString morphLanguage(const Json &obj)
{
    // The fallback replaces only an absent value; another language code is returned as sent.
    // Callers that discard the result make the call for the kind check inside optText.
    return jsonread::optText(obj, "language").value_or(QStringLiteral("ru"));
}

/// Checks kinds of keys that are read but not kept.
void morphCheckTexts(const Json &obj, std::initializer_list<const char *> keys)
{
    // An absent key passes, so the list names keys that may occur, not keys that must.
    for (const char *key : keys)
        (void)jsonread::optText(obj, key);
}

// Keeps an absent record apart from an empty one: without the key the result is nullopt, while {}
// gives a record filled with defaults.
template <class T> std::optional<T> morphOptRecord(const Json &obj, const char *key)
{
    const Json *v = jsonread::member(obj, key);
    if (!v)
        return std::nullopt;
    return T::fromJson(*v);
}

/// A block that is absent reads as if it were an empty object.
template <class T> T morphBlock(const Json &obj, const char *key)
{
    // Decoding an empty object, rather than returning T{}, sends an absent block through the same
    // code as a present one, so defaults set during decoding, such as the language, apply to both.
    const Json *v = jsonread::member(obj, key);
    return v ? T::fromJson(*v) : T::fromJson(Json::object());
}

// Fills the fields that both table types inherit from DeclensionTableData. It is a template over
// the target, so each fromJson can pass its own result type. Errors name "declension" for either
// table.
template <class T> void morphReadTable(const Json &json, T &out)
{
    const Json &obj = jsonread::object(json, "declension");
    out.input = jsonread::text(obj, "input");
    (void)morphLanguage(obj);
    out.normalForm = jsonread::text(obj, "normal_form");
    out.pos = jsonread::text(obj, "pos");
    out.cells = jsonread::records<DeclensionCell>(obj, "cells");
}

// Expects an object the caller has already checked. It fills the fields that the two comprehensive
// results have in common and leaves the language to them, because only one of them has a member
// for it.
template <class T> void morphReadChanges(const Json &obj, T &out)
{
    out.input = jsonread::text(obj, "input");
    out.normalForm = jsonread::text(obj, "normal_form");
    out.pos = jsonread::text(obj, "pos");
    out.nounDeclension = morphOptRecord<DeclensionResult>(obj, "noun_declension");
    out.adjectiveDeclension = morphOptRecord<AdjectiveDeclensionResult>(obj, "adjective_declension");
    out.verbConjugation = morphOptRecord<VerbConjugationResult>(obj, "verb_conjugation");
}

// Tells a missing flag from a false one: {"short": false} gives false and {} gives nullopt. A
// plain boolean read returns a bool and could not express the difference.
std::optional<bool> morphOptFlag(const Json &obj, const char *key)
{
    if (!jsonread::member(obj, key))
        return std::nullopt;
    return jsonread::boolean(obj, key);
}

} // namespace

PosTag PosTag::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "pos_tags[]");
    PosTag t;
    t.word = jsonread::text(obj, "word");
    (void)jsonread::text(obj, "normal_form");
    t.pos = jsonread::text(obj, "pos");
    (void)jsonread::text(obj, "tag");
    (void)jsonread::real(obj, "score");
    (void)jsonread::boolean(obj, "is_known");
    t.grammemes = jsonread::textList(obj, "grammemes");
    (void)jsonread::textList(obj, "cyr_grammemes");
    // These grammatical details are not stored separately; of the grammatical tags, PosTag keeps
    // only the part of speech and the grammemes list.
    morphCheckTexts(obj, { "case", "gender", "number", "person", "tense", "aspect", "voice", "mood", "animacy" });
    return t;
}

PosTaggingData PosTaggingData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "pos_tagging");
    (void)jsonread::text(obj, "input");
    (void)morphLanguage(obj);
    PosTaggingData d;
    d.posTags = jsonread::records<PosTag>(obj, "pos_tags");
    (void)jsonread::boolean(obj, "is_known");
    return d;
}

DeclensionCell DeclensionCell::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "cells[]");
    DeclensionCell c;
    c.grammaticalCase = jsonread::optText(obj, "case");
    c.number = jsonread::optText(obj, "number");
    c.gender = jsonread::optText(obj, "gender");
    // The form is plain text and becomes empty when missing, whereas the three attributes above
    // stay unset, so a reader can tell that an attribute was not given.
    c.form = jsonread::text(obj, "form");
    return c;
}

DeclensionResult DeclensionResult::fromJson(const Json &json)
{
    DeclensionResult r;
    morphReadTable(json, r);
    return r;
}

AdjectiveDeclensionResult AdjectiveDeclensionResult::fromJson(const Json &json)
{
    AdjectiveDeclensionResult r;
    morphReadTable(json, r);
    return r;
}

ConjugationCell ConjugationCell::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "cells[]");
    ConjugationCell c;
    c.type = jsonread::optText(obj, "type");
    c.tense = jsonread::optText(obj, "tense");
    c.person = jsonread::optText(obj, "person");
    c.number = jsonread::optText(obj, "number");
    c.gender = jsonread::optText(obj, "gender");
    // Unlike in a declension cell, the form itself is optional here, so code that shows a cell
    // must handle one without a form.
    c.form = jsonread::optText(obj, "form");
    c.aspect = jsonread::optText(obj, "aspect");
    c.voice = jsonread::optText(obj, "voice");
    c.grammaticalCase = jsonread::optText(obj, "case");
    c.animacy = jsonread::optText(obj, "animacy");
    c.isShort = morphOptFlag(obj, "short");
    c.variant = morphOptFlag(obj, "variant");
    return c;
}

VerbConjugationResult VerbConjugationResult::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "verb_conjugation");
    VerbConjugationResult r;
    r.input = jsonread::text(obj, "input");
    (void)morphLanguage(obj);
    r.normalForm = jsonread::text(obj, "normal_form");
    r.pos = jsonread::text(obj, "pos");
    r.aspect = jsonread::optText(obj, "aspect");
    r.cells = jsonread::records<ConjugationCell>(obj, "cells");
    return r;
}

ComprehensiveChangesData ComprehensiveChangesData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "comprehensive_changes");
    ComprehensiveChangesData d;
    morphReadChanges(obj, d);
    // Read after the shared fields because morphReadChanges does not touch it; without this line
    // the member would stay at its "ru" initialiser whatever the server sent.
    d.language = morphLanguage(obj);
    return d;
}

ComprehensiveChangesResult ComprehensiveChangesResult::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "comprehensive_changes");
    ComprehensiveChangesResult r;
    morphReadChanges(obj, r);
    (void)morphLanguage(obj);
    return r;
}

LexemeForm LexemeForm::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "lexeme_forms[]");
    LexemeForm f;
    f.word = jsonread::text(obj, "word");
    (void)jsonread::text(obj, "tag");
    (void)jsonread::textList(obj, "grammemes");
    return f;
}

Lexeme Lexeme::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "lexemes[]");
    Lexeme l;
    l.word = jsonread::text(obj, "word");
    l.lexemeForms = jsonread::records<LexemeForm>(obj, "lexeme_forms");
    (void)jsonread::integer(obj, "total_forms");
    return l;
}

namespace {
/// Stems are checked for their kinds only: nothing reads them.
struct MorphStemCheck {
    // Gives jsonread::records an element type to decode into. A badly typed stem throws from here,
    // and the list of empty structs that results is dropped by the caller.
    static MorphStemCheck fromJson(const Json &json)
    {
        const Json &obj = jsonread::object(json, "stems[]");
        morphCheckTexts(obj, { "word", "stem", "pos" });
        (void)jsonread::real(obj, "score");
        return {};
    }
};
} // namespace

StemLexemeData StemLexemeData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "stem_lexeme");
    (void)jsonread::text(obj, "input");
    (void)morphLanguage(obj);
    (void)jsonread::records<MorphStemCheck>(obj, "stems");
    StemLexemeData d;
    d.lexemes = jsonread::records<Lexeme>(obj, "lexemes");
    return d;
}

NormalFormsData NormalFormsData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "normal_forms");
    (void)jsonread::text(obj, "input");
    (void)morphLanguage(obj);
    NormalFormsData d;
    d.normalForms = jsonread::textList(obj, "normal_forms");
    (void)jsonread::integer(obj, "count");
    return d;
}

// Collects suggestions in server order, without removing duplicates. For example, ["дом", {"word":
// "том"}, {"suggestion": "ком"}, 5] gives дом, том, ком: the number is neither a string nor an
// object and is passed over.
QStringList readSuggestions(const Json &obj)
{
    QStringList out;
    const auto it = obj.find("suggestions");
    // Returning early keeps a missing key, a null or a single string from throwing, which a strict
    // list read would do for the string.
    if (it == obj.end() || !it->is_array())
        return out;
    for (const Json &item : *it) {
        if (item.is_string()) {
            out.append(toQString(item.get_ref<const std::string &>()));
            continue;
        }
        if (!item.is_object())
            continue;
        const Json *value = jsonread::member(item, "word");
        // "word" takes precedence; "suggestion" is consulted only when "word" gives no value. A
        // "word" of another type is therefore not replaced by "suggestion": the item adds nothing.
        if (!value)
            value = jsonread::member(item, "suggestion");
        if (!value) {
            // An object with neither key is not dropped: its text form goes into the list as a
            // suggestion.
            out.append(jsonread::textForm(item));
            continue;
        }
        if (value->is_string())
            out.append(toQString(value->get_ref<const std::string &>()));
    }
    return out;
}

SpellCheckData SpellCheckData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "spell_check");
    SpellCheckData d;
    d.suggestions = readSuggestions(obj);
    (void)jsonread::text(obj, "input");
    (void)morphLanguage(obj);
    (void)jsonread::boolean(obj, "is_known");
    return d;
}

SpellCheckResult SpellCheckResult::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "spell check answer");
    SpellCheckResult r;
    r.suggestions = readSuggestions(obj);
    (void)jsonread::text(obj, "input");
    (void)morphLanguage(obj);
    // Kept here, while SpellCheckData reads the same key only to check it.
    r.isKnown = jsonread::boolean(obj, "is_known");
    return r;
}

SmartAnalysisData SmartAnalysisData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "analysis");
    SmartAnalysisData d;
    // The five blocks are decoded in turn, and an exception from one leaves the function, so no
    // partly filled analysis is returned.
    d.posTagging = morphBlock<PosTaggingData>(obj, "pos_tagging");
    d.comprehensiveChanges = morphBlock<ComprehensiveChangesData>(obj, "comprehensive_changes");
    d.stemLexeme = morphBlock<StemLexemeData>(obj, "stem_lexeme");
    d.normalForms = morphBlock<NormalFormsData>(obj, "normal_forms");
    d.spellCheck = morphBlock<SpellCheckData>(obj, "spell_check");
    return d;
}

SmartAnalysisResult SmartAnalysisResult::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "smart analysis answer");
    SmartAnalysisResult r;
    r.input = jsonread::text(obj, "input");
    r.language = morphLanguage(obj);
    r.isKnown = jsonread::boolean(obj, "is_known");
    r.primaryPos = jsonread::text(obj, "primary_pos");
    r.confidence = jsonread::real(obj, "confidence");
    // When "analysis" is absent, the empty object passed on makes each of its five blocks read as
    // empty too, so callers can walk the whole tree without null checks.
    r.analysis = morphBlock<SmartAnalysisData>(obj, "analysis");
    return r;
}

AspectPair AspectPair::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "aspect_pair");
    AspectPair p;
    p.aspect = jsonread::text(obj, "aspect");
    p.word = jsonread::text(obj, "word");
    (void)jsonread::text(obj, "tag");
    (void)jsonread::real(obj, "score");
    return p;
}

QString RootAspectAnalysis::aspectName() const
{
    if (!aspect)
        return {};
    // The comparison is exact and case-sensitive: "perf" gives the first name, while "impf",
    // "PERF" or an empty string gives the second.
    return *aspect == QLatin1String("perf") ? QStringLiteral(u"完成体") : QStringLiteral(u"未完成体");
}

RootAspectAnalysis RootAspectAnalysis::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "root_analysis[]");
    RootAspectAnalysis a;
    a.word = jsonread::text(obj, "word");
    a.normalForm = jsonread::text(obj, "normal_form");
    a.pos = jsonread::text(obj, "pos");
    (void)jsonread::text(obj, "tag");
    (void)jsonread::real(obj, "score");
    (void)jsonread::boolean(obj, "is_known");
    a.root = jsonread::text(obj, "root");
    a.stem = jsonread::text(obj, "stem");
    a.aspect = jsonread::optText(obj, "aspect");
    // Stays unset when the server names no partner verb, so test it before use.
    a.aspectPair = morphOptRecord<AspectPair>(obj, "aspect_pair");
    a.grammemes = jsonread::textList(obj, "grammemes");
    morphCheckTexts(obj, { "case", "gender", "number", "tense", "person" });
    return a;
}

RootAspectAnalysisResult RootAspectAnalysisResult::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "root aspect answer");
    RootAspectAnalysisResult r;
    r.input = jsonread::text(obj, "input");
    (void)morphLanguage(obj);
    r.isKnown = jsonread::boolean(obj, "is_known");
    // An absent list reads as empty; isKnown is taken from its own key and not derived from this
    // list.
    r.rootAnalysis = jsonread::records<RootAspectAnalysis>(obj, "root_analysis");
    return r;
}
