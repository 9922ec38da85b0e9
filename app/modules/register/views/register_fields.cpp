/*
 * Builds the labelled inputs of the form. Each class creates its editor while initialising the
 * AuthFieldBox base, then looks it up inside the box and keeps a pointer to it. Typed text lives
 * in the controller's text controllers, to which the editors are bound, so the fields hold no copy
 * of their own. The password and code fields also mirror controller values: a click calls the
 * controller, and the changed value brings sync() back to update the widgets.
 */
#include "modules/register/views/register_fields.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "modules/register/register_controller.h"
#include "widgets/account/account_icon.h"
#include "widgets/account/auth_submit_button.h"
#include "widgets/account/email_autocomplete_field.h"
#include "widgets/account/email_domains.h"
#include "widgets/account/text_input_controller.h"

#include <QLineEdit>

namespace {
int boxHeight(bool wide)
{
    return wide ? 56 : 52;
}
} // namespace

RegisterTextField::RegisterTextField(const QString &label, const QString &hint, TextInputController *input, bool wide,
                                     QWidget *parent)
    : AuthFieldBox(label, makeInput(hint), boxHeight(wide), parent)
{
    // The editor is made in the base initialiser, before this member can be set, so it is fetched
    // from the box afterwards.
    m_input = box()->findChild<QLineEdit *>();
    if (input)
        input->bind(m_input);
}

// Without a controller the editor gets a null text controller. The colours are read once, for the
// theme in force at construction.
RegisterEmailField::RegisterEmailField(RegisterController *controller, bool wide, QWidget *parent)
    : AuthFieldBox(QStringLiteral("邮箱"),
                   new EmailAutocompleteField(
                       controller ? &controller->emailController : nullptr, QStringLiteral("请输入您的真实邮箱"),
                       {inputFont(), DesignTokens::mainText(DesignTokens::isDark()),
                        withOpacity(DesignTokens::secondaryText(DesignTokens::isDark()), 0.5), {}},
                       EmailDomains::standard()),
                   boxHeight(wide), parent)
{
    m_field = box()->findChild<EmailAutocompleteField *>();
}

// The base is initialised before `m_which`, so its arguments must use the parameter `which`.
RegisterPasswordField::RegisterPasswordField(RegisterController *controller, Which which, bool wide, QWidget *parent)
    : AuthFieldBox(which == Which::password ? QStringLiteral("密码") : QStringLiteral("确认密码"),
                   makeInput(which == Which::password ? QStringLiteral("请设置密码 (至少6位)") : QStringLiteral("请再次输入密码")),
                   boxHeight(wide), parent)
    , m_controller(controller)
    , m_which(which)
{
    m_input = box()->findChild<QLineEdit *>();
    m_eye = new AccountIconButton(Icons::visibility_off, 20, 36, DesignTokens::secondaryText(DesignTokens::isDark()));
    addTrailing(m_eye);
    // Without a controller the eye button is shown but stays unconnected.
    if (!controller)
        return;
    (which == Which::password ? controller->passwordController : controller->confirmPasswordController).bind(m_input);
    QPointer<RegisterController> c(controller);
    connect(m_eye, &QAbstractButton::clicked, this, [c, which] {
        if (!c)
            return;
        if (which == Which::password)
            c->togglePasswordVisibility();
        else
            c->toggleConfirmPasswordVisibility();
    });
    // Each field watches just its own flag, so password and confirmation are revealed
    // independently. The lambda above doesn't touch the editor; the change arrives through sync().
    const auto &flag = which == Which::password ? controller->isPasswordVisible : controller->isConfirmPasswordVisible;
    fw::bindView(this, {flag.notifier()}, [this] { sync(); });
    sync();
}

void RegisterPasswordField::sync()
{
    // No controller counts as hidden. Changing the echo mode affects the display, not the text.
    const bool visible = m_controller && (m_which == Which::password ? m_controller->isPasswordVisible.value()
                                                                     : m_controller->isConfirmPasswordVisible.value());
    m_input->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // The glyph shows the present state, not what a click would do.
    m_eye->setGlyph(visible ? Icons::visibility : Icons::visibility_off);
}

RegisterVerificationField::RegisterVerificationField(RegisterController *controller, bool wide, QWidget *parent)
    : AuthFieldBox(QStringLiteral("验证码"), makeInput(QStringLiteral("请输入邮箱验证码")), boxHeight(wide), parent)
    , m_controller(controller)
{
    m_input = box()->findChild<QLineEdit *>();
    admitDigitsOnly(m_input);
    // 12 less than the box, so the button is 44 high on wide layouts and 40 on phones.
    m_button = new AuthSubmitButton(QStringLiteral("发送验证码"), boxHeight(wide) - 12);
    m_button->setObjectName(QStringLiteral("codeButton"));
    m_button->setLeastWidth(112);
    addTrailing(m_button);
    if (controller) {
        controller->codeController.bind(m_input);
        QPointer<RegisterController> c(controller);
        connect(m_button, &QAbstractButton::clicked, this, [c] {
            if (c)
                fw::fireAndForget(c->sendCode(), QStringLiteral("RegisterVerificationField.sendCode"));
        });
        // Two values feed the button, so a change of either must refresh it: the countdown alters
        // the label, the sending state the loader.
        fw::bindView(this, {controller->countdown.notifier(), controller->isSendingCode.notifier()}, [this] { sync(); });
    }
    sync();
}

void RegisterVerificationField::sync()
{
    // Without a controller the button is disabled, shows no loader and keeps its first label.
    m_button->setEnabled(m_controller && m_controller->canSendCode());
    m_button->setLoading(m_controller && m_controller->isSendingCode.value());
    m_button->setText(m_controller ? m_controller->countdownText() : QStringLiteral("发送验证码"));
    m_button->update();
}
