#pragma once

#include "base/bean/dictionary_data.h"
#include "base/bean/morphology_results.h"
#include "framework/observable.h"
#include "global/services/morphology/morphology_service.h"

#include <QObject>

#include <QCoroTask>

#include <memory>
#include <optional>

/// The dictionary's morphology pipeline: for the shown entry's Reroror word, a smart analysis,
/// then the one table its part of speech calls for (spliced into the stored analysis), then the
/// root and aspect readings when the study settings ask for them.
///
/// Runs may overlap (a new entry while the old one's answers are still on the way): each run takes
/// a number, a reply of an older run is dropped, and `isAnalyzing` follows the newest run only.
/// Stored results are never changed in place; a splice stores a new record.
class DictionaryMorphologyManager : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("DictionaryMorphologyManager");

    explicit DictionaryMorphologyManager(HttpUtils *client = nullptr, QObject *parent = nullptr);

    fw::Observable<std::shared_ptr<const SmartAnalysisResult>> morphologyAnalysis;
    fw::Observable<std::shared_ptr<const RootAspectAnalysisResult>> rootAspectAnalysis;
    fw::Observable<bool> isAnalyzing{ false };
    fw::Observable<QString> analysisLanguage{ QStringLiteral("ru") };

    QCoro::Task<> analyzeMorphology(std::optional<DictionaryData> entry);
    /// Empties both results; a run still on its way no longer lands.
    void clearMorphologyAnalysis();
    /// Nothing (and no request) for a blank word.
    QCoro::Task<std::optional<SpellCheckResult>> checkSpelling(QString word);

    static bool _isNoun(const QString &tag);
    static bool _isPronoun(const QString &tag);
    static bool _isAdjective(const QString &tag);
    static bool _isVerb(const QString &tag);
    static bool _shouldPerformRootAnalysis();

    /// The table step `primary_pos` selects (nouns, then pronouns, adjectives, verbs).
    enum class TableStep { none, declension, adjectiveDeclension, verbConjugation };
    static TableStep _tableStepFor(const QString &primaryPos);

private:
    QCoro::Task<> _performDeclensionAnalysis(QString word, quint64 run);
    QCoro::Task<> _performAdjectiveDeclensionAnalysis(QString word, quint64 run);
    QCoro::Task<> _performVerbConjugationAnalysis(QString word, quint64 run);
    QCoro::Task<> _performRootAspectAnalysis(QString word, quint64 run);
    QCoro::Task<> _runPipeline(QString word, quint64 run);

    void _updateAnalysisWithDeclension(const DeclensionResult &table);
    void _updateAnalysisWithAdjectiveDeclension(const AdjectiveDeclensionResult &table);
    void _updateAnalysisWithVerbConjugation(const VerbConjugationResult &table);
    /// Stores a copy of the analysis changed by `splice`; nothing without a stored analysis.
    template <class F> void _splice(F &&splice);

    bool _isCurrent(quint64 run) const { return run == m_run; }

    MorphologyService m_service;
    quint64 m_run = 0;
};
