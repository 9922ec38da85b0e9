/*
 * Answers requests for grammar examples, rules and topics by forwarding each one to
 * GrammarCourseRepository under a fixed text key. A public function passes its key to one of three
 * local helpers, chosen by the type of the result, and the helper queries the repository instance
 * and hands the list back. No course content, cache or other state is held here, so each call goes
 * to the repository again. The compiler does not compare keys with function names: a misspelt key
 * still builds and shows up only when the lookup runs.
 */
#include "modules/grammar/services/grammar_course_data.h"

#include "modules/grammar/services/grammar_course_repository.h"

namespace {

// Turns a literal key into a repository lookup for examples. It adds no check and no fallback, so
// whatever the repository gives for a name it does not hold reaches the caller unchanged. Internal
// linkage, from the unnamed namespace, keeps the helper out of reach of other translation units,
// so they go through the public functions.
QList<GrammarExample> courseExamples(const char *list)
{
    // QLatin1String only wraps the pointer and measures up to the terminating zero; it does not
    // copy the characters. That suits string literals, which live for the whole run. A key built
    // in a temporary buffer would have to outlive every use of the view. Bytes are read as
    // Latin-1, so keys should stay plain ASCII, as they are below.
    return GrammarCourseRepository::instance().examples(QLatin1String(list));
}

// Same path as courseExamples, but it asks for rules. The element type differs, so a rule key
// given to the examples helper would still compile inside that helper and simply query the wrong
// kind of list; the return type of the public function is what exposes such a mix-up.
QList<GrammarRule> courseRules(const char *list)
{
    return GrammarCourseRepository::instance().rules(QLatin1String(list));
}

// Topics are looked up by the name of their builder, not by a "Class.method" name. The keys passed
// in are a bare class name, such as "GrammarDataExpansionPart4", or the word "base".
QList<GrammarTopic> courseTopics(const char *builder)
{
    return GrammarCourseRepository::instance().topics(QLatin1String(builder));
}

} // namespace

// The key repeats the qualified function name with a dot in place of "::", here
// "GrammarDataExpansion.getNounCasesExamples". The example and rule functions below all follow
// this pattern. Renaming a function does not rename its list: change the key only together with
// the name the repository knows. The list is returned by value, and QList shares its data until
// written to, so handing it on is cheap and a caller that edits its list detaches from the shared
// data.
QList<GrammarExample> GrammarDataExpansion::getNounCasesExamples()
{
    return courseExamples("GrammarDataExpansion.getNounCasesExamples");
}

QList<GrammarExample> GrammarDataExpansion::getNounGenderNumberExamples()
{
    return courseExamples("GrammarDataExpansion.getNounGenderNumberExamples");
}

QList<GrammarExample> GrammarDataExpansion::getNounDeclensionTypesExamples()
{
    return courseExamples("GrammarDataExpansion.getNounDeclensionTypesExamples");
}

QList<GrammarExample> GrammarDataExpansion::getVerbAspectsExamples()
{
    return courseExamples("GrammarDataExpansion.getVerbAspectsExamples");
}

QList<GrammarExample> GrammarDataExpansion::getAdjectiveAgreementExamples()
{
    return courseExamples("GrammarDataExpansion.getAdjectiveAgreementExamples");
}

QList<GrammarExample> GrammarDataExpansion::getWordOrderExamples()
{
    return courseExamples("GrammarDataExpansion.getWordOrderExamples");
}

// The general pronoun list, the declension list and the demonstrative list are three separate
// lookups. None of them merges or falls back to another, so a caller that wants all three has to
// ask for each.
QList<GrammarExample> GrammarDataExpansion::getPronounExamples()
{
    return courseExamples("GrammarDataExpansion.getPronounExamples");
}

QList<GrammarExample> GrammarDataExpansion::getPronounDeclensionExamples()
{
    return courseExamples("GrammarDataExpansion.getPronounDeclensionExamples");
}

QList<GrammarExample> GrammarDataExpansion::getDemonstrativePronounsExamples()
{
    return courseExamples("GrammarDataExpansion.getDemonstrativePronounsExamples");
}

// Numeral examples are split between classes: general, ordinal and special usage are here, while
// collective and fractional numerals are reached through GrammarDataExpansionPart5.
QList<GrammarExample> GrammarDataExpansion::getNumeralExamples()
{
    return courseExamples("GrammarDataExpansion.getNumeralExamples");
}

