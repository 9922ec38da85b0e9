/*
 * Declares the form column that a registration layout shows. It creates its fields itself and
 * hands them out through getters, so a caller can reach a single input without searching the
 * widget tree.
 */
#pragma once

#include <QWidget>

class RegisterAvatarPicker;
class RegisterEmailField;
class RegisterInvitationField;
class RegisterPasswordField;
class RegisterTextField;
class RegisterVerificationField;
class RegisterController;

/// Avatar, nickname, e-mail, password twice, code and the invitation input, top to bottom.
class RegisterFormContent : public QWidget {
    Q_OBJECT
public:
    RegisterFormContent(RegisterController *controller, bool wide, QWidget *parent = nullptr);

    // The getters give access, not ownership: the pointers are set in the constructor and hold as
    // long as the form lives.
    RegisterAvatarPicker *avatarPicker() const { return m_avatar; }
    RegisterTextField *nicknameField() const { return m_nickname; }
    RegisterEmailField *emailField() const { return m_email; }
    RegisterPasswordField *passwordField() const { return m_password; }
    RegisterPasswordField *confirmationField() const { return m_confirmation; }
    RegisterVerificationField *verificationField() const { return m_code; }
    RegisterInvitationField *invitationField() const { return m_invitation; }

private:
    // Filled once by the constructor; the fields are children of this widget and are destroyed
    // with it.
    RegisterAvatarPicker *m_avatar = nullptr;
    RegisterTextField *m_nickname = nullptr;
    RegisterEmailField *m_email = nullptr;
    RegisterPasswordField *m_password = nullptr;
    RegisterPasswordField *m_confirmation = nullptr;
    RegisterVerificationField *m_code = nullptr;
    RegisterInvitationField *m_invitation = nullptr;
};
