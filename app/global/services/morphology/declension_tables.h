#pragma once

#include "base/bean/morphology_results.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One drawn table: its header, column weights and rows. The first cell of a row is its label;
/// a form the data lacks reads "-", a form the server sent empty reads "".
struct MorphologyTable {
    QString title; ///< empty for the one table of a noun or adjective block
    QStringList headers;
    QList<int> weights;
    /// Fixed column widths with sideways scrolling instead of shares of the row.
    bool scrollable = false;
    QList<QStringList> rows;

    /// The fixed width of a column of a scrollable table: 100 × weight × cells ÷ sum of weights
    /// (a column beyond the weights weighs 1).
    double scrollableColumnWidth(int column, int cellCount) const;
};

struct MorphologyTableBlock {
    QString heading;
    QList<MorphologyTable> tables;
};

/// The declension and conjugation tables of one analysis, grouped from the server's flat cells:
/// what the tables view draws, kept apart from the widgets so it can be tested and measured.
struct DeclensionTables {
    static inline const QString polysemyNotice
        = QStringLiteral(u"多义词：该词具有多个词性，下方显示所有词性的变格/变位数据");

    /// Shown when two or three blocks are present.
    bool showsPolysemyNotice = false;
    std::optional<MorphologyTableBlock> noun;
    std::optional<MorphologyTableBlock> adjective;
    std::optional<MorphologyTableBlock> verb;

    bool isEmpty() const { return !noun && !adjective && !verb; }

    /// A block is present when its table exists and has at least one cell.
    static DeclensionTables build(const ComprehensiveChangesData &changes);

    static MorphologyTableBlock nounBlock(const DeclensionTableData &table);
    static MorphologyTableBlock adjectiveBlock(const DeclensionTableData &table);
    static MorphologyTableBlock verbBlock(const VerbConjugationResult &verb);

    static QList<MorphologyTable> tenseTables(
        const QList<ConjugationCell> &cells, const std::optional<QString> &aspect);
    static MorphologyTable gerundTable(const QList<ConjugationCell> &cells);
    static MorphologyTable imperativeTable(const QList<ConjugationCell> &cells);
    static QList<MorphologyTable> participleTables(const QList<ConjugationCell> &cells);
};
