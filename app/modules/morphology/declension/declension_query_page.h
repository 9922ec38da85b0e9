#pragma once

#include "modules/morphology/views/morphology_action_button.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class DeclensionQueryController;
class QVBoxLayout;

/// "/declension": a word field with its button over the result area (placeholder, loader, or
/// the summary and six-case table with a copy button). The field keeps its own text and reports
/// every change; it is not tied to the query.
class DeclensionQueryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxLargeWidth = 900;

    explicit DeclensionQueryPage(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    MorphologyActionButton *searchButton() const { return m_button; }
    /// What the result area shows now.
    QWidget *resultArea() const { return m_result; }

private:
    void _refresh();
    QWidget *_buildResultCard();

    DeclensionQueryController *m_controller = nullptr;
    QPointer<QLineEdit> m_field;
    QPointer<MorphologyActionButton> m_button;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_result;
    QVBoxLayout *m_resultSlot = nullptr;
};
