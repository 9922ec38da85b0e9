#pragma once

#include <QObject>

class QLineEdit;
class TextInputFormatter;

/// Runs a formatter on every user edit of a line edit; an open input-method preedit is
/// reported as a composing range, so the dictionary box leaves it alone until it is committed.
class InputFormatterBinding : public QObject {
    Q_OBJECT
public:
    /// The binding lives as a child of `edit`; `formatter` must outlive it.
    static InputFormatterBinding *attach(QLineEdit *edit, const TextInputFormatter *formatter);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InputFormatterBinding(QLineEdit *edit, const TextInputFormatter *formatter);
    void apply();

    QLineEdit *m_edit;
    const TextInputFormatter *m_formatter;
    bool m_composing = false;
    bool m_applying = false;
};
