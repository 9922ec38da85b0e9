/*
 * Stacks the inputs of the registration form in one column. Every field gets the same controller
 * and works with it directly, so this class passes no values between them and has no logic after
 * construction.
 */
#include "modules/register/views/register_form_content.h"

#include "modules/register/register_controller.h"
#include "modules/register/views/register_avatar_picker.h"
#include "modules/register/views/register_fields.h"
#include "modules/register/views/register_invitation_field.h"

#include <QVBoxLayout>

RegisterFormContent::RegisterFormContent(RegisterController *controller, bool wide, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_avatar = new RegisterAvatarPicker(controller);
    // The address of a member may be taken only from a real controller, so null is passed on as
    // null.
    m_nickname = new RegisterTextField(QStringLiteral("昵称"), QStringLiteral("请输入您的昵称"),
                                       controller ? &controller->nicknameController : nullptr, wide);
    m_email = new RegisterEmailField(controller, wide);
    m_password = new RegisterPasswordField(controller, RegisterPasswordField::Which::password, wide);
    m_confirmation = new RegisterPasswordField(controller, RegisterPasswordField::Which::confirmation, wide);
    m_code = new RegisterVerificationField(controller, wide);
    m_invitation = new RegisterInvitationField(controller, wide);
    // The list sets the order on screen. The casts give the braces one common type, which the loop
    // needs, and the layout becomes responsible for parenting the fields.
    for (QWidget *w : {static_cast<QWidget *>(m_avatar), static_cast<QWidget *>(m_nickname), static_cast<QWidget *>(m_email),
                       static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_confirmation),
                       static_cast<QWidget *>(m_code), static_cast<QWidget *>(m_invitation)})
        column->addWidget(w);
}
