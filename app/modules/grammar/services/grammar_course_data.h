/*
 * Declares the calls that hand out the grammar course as lists of topics, examples and rules. The
 * classes have no fields and only static functions, so no object is needed; they act as namespaces
 * whose names match the stems of the course's JSON files. GrammarCourseRepository keys an example
 * or rule list as "<Class>.<operation>" and a topic list by the file stem alone, which makes a
 * class name part of the data's layout too. Lists are returned by value, so a caller may sort or
 * edit its result without changing the stored course.
 */
#pragma once

#include "modules/grammar/models/grammar_topic.h"

#include <QList>

// The holder classes of the grammar course. Each operation returns a new list built from the
// course data (GrammarCourseRepository); a list whose file is missing or broken comes back empty.

class GrammarDataExpansion {
public:
    // An empty result does not tell why it is empty. GrammarCourseRepository::report tells an
    // absent file from a broken one, and hasExamples tells an absent list from one that is present
    // with no entries.
    static QList<GrammarExample> getNounCasesExamples();
    static QList<GrammarExample> getNounGenderNumberExamples();
    static QList<GrammarExample> getNounDeclensionTypesExamples();
    static QList<GrammarExample> getVerbAspectsExamples();
    static QList<GrammarExample> getAdjectiveAgreementExamples();
    static QList<GrammarExample> getWordOrderExamples();
    static QList<GrammarExample> getPronounExamples();
    static QList<GrammarExample> getPronounDeclensionExamples();
    static QList<GrammarExample> getDemonstrativePronounsExamples();
    static QList<GrammarExample> getNumeralExamples();
    static QList<GrammarExample> getOrdinalNumeralsExamples();
    static QList<GrammarExample> getNumeralSpecialUsageExamples();
    static QList<GrammarExample> getPrepositionExamples();
    static QList<GrammarExample> getPrepositionSemanticsExamples();
    static QList<GrammarExample> getCompoundPrepositionsExamples();
};

// One format fault in examples/GrammarDataExpansionPart2.json drops the lists of this group
// together, while the groups kept in other files stay available.
class GrammarDataExpansionPart2 {
public:
    static QList<GrammarExample> getPassiveVoiceExamples();
    static QList<GrammarExample> getConditionalExamples();
    static QList<GrammarExample> getComparativeExamples();
    static QList<GrammarExample> getComplexSentenceExamples();
    static QList<GrammarExample> getMoodModalityExamples();
    static QList<GrammarExample> getLexicalGrammarExamples();
    static QList<GrammarExample> getWordCollocationExamples();
    static QList<GrammarExample> getSynonymsAnalysisExamples();
    static QList<GrammarExample> getSemanticClassificationExamples();
    static QList<GrammarExample> getTerminologyIdiomsExamples();
};

// The key prefix comes from the file, not from this declaration:
// examples/GrammarDataExpansionPart3.json gives "GrammarDataExpansionPart3", then a dot and the
// operation text found in the file.
class GrammarDataExpansionPart3 {
public:
    static QList<GrammarExample> getParticipleExamples();
    static QList<GrammarExample> getGerundExamples();
    static QList<GrammarExample> getPhoneticGrammarExamples();
    static QList<GrammarExample> getStressPatternsExamples();
    static QList<GrammarExample> getIntonationPatternsExamples();
    static QList<GrammarExample> getPhoneticAssimilationExamples();
    static QList<GrammarExample> getPronunciationTechniquesExamples();
    static QList<GrammarExample> getStylisticGrammarExamples();
    static QList<GrammarExample> getFormalStyleExamples();
    static QList<GrammarExample> getColloquialFeaturesExamples();
    static QList<GrammarExample> getWrittenStandardsExamples();
    static QList<GrammarExample> getRegisterDifferencesExamples();
    static QList<GrammarExample> getMotionVerbExamples();
    static QList<GrammarExample> getImpersonalExamples();
    static QList<GrammarExample> getReportedSpeechExamples();
    static QList<GrammarExample> getHypotheticalWishesExamples();
    static QList<GrammarExample> getEmphasisFocusExamples();
};

