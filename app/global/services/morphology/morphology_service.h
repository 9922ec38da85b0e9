#pragma once

#include "base/bean/morphology_results.h"
#include "base/http_utils.h"

#include <QCoroTask>

#include <optional>

/// Client of the morphology server (`ServerConfig::morphBaseUrl`). Each owner makes its own; it
/// keeps no state but its HTTP client. No method throws: a failure ends in nothing, except that
/// `declension` falls back to the built-in pronoun table and `smartAnalysis` completes a pronoun
/// analysis that lacks its table from it. Only `smartAnalysis` shows toasts, once per run of failures (a success ends
/// the run).
class MorphologyService {
public:
    static inline const QString logTag = QStringLiteral("MorphologyService");

    static constexpr qsizetype maxRememberedAnswers = 200;

    explicit MorphologyService(HttpUtils *client = nullptr);

    /// One request serves every caller: a word on its way waits for that answer, and an analysis
    /// is kept for the process (at most `maxRememberedAnswers` words). A failure is not kept.
    QCoro::Task<std::optional<SmartAnalysisResult>> smartAnalysis(QString language, QString word);
    /// Drops every kept analysis, so the next one asks the server again.
    static void forgetAnswers();
    QCoro::Task<std::optional<RootAspectAnalysisResult>> rootAspectAnalysis(QString language, QString word);
    QCoro::Task<std::optional<VerbConjugationResult>> verbConjugation(QString language, QString word);
    QCoro::Task<std::optional<AdjectiveDeclensionResult>> adjectiveDeclension(QString language, QString word);
    /// Without `pos`, or with "NPRO", a failure gives the pronoun table's entry for the word.
    QCoro::Task<std::optional<DeclensionResult>> declension(
        QString language, QString word, std::optional<QString> pos = std::nullopt);
    QCoro::Task<std::optional<SpellCheckResult>> spellCheck(QString language, QString word);
    /// Always asks in "ru".
    QCoro::Task<std::optional<ComprehensiveChangesResult>> comprehensiveChanges(QString word);

    /// The body as a JSON object: the decoded body when it is one, else the body text parsed (an
    /// empty text or another kind gives none; invalid JSON, or JSON nested too deep, throws). The
    /// answer is taken, so its decoded body is moved rather than copied.
    static std::optional<Json> _decodeJsonMap(HttpResponse<Json> answer);
    /// The new analysis shares everything with `result` but the noun table.
    static SmartAnalysisResult _enrichSmartAnalysisWithLocalDeclension(
        const SmartAnalysisResult &result, const DeclensionResult &table);

private:
    /// What one GET came to, before the method decides what it means.
    template <class R> struct Fetch {
        enum class Outcome { ok, badStatus, noObject, error } outcome = Outcome::error;
        std::optional<R> record;
        QString status; ///< the status code, or "null" without an answer
        QString body;
        QString error;
    };
    /// What `answer` means for a record R; never throws.
    template <class R> static Fetch<R> _readFetch(HttpResponse<Json> answer);
    template <class R>
    QCoro::Task<Fetch<R>> _fetch(QString path, QString word, QString language, QueryParams extra = {});

    /// The request behind `smartAnalysis`, with its logs and toasts.
    QCoro::Task<std::optional<SmartAnalysisResult>> _askSmartAnalysis(QString language, QString word);

    static std::optional<DeclensionResult> _getFallbackDeclension(
        const QString &word, const std::optional<QString> &pos);

    HttpUtils *m_client;
};
