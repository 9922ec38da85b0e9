#pragma once

#include "base/bean/dictionary_data.h"
#include "base/bean/morphology_results.h"
#include "framework/observable.h"
#include "modules/dictionary/models/case_relation.h"

#include <QObject>

#include <memory>
#include <optional>

/// One entry of the back/forward stack with the analysis that arrived for it, so a step back
/// shows the entry with its own morphology and case relation, never another word's.
struct DictionaryStackEntry {
    std::shared_ptr<const DictionaryData> data;
    /// Identifies the slot while results for it are still on their way.
    quint64 serial = 0;
    bool morphologyKept = false;
    std::shared_ptr<const SmartAnalysisResult> morphology;
    std::shared_ptr<const RootAspectAnalysisResult> rootAspect;
    bool caseRelationKept = false;
    std::shared_ptr<const CaseRelationResult> caseRelation;
};

/// The back/forward stack of shown entries: oldest first, at most twenty, memory only.
class DictionaryQueryStackManager : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("DictionaryQueryStackManager");
    static constexpr int maxEntries = 20;

    using QObject::QObject;

    fw::ObservableList<DictionaryStackEntry> queryStack;
    fw::Observable<int> currentIndex{ -1 };

    /// Drops the forward part, appends and returns the new slot's serial.
    quint64 addToStack(std::shared_ptr<const DictionaryData> entry);
    bool canGoBack() const { return currentIndex() > 0; }
    bool canGoForward() const { return currentIndex() < queryStack.size() - 1; }
    std::optional<DictionaryStackEntry> goBack();
    std::optional<DictionaryStackEntry> goForward();

    /// Keeps results for the slot `serial` (nothing when it has left the stack).
    void keepMorphology(quint64 serial, std::shared_ptr<const SmartAnalysisResult> analysis,
        std::shared_ptr<const RootAspectAnalysisResult> rootAspect);
    void keepCaseRelation(quint64 serial, std::shared_ptr<const CaseRelationResult> result);

private:
    quint64 m_serial = 0;
};
