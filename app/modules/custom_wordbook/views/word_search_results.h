#pragma once

#include <QPointer>
#include <QWidget>

class CustomWordbookController;
class QVBoxLayout;

/// The result panel of the word search: loading, the found words with "全选", or the empty state
/// for the mode and input.
class WordSearchResults : public QWidget {
    Q_OBJECT
public:
    explicit WordSearchResults(CustomWordbookController *controller, QWidget *parent = nullptr);

    /// The empty state's title and subtitle for the controller's mode and input.
    static QPair<QString, QString> emptyTexts(bool batchMode, const QString &batchText, const QString &keyword);

private:
    void _rebuild();

    QPointer<CustomWordbookController> m_controller;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};