// This name has both a topic file and an example file, and they succeed or fail separately. If
// only the example file fails, the topics still load, but those that name one of its lists carry
// no examples.
class GrammarDataExpansionPart4 {
public:
    // Each topic's examples and rules are filled in when the course is loaded, so a caller need
    // not look them up by list name.
    static QList<GrammarTopic> getNewTopics();
    static QList<GrammarExample> getActionVerbExamples();
    // Differs by one letter from getMotionVerbExamples in GrammarDataExpansionPart3. The class
    // prefix in the key keeps the two lists apart, so check the class as well as the function name
    // when changing a call.
    static QList<GrammarExample> getMotionVerbsExamples();
    static QList<GrammarExample> getImpersonalSentencesExamples();
    static QList<GrammarExample> getParticlesExamples();
    static QList<GrammarExample> getVerbPrefixExamples();
    static QList<GrammarExample> getAdverbExamples();
    static QList<GrammarExample> getAdjectiveShortFormExamples();
    static QList<GrammarExample> getNounPluralExamples();
};

// Like GrammarDataExpansionPart4, this name stands for two files with the same stem, one under
// topics/ and one under examples/. The repository stores them in separate tables, so the shared
// stem causes no clash.
class GrammarDataExpansionPart5 {
public:
    static QList<GrammarTopic> getUncommonTopics();
    static QList<GrammarExample> getParentheticalWordsExamples();
    static QList<GrammarExample> getAppositionExamples();
    static QList<GrammarExample> getDetachedAttributesExamples();
    static QList<GrammarExample> getDetachedAdverbialsExamples();
    static QList<GrammarExample> getDirectIndirectSpeechExamples();
    static QList<GrammarExample> getInterjectionExamples();
    static QList<GrammarExample> getConjunctionsExamples();
    static QList<GrammarExample> getComparativeStructuresExamples();
    static QList<GrammarExample> getNegativeStructuresExamples();
    static QList<GrammarExample> getEllipticalSentencesExamples();
    static QList<GrammarExample> getInversionExamples();
    static QList<GrammarExample> getInfinitiveSentencesExamples();
    static QList<GrammarExample> getNominativeSentencesExamples();
    static QList<GrammarExample> getTwoPartOnePartSentencesExamples();
    static QList<GrammarExample> getVerbVoiceExamples();
    static QList<GrammarExample> getVerbMoodExamples();
    static QList<GrammarExample> getCollectiveNumeralsExamples();
    static QList<GrammarExample> getFractionalNumeralsExamples();
};

// Rule lists live in a table of their own: hasRules finds them, hasExamples does not, even for the
// same key.
class GrammarRulesExpansion {
public:
    static QList<GrammarRule> getNounCasesRules();
    static QList<GrammarRule> getVerbAspectsRules();
    static QList<GrammarRule> getAdjectiveAgreementRules();
    static QList<GrammarRule> getWordOrderRules();
    static QList<GrammarRule> getPronounRules();
    static QList<GrammarRule> getNumeralRules();
    static QList<GrammarRule> getPrepositionRules();
    static QList<GrammarRule> getTenseRules();
    static QList<GrammarRule> getVoiceRules();
    static QList<GrammarRule> getActionVerbRules();
};

class GrammarRulesExpansion2 {
public:
    static QList<GrammarRule> getConditionalsRules();
    static QList<GrammarRule> getComparisonRules();
    static QList<GrammarRule> getGerundRules();
    static QList<GrammarRule> getComplexSentenceRules();
    static QList<GrammarRule> getMoodModalityRules();
};

class GrammarRulesExpansion3 {
public:
    static QList<GrammarRule> getParticipleDetailedRules();
    static QList<GrammarRule> getMotionVerbRules();
    static QList<GrammarRule> getImpersonalRules();
    static QList<GrammarRule> getReportedSpeechRules();
    static QList<GrammarRule> getHypotheticalRules();
    static QList<GrammarRule> getEmphasisRules();
    static QList<GrammarRule> getLexicalGrammarRules();
    static QList<GrammarRule> getPhoneticGrammarRules();
    static QList<GrammarRule> getStylisticGrammarRules();
};

class GrammarDeclensionMethods {
public:
    static QList<GrammarRule> getDeclensionMethodRules();
};

// No example or rule file has this stem, so these topics either carry their examples and rules
// inline or name lists that belong to other classes.
class AdvancedGrammarTopics {
public:
    static QList<GrammarTopic> getAdvancedTopics();
};

// As with AdvancedGrammarTopics, only a topic file has this stem; a failure in another class's
// list file can therefore leave some of these topics without examples or rules.
class GrammarRulesDetailed {
public:
    static QList<GrammarTopic> getDetailedTopics();
};

/// The 21 base topics, which have no builder of their own (the catalogue assembly makes them).
QList<GrammarTopic> grammarBaseTopics();
