#pragma once

#include "modules/custom_wordbook/custom_wordbook.h"

#include <QPointer>
#include <QWidget>

class CustomWordbookController;
class QPlainTextEdit;

/// The batch input: a guide, one word per line (no filter), the 50-line note and the start
/// button that hands the kept lines to the batch results page.
class BatchInputArea : public QWidget {
    Q_OBJECT
public:
    BatchInputArea(CustomWordbookController *controller, CustomWordbook book, bool isTablet, QWidget *parent = nullptr);

    QPlainTextEdit *input() const { return m_input; }
    /// Checks the text and pushes the results page with at most 50 non-blank lines.
    void _handleBatchSearch();

private:
    QPointer<CustomWordbookController> m_controller;
    CustomWordbook m_book;
    QPlainTextEdit *m_input = nullptr;
};