QList<GrammarExample> GrammarDataExpansion::getOrdinalNumeralsExamples()
{
    return courseExamples("GrammarDataExpansion.getOrdinalNumeralsExamples");
}

QList<GrammarExample> GrammarDataExpansion::getNumeralSpecialUsageExamples()
{
    return courseExamples("GrammarDataExpansion.getNumeralSpecialUsageExamples");
}

QList<GrammarExample> GrammarDataExpansion::getPrepositionExamples()
{
    return courseExamples("GrammarDataExpansion.getPrepositionExamples");
}

QList<GrammarExample> GrammarDataExpansion::getPrepositionSemanticsExamples()
{
    return courseExamples("GrammarDataExpansion.getPrepositionSemanticsExamples");
}

QList<GrammarExample> GrammarDataExpansion::getCompoundPrepositionsExamples()
{
    return courseExamples("GrammarDataExpansion.getCompoundPrepositionsExamples");
}

// From here the class name in the key carries the "Part2" suffix. The class part matters as much
// as the method part, so moving a function to another class changes the key the pattern calls for.
QList<GrammarExample> GrammarDataExpansionPart2::getPassiveVoiceExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getPassiveVoiceExamples");
}

QList<GrammarExample> GrammarDataExpansionPart2::getConditionalExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getConditionalExamples");
}

// Not the same list as getComparativeStructuresExamples in GrammarDataExpansionPart5; the two keys
// differ in both class and method.
QList<GrammarExample> GrammarDataExpansionPart2::getComparativeExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getComparativeExamples");
}

QList<GrammarExample> GrammarDataExpansionPart2::getComplexSentenceExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getComplexSentenceExamples");
}

QList<GrammarExample> GrammarDataExpansionPart2::getMoodModalityExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getMoodModalityExamples");
}

QList<GrammarExample> GrammarDataExpansionPart2::getLexicalGrammarExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getLexicalGrammarExamples");
}

QList<GrammarExample> GrammarDataExpansionPart2::getWordCollocationExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getWordCollocationExamples");
}

QList<GrammarExample> GrammarDataExpansionPart2::getSynonymsAnalysisExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getSynonymsAnalysisExamples");
}

QList<GrammarExample> GrammarDataExpansionPart2::getSemanticClassificationExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getSemanticClassificationExamples");
}

QList<GrammarExample> GrammarDataExpansionPart2::getTerminologyIdiomsExamples()
{
    return courseExamples("GrammarDataExpansionPart2.getTerminologyIdiomsExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getParticipleExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getParticipleExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getGerundExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getGerundExamples");
}

// This general phonetic list does not gather the stress, intonation, assimilation and
// pronunciation lists that follow; each of those has a key of its own.
QList<GrammarExample> GrammarDataExpansionPart3::getPhoneticGrammarExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getPhoneticGrammarExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getStressPatternsExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getStressPatternsExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getIntonationPatternsExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getIntonationPatternsExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getPhoneticAssimilationExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getPhoneticAssimilationExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getPronunciationTechniquesExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getPronunciationTechniquesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getStylisticGrammarExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getStylisticGrammarExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getFormalStyleExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getFormalStyleExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getColloquialFeaturesExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getColloquialFeaturesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getWrittenStandardsExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getWrittenStandardsExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getRegisterDifferencesExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getRegisterDifferencesExamples");
}

// Easily confused with GrammarDataExpansionPart4::getMotionVerbsExamples, whose name has an extra
// "s". The two use different keys, so swapping them compiles and returns the result of another
// lookup.
QList<GrammarExample> GrammarDataExpansionPart3::getMotionVerbExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getMotionVerbExamples");
}

// The similar getImpersonalSentencesExamples in GrammarDataExpansionPart4 is a separate lookup.
QList<GrammarExample> GrammarDataExpansionPart3::getImpersonalExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getImpersonalExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getReportedSpeechExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getReportedSpeechExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getHypotheticalWishesExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getHypotheticalWishesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart3::getEmphasisFocusExamples()
{
    return courseExamples("GrammarDataExpansionPart3.getEmphasisFocusExamples");
}

// The class name alone is the key, without "getNewTopics". This works as an identifier because the
// class has a single topic function here; a second one would need a different key to return
// anything else.
QList<GrammarTopic> GrammarDataExpansionPart4::getNewTopics()
{
    return courseTopics("GrammarDataExpansionPart4");
}

