/*
 * Mirrors one string between a controller and its line edits; the equality checks on both sides
 * stop a change from echoing back and forth.
 */
#include "widgets/account/text_input_controller.h"

#include <QLineEdit>

void TextInputController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

void TextInputController::bind(QLineEdit *edit)
{
    if (!edit)
        return;
    // On binding, the stored text replaces whatever the edit held.
    if (edit->text() != m_text)
        edit->setText(m_text);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { setText(text); });
    connect(this, &TextInputController::textChanged, edit, [edit](const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    });
}
