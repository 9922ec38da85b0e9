#pragma once

#include "base/base_controller.h"
#include "base/bean/morphology_results.h"
#include "framework/observable.h"
#include "global/services/morphology/morphology_service.h"

#include <QCoroTask>

#include <memory>

/// The morphology tool's state: one word's smart analysis, then the table its part of speech
/// calls for (with root and aspect for verbs), each result kept as the record the server gave.
///
/// Runs may overlap (a submit while one runs): each run takes a number, a reply of an older run is
/// dropped, and `isAnalyzing` follows the newest run only.
class MorphologyAnalysisController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("MorphologyAnalysis");

    explicit MorphologyAnalysisController(HttpUtils *client = nullptr, QObject *parent = nullptr);

    template <class T> using Result = fw::Observable<std::shared_ptr<const T>>;

    fw::Observable<QString> query;
    fw::Observable<bool> isAnalyzing{ false };
    Result<SmartAnalysisResult> smartAnalysisResult;
    Result<DeclensionResult> declensionResult;
    Result<AdjectiveDeclensionResult> adjectiveDeclensionResult;
    Result<VerbConjugationResult> verbConjugationResult;
    Result<ComprehensiveChangesResult> comprehensiveChangesResult;
    Result<RootAspectAnalysisResult> rootAspectAnalysisResult;

    void updateQuery(const QString &text);
    QCoro::Task<> analyze();
    bool hasAnyResult() const;
    /// Puts the text form of the results on the clipboard.
    QCoro::Task<> copyResult();
    /// The text `copyResult` copies; empty when there is nothing.
    QString resultText() const;

    /// What follows the smart analysis for a `primary_pos`: the first test that holds.
    enum class Step {
        declension,
        adjectiveDeclension,
        verbConjugation,
        pronounDeclension,
        nonDeclinable,
        comprehensive
    };
    static Step _stepFor(const QString &primaryPos);
    static bool _isValidMorphologyInput(const QString &word);
    static bool _isNonDeclinable(const QString &tag);

    static QString _formatSmartAnalysisResult(const SmartAnalysisResult &result);
    static QString _formatRootAspectAnalysisResult(const RootAspectAnalysisResult &result);
    static QString _formatDeclensionResult(const DeclensionTableData &result);
    static QString _formatAdjectiveDeclensionResult(const DeclensionTableData &result);
    static QString _formatVerbConjugationResult(const VerbConjugationResult &result);
    static QString _formatComprehensiveChangesResult(const ComprehensiveChangesResult &result);

private:
    QCoro::Task<> _runPipeline(QString word, quint64 run);
    QCoro::Task<bool> _performSmartAnalysis(QString word, quint64 run);
    QCoro::Task<> _performDeclensionAnalysis(QString word, quint64 run);
    QCoro::Task<> _performAdjectiveDeclensionAnalysis(QString word, quint64 run);
    QCoro::Task<> _performVerbConjugationAnalysis(QString word, quint64 run);
    QCoro::Task<> _performRootAspectAnalysis(QString word, quint64 run);
    QCoro::Task<> _performComprehensiveChangesAnalysis(QString word, quint64 run);
    void _clearAllResults();
    bool _isCurrent(quint64 run) const { return run == m_run; }

    MorphologyService m_service;
    quint64 m_run = 0;
};
