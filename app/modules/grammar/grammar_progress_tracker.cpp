/*
 * Keeps the history in one function-local static list; the copying, appending and clearing calls
 * work on it through the same reference accessor.
 */
#include "modules/grammar/grammar_progress_tracker.h"

QList<GrammarTestRecord> &GrammarProgressTracker::_testHistory()
{
    static QList<GrammarTestRecord> history;
    return history;
}

QList<GrammarTestRecord> GrammarProgressTracker::getTestHistory()
{
    return _testHistory();
}

void GrammarProgressTracker::addRecordForTests(GrammarTestRecord record)
{
    _testHistory().append(std::move(record));
}

void GrammarProgressTracker::clearForTests()
{
    _testHistory().clear();
}
