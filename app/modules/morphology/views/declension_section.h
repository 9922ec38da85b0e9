#pragma once

#include "base/bean/morphology_results.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class StressTextCell;
struct MorphologyTable;

/// The tables block of the morphology card: the noun (or pronoun, numeral), adjective and verb
/// tables of one analysis, grouped by DeclensionTables. Each form is a StressTextCell; a tap on a
/// form hands the plain form to `onWordTap`.
///
/// Redrawn with another analysis, the form cells at the same places in the tables are kept and
/// given their new forms, so each drops its old stress and looks its new form up.
class DeclensionSection : public QWidget {
    Q_OBJECT
public:
    explicit DeclensionSection(std::function<void(const QString &)> onWordTap, QWidget *parent = nullptr);

    void setAnalysisResult(const SmartAnalysisResult &result);
    void setOnWordTap(std::function<void(const QString &)> onWordTap);

    /// The form cells on show, table by table, row by row.
    QList<StressTextCell *> cells() const;
    /// Whether no table is drawn (the block then takes no space).
    bool isBlank() const { return m_blank; }

private:
    QWidget *_buildTable(
        const MorphologyTable &table, const QString &place, QHash<QString, QPointer<StressTextCell>> &old);
    QWidget *_buildModernClickableCell(
        const QString &text, const QString &key, QHash<QString, QPointer<StressTextCell>> &old);
    void _rebuild();

    std::function<void(const QString &)> m_onWordTap;
    std::optional<ComprehensiveChangesData> m_changes;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHash<QString, QPointer<StressTextCell>> m_cells;
    QList<QString> m_cellOrder;
    bool m_blank = true;
};
