#pragma once

#include "modules/handwriting/handwriting_controller.h"

#include <QPointer>
#include <QWidget>

class HandwritingPaper;
class HandwritingTextView;
class QPlainTextEdit;
class UnifiedAppBar;

/// "/handwriting": the input panel, the four tool buttons with their sheets, the sheet of paper
/// with the text in the handwriting face (or the empty state) and the practice and export buttons.
class HandwritingPage : public QWidget {
    Q_OBJECT
public:
    explicit HandwritingPage(QWidget *parent = nullptr);

    HandwritingController *controller() const { return m_controller; }
    UnifiedAppBar *appBar() const { return m_appBar; }
    QPlainTextEdit *editor() const { return m_editor; }
    HandwritingPaper *paper() const { return m_paper; }
    HandwritingTextView *textView() const { return m_textView; }
    QWidget *emptyState() const { return m_empty; }

    void openFontSheet();
    void openSizeSheet();
    void openColorSheet();
    void openPaperSheet();

private:
    QWidget *_inputPanel();
    QWidget *_toolRow();
    QWidget *_actionRow();
    void _syncPaper();

    QPointer<HandwritingController> m_controller;
    UnifiedAppBar *m_appBar = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    HandwritingPaper *m_paper = nullptr;
    HandwritingTextView *m_textView = nullptr;
    QWidget *m_empty = nullptr;
};
