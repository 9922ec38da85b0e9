#pragma once

#include <QString>

/// Opens the word lookup sheet for a word.
class WordQueryBottomSheetManager {
public:
    static WordQueryBottomSheetManager &instance();

    /// Shows the sheet as a modal bottom sheet; returns once it is open.
    void openWordQueryBottomSheet(const QString &word);
    /// The last word looked up (tests).
    QString lastWord() const { return m_lastWord; }

private:
    QString m_lastWord;
};