QList<GrammarExample> GrammarDataExpansionPart4::getActionVerbExamples()
{
    return courseExamples("GrammarDataExpansionPart4.getActionVerbExamples");
}

// The plural "Verbs" must stay in the key as well as in the name, since the singular form belongs
// to the Part3 list.
QList<GrammarExample> GrammarDataExpansionPart4::getMotionVerbsExamples()
{
    return courseExamples("GrammarDataExpansionPart4.getMotionVerbsExamples");
}

QList<GrammarExample> GrammarDataExpansionPart4::getImpersonalSentencesExamples()
{
    return courseExamples("GrammarDataExpansionPart4.getImpersonalSentencesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart4::getParticlesExamples()
{
    return courseExamples("GrammarDataExpansionPart4.getParticlesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart4::getVerbPrefixExamples()
{
    return courseExamples("GrammarDataExpansionPart4.getVerbPrefixExamples");
}

QList<GrammarExample> GrammarDataExpansionPart4::getAdverbExamples()
{
    return courseExamples("GrammarDataExpansionPart4.getAdverbExamples");
}

QList<GrammarExample> GrammarDataExpansionPart4::getAdjectiveShortFormExamples()
{
    return courseExamples("GrammarDataExpansionPart4.getAdjectiveShortFormExamples");
}

QList<GrammarExample> GrammarDataExpansionPart4::getNounPluralExamples()
{
    return courseExamples("GrammarDataExpansionPart4.getNounPluralExamples");
}

// Goes through the topics helper, so the key stops at the class name, unlike the example functions
// of the same class below.
QList<GrammarTopic> GrammarDataExpansionPart5::getUncommonTopics()
{
    return courseTopics("GrammarDataExpansionPart5");
}

QList<GrammarExample> GrammarDataExpansionPart5::getParentheticalWordsExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getParentheticalWordsExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getAppositionExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getAppositionExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getDetachedAttributesExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getDetachedAttributesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getDetachedAdverbialsExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getDetachedAdverbialsExamples");
}

// Separate from getReportedSpeechExamples in GrammarDataExpansionPart3, which queries its own
// list.
QList<GrammarExample> GrammarDataExpansionPart5::getDirectIndirectSpeechExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getDirectIndirectSpeechExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getInterjectionExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getInterjectionExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getConjunctionsExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getConjunctionsExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getComparativeStructuresExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getComparativeStructuresExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getNegativeStructuresExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getNegativeStructuresExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getEllipticalSentencesExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getEllipticalSentencesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getInversionExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getInversionExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getInfinitiveSentencesExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getInfinitiveSentencesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getNominativeSentencesExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getNominativeSentencesExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getTwoPartOnePartSentencesExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getTwoPartOnePartSentencesExamples");
}

// Distinct from getPassiveVoiceExamples in GrammarDataExpansionPart2, though both concern voice.
QList<GrammarExample> GrammarDataExpansionPart5::getVerbVoiceExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getVerbVoiceExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getVerbMoodExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getVerbMoodExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getCollectiveNumeralsExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getCollectiveNumeralsExamples");
}

QList<GrammarExample> GrammarDataExpansionPart5::getFractionalNumeralsExamples()
{
    return courseExamples("GrammarDataExpansionPart5.getFractionalNumeralsExamples");
}

// Rule keys start with "GrammarRulesExpansion", and the later classes add a bare 2 or 3, not
// "Part2" or "Part3" as the example classes do. A rule key therefore cannot be made by swapping
// one word in an example key.
QList<GrammarRule> GrammarRulesExpansion::getNounCasesRules()
{
    return courseRules("GrammarRulesExpansion.getNounCasesRules");
}

QList<GrammarRule> GrammarRulesExpansion::getVerbAspectsRules()
{
    return courseRules("GrammarRulesExpansion.getVerbAspectsRules");
}

QList<GrammarRule> GrammarRulesExpansion::getAdjectiveAgreementRules()
{
    return courseRules("GrammarRulesExpansion.getAdjectiveAgreementRules");
}

QList<GrammarRule> GrammarRulesExpansion::getWordOrderRules()
{
    return courseRules("GrammarRulesExpansion.getWordOrderRules");
}

QList<GrammarRule> GrammarRulesExpansion::getPronounRules()
{
    return courseRules("GrammarRulesExpansion.getPronounRules");
}

QList<GrammarRule> GrammarRulesExpansion::getNumeralRules()
{
    return courseRules("GrammarRulesExpansion.getNumeralRules");
}

QList<GrammarRule> GrammarRulesExpansion::getPrepositionRules()
{
    return courseRules("GrammarRulesExpansion.getPrepositionRules");
}

QList<GrammarRule> GrammarRulesExpansion::getTenseRules()
{
    return courseRules("GrammarRulesExpansion.getTenseRules");
}

QList<GrammarRule> GrammarRulesExpansion::getVoiceRules()
{
    return courseRules("GrammarRulesExpansion.getVoiceRules");
}

QList<GrammarRule> GrammarRulesExpansion::getActionVerbRules()
{
    return courseRules("GrammarRulesExpansion.getActionVerbRules");
}

// Rule and example names do not always match: this one says "Conditionals", while the examples are
// under getConditionalExamples in GrammarDataExpansionPart2.
QList<GrammarRule> GrammarRulesExpansion2::getConditionalsRules()
{
    return courseRules("GrammarRulesExpansion2.getConditionalsRules");
}

QList<GrammarRule> GrammarRulesExpansion2::getComparisonRules()
{
    return courseRules("GrammarRulesExpansion2.getComparisonRules");
}

QList<GrammarRule> GrammarRulesExpansion2::getGerundRules()
{
    return courseRules("GrammarRulesExpansion2.getGerundRules");
}

QList<GrammarRule> GrammarRulesExpansion2::getComplexSentenceRules()
{
    return courseRules("GrammarRulesExpansion2.getComplexSentenceRules");
}

QList<GrammarRule> GrammarRulesExpansion2::getMoodModalityRules()
{
    return courseRules("GrammarRulesExpansion2.getMoodModalityRules");
}

QList<GrammarRule> GrammarRulesExpansion3::getParticipleDetailedRules()
{
    return courseRules("GrammarRulesExpansion3.getParticipleDetailedRules");
}

QList<GrammarRule> GrammarRulesExpansion3::getMotionVerbRules()
{
    return courseRules("GrammarRulesExpansion3.getMotionVerbRules");
}

QList<GrammarRule> GrammarRulesExpansion3::getImpersonalRules()
{
    return courseRules("GrammarRulesExpansion3.getImpersonalRules");
}

QList<GrammarRule> GrammarRulesExpansion3::getReportedSpeechRules()
{
    return courseRules("GrammarRulesExpansion3.getReportedSpeechRules");
}

QList<GrammarRule> GrammarRulesExpansion3::getHypotheticalRules()
{
    return courseRules("GrammarRulesExpansion3.getHypotheticalRules");
}

QList<GrammarRule> GrammarRulesExpansion3::getEmphasisRules()
{
    return courseRules("GrammarRulesExpansion3.getEmphasisRules");
}

// The class numbers do not line up either: these rules sit in GrammarRulesExpansion3, but the
// lexical examples are in GrammarDataExpansionPart2.
QList<GrammarRule> GrammarRulesExpansion3::getLexicalGrammarRules()
{
    return courseRules("GrammarRulesExpansion3.getLexicalGrammarRules");
}

QList<GrammarRule> GrammarRulesExpansion3::getPhoneticGrammarRules()
{
    return courseRules("GrammarRulesExpansion3.getPhoneticGrammarRules");
}

QList<GrammarRule> GrammarRulesExpansion3::getStylisticGrammarRules()
{
    return courseRules("GrammarRulesExpansion3.getStylisticGrammarRules");
}

// The one rule function outside the GrammarRulesExpansion classes; its key still follows the
// "Class.method" pattern.
QList<GrammarRule> GrammarDeclensionMethods::getDeclensionMethodRules()
{
    return courseRules("GrammarDeclensionMethods.getDeclensionMethodRules");
}

QList<GrammarTopic> AdvancedGrammarTopics::getAdvancedTopics()
{
    return courseTopics("AdvancedGrammarTopics");
}

QList<GrammarTopic> GrammarRulesDetailed::getDetailedTopics()
{
    return courseTopics("GrammarRulesDetailed");
}

// A free function, so there is no class name to use as the builder key and the fixed word "base"
// takes its place. It returns that one set alone; the topics of the four classes above are not
// added to it.
QList<GrammarTopic> grammarBaseTopics()
{
    return courseTopics("base");
}
