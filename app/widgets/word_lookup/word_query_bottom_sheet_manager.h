#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class WordQueryBottomSheet;

/// Opens the word lookup sheet for a word; one instance for the process. The sheet itself belongs
/// to the word actions feature above this floor, which hands its builder over at start-up.
class WordQueryBottomSheetManager {
public:
    /// Builds the sheet for a word, and the share of the window's height it takes.
    struct SheetKit {
        std::function<QWidget *(const QString &word)> build;
        qreal heightRatio = 0.75;
    };

    static WordQueryBottomSheetManager &instance();
    static void setSheetKit(SheetKit kit);

    /// Shows the sheet as a modal bottom sheet; returns once it is open (not when it closes).
    void openWordQueryBottomSheet(const QString &word);
    /// Shows the sheet as above; completes when it has closed (at once without a window).
    QCoro::Task<> showWordQueryBottomSheet(QString word);
    /// The last word looked up (tests).
    QString lastWord() const { return m_lastWord; }
    /// The sheet opened last, while it is open.
    template <class Sheet = WordQueryBottomSheet>
    Sheet *openSheet() const
    {
        return qobject_cast<Sheet *>(m_sheet.data());
    }

private:
    QString m_lastWord;
    QPointer<QWidget> m_sheet;
};

/// The shared top-level instance screens reach the manager through.
inline WordQueryBottomSheetManager &wordQueryBottomSheetManager()
{
    return WordQueryBottomSheetManager::instance();
}
