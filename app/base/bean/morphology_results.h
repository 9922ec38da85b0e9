#pragma once

#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Answers of the morphology server. Decoding is strict: a value of another JSON kind than the
/// field's, also under a key that is only checked and dropped, throws JsonDecodeError for the
/// whole answer. A missing key or null takes the field's default. Numbers accept integers (1 reads
/// as 1.0); integers refuse fractions.

/// One reading of a word.
struct PosTag {
    QString word;
    QString pos;
    QStringList grammemes;

    static PosTag fromJson(const Json &json);
};

struct PosTaggingData {
    QList<PosTag> posTags;

    static PosTaggingData fromJson(const Json &json);
};

/// One form of a noun or adjective table.
struct DeclensionCell {
    std::optional<QString> grammaticalCase; ///< "case"
    std::optional<QString> number;
    std::optional<QString> gender;
    QString form;

    static DeclensionCell fromJson(const Json &json);
};

/// The common shape of the noun and the adjective table.
struct DeclensionTableData {
    QString input;
    QString normalForm;
    QString pos;
    QList<DeclensionCell> cells;
};

struct DeclensionResult : DeclensionTableData {
    static DeclensionResult fromJson(const Json &json);
};

struct AdjectiveDeclensionResult : DeclensionTableData {
    static AdjectiveDeclensionResult fromJson(const Json &json);
};

/// One form of a verb; every field may be missing.
struct ConjugationCell {
    std::optional<QString> type; ///< "conjugation" (also when missing), "gerund", "imperative", "participle"
    std::optional<QString> tense;
    std::optional<QString> person;
    std::optional<QString> number;
    std::optional<QString> gender;
    std::optional<QString> form;
    std::optional<QString> aspect;
    std::optional<QString> voice;
    std::optional<QString> grammaticalCase; ///< "case"
    std::optional<QString> animacy;
    std::optional<bool> isShort; ///< "short"
    std::optional<bool> variant;

    static ConjugationCell fromJson(const Json &json);
};

struct VerbConjugationResult {
    QString input;
    QString normalForm;
    QString pos;
    std::optional<QString> aspect;
    QList<ConjugationCell> cells;

    static VerbConjugationResult fromJson(const Json &json);
};

/// The tables of a word inside a smart analysis (keeps the language).
struct ComprehensiveChangesData {
    QString input;
    QString language = QStringLiteral("ru");
    QString normalForm;
    QString pos;
    std::optional<DeclensionResult> nounDeclension;
    std::optional<AdjectiveDeclensionResult> adjectiveDeclension;
    std::optional<VerbConjugationResult> verbConjugation;

    static ComprehensiveChangesData fromJson(const Json &json);
};

/// The same tables as a tool result of their own (the language is not kept).
struct ComprehensiveChangesResult {
    QString input;
    QString normalForm;
    QString pos;
    std::optional<DeclensionResult> nounDeclension;
    std::optional<AdjectiveDeclensionResult> adjectiveDeclension;
    std::optional<VerbConjugationResult> verbConjugation;

    static ComprehensiveChangesResult fromJson(const Json &json);
};

struct LexemeForm {
    QString word;

    static LexemeForm fromJson(const Json &json);
};

struct Lexeme {
    QString word;
    QList<LexemeForm> lexemeForms;

    static Lexeme fromJson(const Json &json);
};

struct StemLexemeData {
    QList<Lexeme> lexemes;

    static StemLexemeData fromJson(const Json &json);
};

struct NormalFormsData {
    QStringList normalForms;

    static NormalFormsData fromJson(const Json &json);
};

/// Suggestions arrive as strings or objects ({"word"} or {"suggestion"}); anything else is skipped,
/// and a value that is no array at all gives none.
QStringList readSuggestions(const Json &obj);

struct SpellCheckData {
    QStringList suggestions;

    static SpellCheckData fromJson(const Json &json);
};

struct SpellCheckResult {
    QStringList suggestions;
    bool isKnown = false;

    static SpellCheckResult fromJson(const Json &json);
};

/// The five blocks of a smart analysis; each always present (an absent one reads as empty).
struct SmartAnalysisData {
    PosTaggingData posTagging;
    ComprehensiveChangesData comprehensiveChanges;
    StemLexemeData stemLexeme;
    NormalFormsData normalForms;
    SpellCheckData spellCheck;

    static SmartAnalysisData fromJson(const Json &json);
};

struct SmartAnalysisResult {
    QString input;
    QString language = QStringLiteral("ru");
    bool isKnown = false;
    QString primaryPos;
    double confidence = 0.0;
    SmartAnalysisData analysis;

    static SmartAnalysisResult fromJson(const Json &json);
};

/// The verb of the other aspect.
struct AspectPair {
    QString aspect;
    QString word;

    static AspectPair fromJson(const Json &json);
};

struct RootAspectAnalysis {
    QString word;
    QString normalForm;
    QString pos;
    QString root;
    QString stem;
    std::optional<QString> aspect;
    std::optional<AspectPair> aspectPair;
    QStringList grammemes;

    /// "完成体" for "perf", "未完成体" for another aspect, empty without one.
    QString aspectName() const;

    static RootAspectAnalysis fromJson(const Json &json);
};

struct RootAspectAnalysisResult {
    QString input;
    bool isKnown = false;
    QList<RootAspectAnalysis> rootAnalysis;

    static RootAspectAnalysisResult fromJson(const Json &json);
};
