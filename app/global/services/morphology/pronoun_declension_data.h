#pragma once

#include "base/bean/analysis_data.h"
#include "base/bean/morphology_results.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

/// The built-in six-case forms of 34 pronouns under 148 keys (inflected forms, lower case). It
/// stands in when the morphology server gives no declension. Built on the first lookup.
class PronounDeclensionData {
public:
    /// The stored table for the trimmed, lower-cased word; null when the table has no such key.
    /// The record is shared: read it, never change it.
    static const DeclensionResult *getDeclension(const QString &word);
    /// The same entry as an analysis (gender empty, number of the first cell).
    static std::optional<AnalysisData> getAnalysisData(const QString &word);

    /// Number of keys (tests and the log).
    static int keyCount();

private:
    static const QHash<QString, DeclensionResult> &_table();
    static DeclensionResult _createDeclension(
        const QStringList &forms, const QString &input, const QString &normalForm);
    static QString _getCaseForm(const QList<DeclensionCell> &cells, const QString &caseTag);
    static QString _getNumber(const QList<DeclensionCell> &cells);
};
