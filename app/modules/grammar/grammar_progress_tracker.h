#pragma once

#include <QList>
#include <QString>

/// One finished test in the history: what the weakness analysis reads of it.
struct GrammarTestRecord {
    QString topicId;
    double score = 0.0;
};

/// The process-wide, in-memory history of finished grammar tests. Nothing in the app adds to it;
/// tests fill it through the hook below.
class GrammarProgressTracker {
public:
    GrammarProgressTracker() = delete;

    /// A copy of the history, in order.
    static QList<GrammarTestRecord> getTestHistory();

    /// Test hook: appends a record, or empties the history.
    static void addRecordForTests(GrammarTestRecord record);
    static void clearForTests();

private:
    static QList<GrammarTestRecord> &_testHistory();
};
