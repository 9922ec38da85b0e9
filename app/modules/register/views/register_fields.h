#pragma once

// The labelled inputs of the registration form. Boxes are 56 high on wide layouts, 52 on phones.

#include "widgets/account/auth_field_box.h"

#include <QPointer>

class AccountIconButton;
class AuthSubmitButton;
class EmailAutocompleteField;
class RegisterController;
class TextInputController;

/// A plain one-line input.
class RegisterTextField : public AuthFieldBox {
    Q_OBJECT
public:
    RegisterTextField(const QString &label, const QString &hint, TextInputController *input, bool wide,
                      QWidget *parent = nullptr);
    QLineEdit *input() const { return m_input; }

private:
    QLineEdit *m_input = nullptr;
};

/// The e-mail input with domain suggestions.
class RegisterEmailField : public AuthFieldBox {
    Q_OBJECT
public:
    RegisterEmailField(RegisterController *controller, bool wide, QWidget *parent = nullptr);
    EmailAutocompleteField *field() const { return m_field; }

private:
    EmailAutocompleteField *m_field = nullptr;
};

/// A password input obscured with "•" unless its flag is set; the eye button toggles the flag.
class RegisterPasswordField : public AuthFieldBox {
    Q_OBJECT
public:
    enum class Which { password, confirmation };
    RegisterPasswordField(RegisterController *controller, Which which, bool wide, QWidget *parent = nullptr);
    QLineEdit *input() const { return m_input; }
    AccountIconButton *eyeButton() const { return m_eye; }

private:
    void sync();
    QPointer<RegisterController> m_controller;
    Which m_which;
    QLineEdit *m_input = nullptr;
    AccountIconButton *m_eye = nullptr;
};

/// The code input (digits only) and the code button: a loader while sending, else the countdown.
class RegisterVerificationField : public AuthFieldBox {
    Q_OBJECT
public:
    RegisterVerificationField(RegisterController *controller, bool wide, QWidget *parent = nullptr);
    QLineEdit *input() const { return m_input; }
    AuthSubmitButton *codeButton() const { return m_button; }

private:
    void sync();
    QPointer<RegisterController> m_controller;
    QLineEdit *m_input = nullptr;
    AuthSubmitButton *m_button = nullptr;
};
