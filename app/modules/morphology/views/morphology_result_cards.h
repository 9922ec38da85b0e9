#pragma once

#include "base/bean/morphology_results.h"

#include <QWidget>

#include <functional>

/// One row of the declension card: the case key and its singular and plural forms.
struct _DeclensionRowData {
    QString caseKey;
    QString singular;
    QString plural;

    bool operator==(const _DeclensionRowData &) const = default;
};

/// The result cards of the morphology screen, each drawn once from one record it does not change.
class DeclensionResultCard : public QWidget {
    Q_OBJECT
public:
    explicit DeclensionResultCard(const DeclensionResult &result, QWidget *parent = nullptr);

    /// Rows by case ("未知" for a missing case or number), in case order; a later cell with the
    /// same case and number wins; gender is ignored.
    static QList<_DeclensionRowData> _groupCells(const QList<DeclensionCell> &cells);
    static bool isPronoun(const QString &pos);
    QString title() const { return m_title; }

private:
    QString m_title;
};

class AdjectiveDeclensionResultCard : public QWidget {
    Q_OBJECT
public:
    explicit AdjectiveDeclensionResultCard(const AdjectiveDeclensionResult &result, QWidget *parent = nullptr);
};

class VerbConjugationResultCard : public QWidget {
    Q_OBJECT
public:
    explicit VerbConjugationResultCard(const VerbConjugationResult &result, QWidget *parent = nullptr);
};

class ComprehensiveChangesResultCard : public QWidget {
    Q_OBJECT
public:
    explicit ComprehensiveChangesResultCard(const ComprehensiveChangesResult &result, QWidget *parent = nullptr);
};

/// The first root reading; draws nothing when there is none. The paired aspect's word (its link
/// and its search button) goes to `onRequery`.
class RootAspectAnalysisResultCard : public QWidget {
    Q_OBJECT
public:
    RootAspectAnalysisResultCard(const RootAspectAnalysisResult &result, std::function<void(const QString &)> onRequery,
        QWidget *parent = nullptr);
};
