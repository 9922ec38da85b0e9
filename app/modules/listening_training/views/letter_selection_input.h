#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ListeningTrainingController;
class QVBoxLayout;

/// "顺序拼写": the answer rebuilt by tapping, in order, the shuffled characters of the correct
/// text. It writes what it builds into the controller's answer; submitting and scoring are the
/// controller's as in keyboard mode.
class LetterSelectionInput : public QWidget {
    Q_OBJECT
public:
    /// A used tile fades to this; a tile or slot changes over `changeMs`.
    static constexpr qreal usedOpacity = 0.2;
    static constexpr int changeMs = 200;

    LetterSelectionInput(ListeningTrainingController *controller, bool isDark, QWidget *parent = nullptr);

    const QStringList &pool() const { return m_pool; }
    const QStringList &selectedLetters() const { return m_selectedLetters; }
    const QList<int> &selectedIndices() const { return m_selectedIndices; }

    void _initializeLetters(const QString &text);
    void _selectLetter(int position);
    void _removeLastLetter();
    void _clearAllSelections();

private:
    void _rebuild();
    void _writeAnswer();
    QWidget *_buildSlots(int count);
    QWidget *_buildOptionPool();
    QWidget *_buildSuccessFeedback();

    QPointer<ListeningTrainingController> m_controller;
    bool m_dark;
    std::optional<QString> m_questionId;
    QStringList m_pool;
    QStringList m_selectedLetters;
    QList<int> m_selectedIndices;
    QVBoxLayout *m_column = nullptr;
    bool m_writing = false;
    // What the last tap changed, animated by the next rebuild.
    QList<int> m_changedTiles;
    int m_changedSlot = -1;
    int m_changeSerial = 0;
};
