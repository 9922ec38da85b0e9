/*
 * Connects a formatter to a line edit: the event filter tracks whether an input method is
 * composing, and `apply` passes text, cursor and that state through the formatter after a user
 * edit, writing back only a changed result.
 */
#include "utils/input_formatter_binding.h"

#include "utils/text_input_formatter.h"

#include <QInputMethodEvent>
#include <QLineEdit>

InputFormatterBinding *InputFormatterBinding::attach(QLineEdit *edit, const TextInputFormatter *formatter)
{
    return new InputFormatterBinding(edit, formatter);
}

InputFormatterBinding::InputFormatterBinding(QLineEdit *edit, const TextInputFormatter *formatter)
    : QObject(edit), m_edit(edit), m_formatter(formatter)
{
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, &InputFormatterBinding::apply);
}

bool InputFormatterBinding::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the event before the edit does, so `m_composing` is current when the edit
    // then emits `textEdited`. A committing event with an empty preedit clears it.
    if (watched == m_edit && event->type() == QEvent::InputMethod) {
        const auto *ime = static_cast<QInputMethodEvent *>(event);
        m_composing = !ime->preeditString().isEmpty();
    }
    return QObject::eventFilter(watched, event);
}

void InputFormatterBinding::apply()
{
    if (m_applying)
        return;
    const QString text = m_edit->text();
    const int cursor = m_edit->cursorPosition();
    TextEditingValue value{text, cursor, cursor, -1, -1};
    if (m_composing) {
        // The preedit sits at the cursor; the committed text around it is what the field holds.
        value.composingStart = cursor;
        value.composingEnd = cursor;
    }
    const TextEditingValue out = m_formatter->formatEditUpdate({}, value);
    // `setText` would clear the undo history and move the cursor, so an unchanged value is left
    // alone.
    if (out == value)
        return;
    m_applying = true;
    m_edit->setText(out.text);
    m_edit->setCursorPosition(out.selectionBase);
    m_applying = false;
}
