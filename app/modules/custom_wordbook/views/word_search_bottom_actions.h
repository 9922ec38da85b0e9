#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class CustomWordbookController;
class QLabel;
class VocabularyPanel;

/// The bar under the word search while words are selected: clear the selection, or add it to
/// the wordbook (disabled while an add runs). It slides in when the selection stops being empty.
class WordSearchBottomActions : public QWidget {
    Q_OBJECT
public:
    WordSearchBottomActions(CustomWordbookController *controller, QString wordbookId, QWidget *parent = nullptr);

    static constexpr int barHeight = 50;
    static constexpr int slideMs = 300;

    VocabularyPanel *addButton() const { return m_add; }
    VocabularyPanel *clearButton() const { return m_clear; }
    QLabel *addLabel() const { return m_addLabel; }

private:
    void _paint();

    QPointer<CustomWordbookController> m_controller;
    QString m_wordbookId;
    VocabularyPanel *m_add = nullptr;
    VocabularyPanel *m_clear = nullptr;
    QLabel *m_addLabel = nullptr;
    bool m_shown = false;
};
