#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class WordQueryBottomSheet;

/// Opens the word lookup sheet for a word; one instance for the process.
class WordQueryBottomSheetManager {
public:
    static WordQueryBottomSheetManager &instance();

    /// Shows the sheet as a modal bottom sheet; returns once it is open (not when it closes).
    void openWordQueryBottomSheet(const QString &word);
    /// Shows the sheet as above; completes when it has closed (at once without a window).
    QCoro::Task<> showWordQueryBottomSheet(QString word);
    /// The last word looked up (tests).
    QString lastWord() const { return m_lastWord; }
    /// The sheet opened last, while it is open.
    WordQueryBottomSheet *openSheet() const;

private:
    QString m_lastWord;
    QPointer<QWidget> m_sheet;
};

/// The shared top-level instance screens reach the manager through.
inline WordQueryBottomSheetManager &wordQueryBottomSheetManager()
{
    return WordQueryBottomSheetManager::instance();
}
