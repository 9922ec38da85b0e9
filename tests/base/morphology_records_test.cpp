/*
 * Checks how answers about word forms, spelling, roots and declension are decoded from JSON. Short
 * literals are parsed by one helper and passed to the fromJson of the type under test, after which
 * either the fields or a JsonDecodeError is checked. Null or absent members fall back to defaults
 * and a value of the wrong kind fails the whole answer, while suggestion lists skip the entries
 * they cannot use. Fields where absence has a meaning are optional, and the tests keep that apart
 * from an empty value.
 */
#include "base/bean/analysis_data.h"
#include "base/bean/morphology_results.h"

#include <gtest/gtest.h>

namespace {

Json morphJson(const char *text)
{
    return Json::parse(text);
}

TEST(MorphologyRecords, AnEmptyAnswerDecodesWithEveryDefault)
{
    // Three ways of having no analysis: key absent, null, or an empty object. All must give the
    // same defaults, so readers of the result can go into the nested parts without checking
    // whether they exist.
    for (const char *text : { "{}", R"({"analysis":null})", R"({"analysis":{}})" }) {
        const SmartAnalysisResult r = SmartAnalysisResult::fromJson(morphJson(text));
        EXPECT_EQ(r.input, QString()) << text;
        EXPECT_EQ(r.language, QStringLiteral("ru")) << text;
        EXPECT_FALSE(r.isKnown) << text;
        EXPECT_EQ(r.primaryPos, QString()) << text;
        EXPECT_DOUBLE_EQ(r.confidence, 0.0) << text;
        EXPECT_TRUE(r.analysis.posTagging.posTags.isEmpty()) << text;
        EXPECT_TRUE(r.analysis.stemLexeme.lexemes.isEmpty()) << text;
        EXPECT_TRUE(r.analysis.normalForms.normalForms.isEmpty()) << text;
        EXPECT_TRUE(r.analysis.spellCheck.suggestions.isEmpty()) << text;
        const ComprehensiveChangesData &c = r.analysis.comprehensiveChanges;
        // The nested changes carry a language of their own, which has to default to "ru"
        // separately from the outer one.
        EXPECT_EQ(c.language, QStringLiteral("ru")) << text;
        EXPECT_TRUE(c.input.isEmpty() && c.normalForm.isEmpty() && c.pos.isEmpty()) << text;
        // The tables are optional rather than empty, so a missing noun table can be told from one
        // without cells.
        EXPECT_FALSE(c.nounDeclension || c.adjectiveDeclension || c.verbConjugation) << text;
    }
}

TEST(MorphologyRecords, NumbersTakeIntegersAndNullMeansAbsent)
{
    // The integer 1 is accepted for a floating-point confidence, and a null language gives "ru"
    // rather than an empty text. The normal forms carry a count without their list, which is also
    // accepted.
    const SmartAnalysisResult r = SmartAnalysisResult::fromJson(
        morphJson(R"({"confidence":1,"language":null,"input":null,"analysis":{"normal_forms":{"count":2}}})"));
    EXPECT_DOUBLE_EQ(r.confidence, 1.0);
    EXPECT_EQ(r.language, QStringLiteral("ru"));
    EXPECT_DOUBLE_EQ(SmartAnalysisResult::fromJson(morphJson(R"({"confidence":0.75})")).confidence, 0.75);
}

TEST(MorphologyRecords, AWrongKindAnywhereFailsTheWholeAnswer)
{
    // One wrong kind per row, at growing depth, to show that an error in a nested cell travels up
    // to the outermost decode. Nothing is converted: "1" is no number, 1 is no bool, and 2.5 is no
    // count.
    const char *cases[] = {
        R"({"confidence":"1"})",
        R"({"is_known":1})",
        R"({"analysis":[]})",
        R"({"analysis":{"pos_tagging":{"pos_tags":[{"score":"0.9"}]}}})",
        R"({"analysis":{"pos_tagging":{"pos_tags":[{"grammemes":["nomn",3]}]}}})",
        R"({"analysis":{"pos_tagging":{"pos_tags":[{"mood":true}]}}})",
        R"({"analysis":{"pos_tagging":{"pos_tags":["дом"]}}})",
        R"({"analysis":{"pos_tagging":{"is_known":"no"}}})",
        R"({"analysis":{"stem_lexeme":{"stems":[{"score":"1"}]}}})",
        R"({"analysis":{"stem_lexeme":{"lexemes":[{"total_forms":2.5}]}}})",
        R"({"analysis":{"stem_lexeme":{"lexemes":[{"lexeme_forms":[{"grammemes":"nomn"}]}]}}})",
        R"({"analysis":{"normal_forms":{"count":2.5}}})",
        R"({"analysis":{"normal_forms":{"normal_forms":"дом"}}})",
        R"({"analysis":{"spell_check":{"language":7}}})",
        R"({"analysis":{"comprehensive_changes":{"noun_declension":"дом"}}})",
        R"({"analysis":{"comprehensive_changes":{"noun_declension":{"language":1}}}})",
        R"({"analysis":{"comprehensive_changes":{"verb_conjugation":{"cells":[{"short":"yes"}]}}}})",
        R"({"analysis":{"comprehensive_changes":{"adjective_declension":{"cells":[{"case":6}]}}}})",
    };
    for (const char *text : cases)
        EXPECT_THROW(SmartAnalysisResult::fromJson(morphJson(text)), JsonDecodeError) << text;
    EXPECT_THROW(SmartAnalysisResult::fromJson(morphJson("[]")), JsonDecodeError);

    // Root readings have a decoder of their own, so the same strictness is checked again,
    // including inside the aspect pair.
    const char *rootCases[] = {
        R"({"root_analysis":[{"score":"high"}]})",
        R"({"root_analysis":[{"aspect_pair":{"score":"x"}}]})",
        R"({"root_analysis":[{"tense":1}]})",
        R"({"root_analysis":[1]})",
        R"({"root_analysis":{}})",
    };
    for (const char *text : rootCases)
        EXPECT_THROW(RootAspectAnalysisResult::fromJson(morphJson(text)), JsonDecodeError) << text;
}

TEST(MorphologyRecords, SuggestionsKeepStringsAndWordsOfObjects)
{
    // Strings are kept as they are, and an object gives its "word", or its "suggestion" when
    // "word" is null or absent. A "word" of the wrong kind does not fall through:
    // {"word":5,"suggestion":"x"} adds nothing. An object with neither key is kept as its own JSON
    // text, and other kinds of entry are skipped. A value that is not an array gives an empty list
    // instead of an error.
    struct Case {
        const char *json;
        QStringList expected;
    };
    const Case cases[] = {
        { R"({"suggestions":["a",{"word":"b"},{"suggestion":"c"},5,null]})",
            { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") } },
        { R"({"suggestions":"a"})", {} },
        { R"({"suggestions":{"word":"a"}})", {} },
        { R"({"suggestions":null})", {} },
        { R"({"suggestions":[{"word":5,"suggestion":"x"},{"word":null,"suggestion":"y"},[1],true]})",
            { QStringLiteral("y") } },
        { R"({"suggestions":[{"score":1}]})", { QStringLiteral(R"({"score":1})") } },
    };
    for (const Case &c : cases) {
        // Two types read this list, and both must follow the same rules, so each row runs through
        // both.
        EXPECT_EQ(SpellCheckResult::fromJson(morphJson(c.json)).suggestions, c.expected) << c.json;
        EXPECT_EQ(SpellCheckData::fromJson(morphJson(c.json)).suggestions, c.expected) << c.json;
    }
}

TEST(MorphologyRecords, CellsAndTablesKeepAbsentFieldsEmpty)
{
    const ConjugationCell onlyType = ConjugationCell::fromJson(morphJson(R"({"type":"gerund"})"));
    EXPECT_EQ(onlyType.type, QStringLiteral("gerund"));
    EXPECT_FALSE(onlyType.form || onlyType.tense || onlyType.person || onlyType.number || onlyType.gender
        || onlyType.aspect || onlyType.voice || onlyType.grammaticalCase || onlyType.animacy || onlyType.isShort
        || onlyType.variant);
    const ConjugationCell flags = ConjugationCell::fromJson(morphJson(R"({"short":false,"variant":true})"));
    // An unset optional does not equal false, so this also proves that an explicit false is stored
    // as a value and not treated as absent.
    EXPECT_EQ(flags.isShort, false);
    EXPECT_EQ(flags.variant, true);

    const DeclensionCell noForm = DeclensionCell::fromJson(morphJson(R"({"case":"gent"})"));
    // The form is plain text here and reads as empty when missing, whereas in a conjugation cell
    // it is optional and stays unset.
    EXPECT_EQ(noForm.form, QString());
    EXPECT_EQ(noForm.grammaticalCase, QStringLiteral("gent"));
    EXPECT_FALSE(noForm.number || noForm.gender);

    struct Case {
        const char *json;
        bool present;
    };
    // An empty object still counts as a table, one with no cells; a null or missing key gives no
    // table.
    const Case tables[]
        = { { "{}", false }, { R"({"noun_declension":null})", false }, { R"({"noun_declension":{}})", true } };
    for (const Case &c : tables) {
        const ComprehensiveChangesResult r = ComprehensiveChangesResult::fromJson(morphJson(c.json));
        ASSERT_EQ(r.nounDeclension.has_value(), c.present) << c.json;
        if (r.nounDeclension)
            EXPECT_TRUE(r.nounDeclension->cells.isEmpty());
    }
}

TEST(MorphologyRecords, RootReadingsNameTheirAspect)
{
    // Three readings cover the three outcomes: "impf" and "perf" each have a Chinese name, and a
    // reading without an aspect gives an empty name. The last reading is an empty object, which is
    // valid and has no aspect pair.
    const RootAspectAnalysisResult r = RootAspectAnalysisResult::fromJson(morphJson(
        R"({"input":"делать","is_known":true,"root_analysis":[
            {"root":"дел","stem":"дела","aspect":"impf","aspect_pair":{"aspect":"perf","word":"сделать"}},
            {"aspect":"perf"},{}]})"));
    ASSERT_EQ(r.rootAnalysis.size(), 3);
    EXPECT_TRUE(r.isKnown);
    EXPECT_EQ(r.rootAnalysis[0].aspectName(), QStringLiteral(u"未完成体"));
    EXPECT_EQ(r.rootAnalysis[0].aspectPair->word, QStringLiteral(u"сделать"));
    EXPECT_EQ(r.rootAnalysis[1].aspectName(), QStringLiteral(u"完成体"));
    EXPECT_EQ(r.rootAnalysis[2].aspectName(), QString());
    EXPECT_FALSE(r.rootAnalysis[2].aspectPair);
}

TEST(DeclensionAnalysisRecords, ReadTextsOrNullAndRequireObjects)
{
    // Null texts become empty strings, and a case missing from the cases object does too. The
    // error is decoded independently of success, so both can be present in one answer.
    const AnalyzeResponse ok = AnalyzeResponse::fromJson(morphJson(
        R"({"success":true,"data":{"original":null,"normal_form":"дом","pos":null,"cases":{"genitive":"дома"},
            "gender":null,"number":"sing"},"error":{"code":null,"message":"m","details":null}})"));
    EXPECT_TRUE(ok.success);
    ASSERT_TRUE(ok.data);
    EXPECT_EQ(ok.data->partOfSpeech, QString());
    EXPECT_EQ(ok.data->cases.genitive, QStringLiteral(u"дома"));
    EXPECT_EQ(ok.data->cases.nominative, QString());
    EXPECT_EQ(ok.error->message, QStringLiteral("m"));
    EXPECT_FALSE(AnalyzeResponse::fromJson(morphJson(R"({"success":null,"data":null})")).success);

    // Null is tolerated for text but other kinds are not. A data object holding nothing but
    // normal_form is refused as well, so an incomplete record does not pass as a word without
    // forms.
    const char *bad[] = {
        R"({"success":"true"})",
        R"({"data":"дом"})",
        R"({"error":"oops"})",
        R"({"data":{"cases":[]}})",
        R"({"data":{"cases":{"dative":1}}})",
        R"({"data":{"normal_form":"дом"}})",
        R"({"error":{"details":{}}})",
    };
    for (const char *text : bad)
        EXPECT_THROW(AnalyzeResponse::fromJson(morphJson(text)), JsonDecodeError) << text;
    EXPECT_EQ((AnalyzeRequest{ QStringLiteral(u"дом") }.toJson().dump()), std::string(R"({"word":"дом"})"));
}

} // namespace
