/*
 * Builds a sign-in form around a controller: clicks call the controller, and its observable values
 * come back through sync() and the agreement callback. The constructor creates and connects the
 * children and then calls sync() once, so the eye, the echo mode and the loading state are right
 * before the first change arrives. The controller may be null or may go away later; the form then
 * stays up, and the actions that need it do nothing. The forgotten-password label opens its page
 * through an event filter.
 */
#include "modules/login/views/login_card.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "modules/login/login_controller.h"
#include "widgets/account/account_icon.h"
#include "widgets/account/account_navigation.h"
#include "widgets/account/auth_agreement_row.h"
#include "widgets/account/auth_field_box.h"
#include "widgets/account/auth_logo.h"
#include "widgets/account/auth_submit_button.h"
#include "widgets/account/email_autocomplete_field.h"
#include "widgets/account/email_domains.h"
#include "widgets/glyph_icon.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The label is returned without a parent. Adding it to the card's layout gives it one, and with
// that an owner that deletes it.
QLabel *loginCardTextLabel(const QString &text, int pixelSize, bool bold, const QColor &colour)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(bold);
    AppFont::setScaledFont(label, f, pixelSize);
    ThemeWatch::followColour(label, QPalette::WindowText, ThemeWatch::textColourOf(colour));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

LoginCard::LoginCard(LoginController *controller, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("LoginCard"));
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);

    auto *logo = new AuthLogo(64);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(loginCardTextLabel(title, 24, true, DesignTokens::mainText(dark)));
    column->addWidget(loginCardTextLabel(subtitle, 14, false, DesignTokens::secondaryText(dark)));
    column->addSpacing(4);

    EmailAutocompleteField::Style style{AuthFieldBox::inputFont(), DesignTokens::mainText(dark),
                                        withOpacity(DesignTokens::secondaryText(dark), 0.5), {}};
    // The member's address is taken only from a non-null controller; without one the field gets a
    // null pointer.
    m_email = new EmailAutocompleteField(controller ? &controller->emailController : nullptr, QStringLiteral("请输入您的邮箱"),
                                         style, EmailDomains::standard());
    auto *emailBox = new AuthFieldBox(QStringLiteral("邮箱"), m_email, 52);
    emailBox->setLeading(new GlyphIcon(Icons::mail, 20, DesignTokens::secondaryText(dark)));
    column->addWidget(emailBox);

    m_password = AuthFieldBox::makeInput(QStringLiteral("请输入您的密码"));
    m_password->setObjectName(QStringLiteral("passwordInput"));
    if (controller)
        controller->passwordController.bind(m_password);
    auto *passwordBox = new AuthFieldBox(QStringLiteral("密码"), m_password, 52);
    passwordBox->setLeading(new GlyphIcon(Icons::lock, 20, DesignTokens::secondaryText(dark)));
    m_eye = new AccountIconButton(Icons::visibility_off, 20, 36, DesignTokens::secondaryText(dark));
    m_eye->setObjectName(QStringLiteral("eyeButton"));
    passwordBox->addTrailing(m_eye);
    column->addWidget(passwordBox);

    m_forgot = loginCardTextLabel(QStringLiteral("忘记密码?"), 13, false, DesignTokens::primary());
    // Replaces the centred alignment that the helper gives every label.
    m_forgot->setAlignment(Qt::AlignRight);
    m_forgot->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the label's mouse events are watched in eventFilter().
    m_forgot->installEventFilter(this);
    column->addWidget(m_forgot);

    // Becomes null when the controller is destroyed, so a click handler that outlives it finds
    // nothing to call instead of a dangling pointer.
    QPointer<LoginController> c(controller);
    m_agreement = new AuthAgreementRow({[c] { if (c) c->toggleAgreement(); }, [c] { if (c) c->openUserAgreement(); },
                                        [c] { if (c) c->openPrivacyPolicy(); }});
    column->addWidget(m_agreement, 0, Qt::AlignLeft);

    m_submit = new AuthSubmitButton(QStringLiteral("立即登录"), 52);
    m_submit->setObjectName(QStringLiteral("loginButton"));
    column->addWidget(m_submit);

    connect(m_eye, &QAbstractButton::clicked, this, [c] {
        if (c)
            c->togglePasswordVisibility();
    });
    connect(m_submit, &QAbstractButton::clicked, this, [c] {
        if (c)
            fw::fireAndForget(c->login(), QStringLiteral("LoginCard.login"));
    });

    if (controller) {
        // Copies the value as it stands now; the callback two lines down passes on the values it
        // is given later.
        m_agreement->setChecked(controller->isAgreed.value(), false);
        // Both values can share one callback because sync() reads everything it shows again,
        // whichever of them changed.
        fw::bindView(this, {controller->isPasswordVisible.notifier(), controller->isLoading.notifier()}, [this] { sync(); });
        fw::ever(controller->isAgreed, this, [this](const bool &agreed) { m_agreement->setChecked(agreed); });
    }
    // Stands outside the condition, so a card without a controller also gets a masked password and
    // a button that is not loading.
    sync();
}

// Reads the state from the controller instead of taking it as arguments, so it can be called at
// any time and as often as needed. A controller that is null or already destroyed counts as
// password hidden and not loading.
void LoginCard::sync()
{
    const bool visible = m_controller && m_controller->isPasswordVisible.value();
    m_password->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setGlyph(visible ? Icons::visibility : Icons::visibility_off);
    m_submit->setLoading(m_controller && m_controller->isLoading.value());
}

bool LoginCard::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the label is consumed; every other event goes on to the base
    // class.
    if (watched == m_forgot && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        AccountNavigation::open(Routes::retrievePw);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LoginCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath shape;
    // The half-pixel inset keeps the 1 pixel border whole. A pen is centred on its path, so at 0.5
    // it covers exactly 0 to 1, while on the bare edge half of it would fall outside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    // The fill is slightly transparent in both themes, so what lies behind the card shows through
    // a little.
    p.fillPath(shape, withOpacity(DesignTokens::cardColor(dark), dark ? 0.85 : 0.92));
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.drawPath(shape);
}
