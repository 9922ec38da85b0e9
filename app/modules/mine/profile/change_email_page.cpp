/*
 * Builds the form for moving an account to another address and keeps it in step with its
 * controller. The constructor looks the controller up, reads the current address and the kind of
 * account once, lays out the cards and binds the inputs to the controller's text controllers.
 * Clicks start the controller's coroutines or flip its visibility flags. Changes come back through
 * the observables, whose notifiers run sync() to set the buttons, the overlay and the echo modes.
 * Without a controller the page is still laid out, but nothing is connected.
 */
#include "modules/mine/profile/change_email_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/styled_label.h"

#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/mine/profile/change_email_controller.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/account/auth_field_box.h"
#include "widgets/account/auth_submit_button.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/custom_loading.h"
#include "widgets/settings/profile_card.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel *changeEmailPageLabel(const QString &text, int px, bool bold, const QColor &colour)
{
    return styledLabel(text, px, bold, colour);
}

/// The eye button of a password input.
class EyeButton : public QAbstractButton {
public:
    EyeButton() { setFixedSize(32, 32); setCursor(Qt::PointingHandCursor); }
    // The icon is chosen in paintEvent, so a new state shows only after a repaint is requested.
    void setOpen(bool open) { m_open = open; update(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A 20 pixel icon centred in the 32 pixel button: (32 - 20) / 2 = 6 on each side. The
        // colour is looked up at each paint, so a repaint picks up the theme then in force.
        AppIcon::paint(p, m_open ? Icons::visibility : Icons::visibility_off, QRectF(6, 6, 20, 20),
                                   DesignTokens::secondaryText(DesignTokens::isDark()));
    }

private:
    bool m_open = false;
};

} // namespace

ChangeEmailPage::ChangeEmailPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChangeEmailPage"));
    // May be null; later uses of the controller test for that.
    m_controller = fw::Container::instance().tryFind<ChangeEmailController>();
    const bool dark = DesignTokens::isDark();
    const QColor muted = DesignTokens::secondaryText(dark);
    // Decides which fields exist and how they are labelled. It is read once, so a later change of
    // the flag does not rebuild the form.
    const bool thirdParty = m_controller && m_controller->isThirdPartyLogin.value();

    auto *host = new QWidget;
    auto *page = new QVBoxLayout(host);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(AppBarFactory::standard(QStringLiteral("修改邮箱")));

    m_column = new QWidget;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *current = new ProfileCard;
    auto *currentRow = new QHBoxLayout;
    auto *circle = new QWidget;
    circle->setFixedSize(48, 48);
    QColor tint = DesignTokens::primary();
    tint.setAlphaF(0.12);
    // HexArgb keeps the 12 % opacity in the colour text, which the plain name() would drop. A
    // radius of 24 on a 48 pixel square gives a circle.
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 24px;").arg(tint.name(QColor::HexArgb)));
    (new GlyphIcon(Icons::mail, 24, DesignTokens::primary(), circle))->move(12, 12);
    currentRow->addWidget(circle);
    auto *currentTexts = new QVBoxLayout;
    currentTexts->addWidget(changeEmailPageLabel(QStringLiteral("当前绑定邮箱"), 13, false, muted));
    const QString email = m_controller ? m_controller->currentEmail.value() : QString();
    auto *address = changeEmailPageLabel(
        email.isEmpty() ? QStringLiteral("未绑定") : email, 16, true, DesignTokens::mainText(dark));
    address->setObjectName(QStringLiteral("currentEmail"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    AppFont::setScaledFont(address, mono, 16);
    currentTexts->addWidget(address);
    currentRow->addLayout(currentTexts, 1);
    current->body()->addLayout(currentRow);
    column->addWidget(current);

    auto *form = new ProfileCard(QStringLiteral("新邮箱信息"));
    auto *newEmail = AuthFieldBox::makeInput(QStringLiteral("请输入新邮箱地址"));
    newEmail->setObjectName(QStringLiteral("newEmailInput"));
    // Only a hint to input methods such as on-screen keyboards. It does not validate typed text;
    // the controller does that before sending.
    newEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    auto *emailBox = new AuthFieldBox(QStringLiteral("新邮箱地址"), newEmail, 56);
    emailBox->setLeading(new GlyphIcon(Icons::mail, 20, muted));
    form->body()->addWidget(emailBox);

    auto *code = AuthFieldBox::makeInput(QStringLiteral("输入验证码"));
    code->setObjectName(QStringLiteral("codeInput"));
    // The length is capped here only: the controller checks that the code is made of digits, not
    // how many there are.
    code->setMaxLength(6);
    AuthFieldBox::admitDigitsOnly(code);
    auto *codeBox = new AuthFieldBox(QStringLiteral("验证码"), code, 56);
    codeBox->setLeading(new GlyphIcon(Icons::shield, 20, muted));
    m_codeButton = new AuthSubmitButton(QStringLiteral("获取验证码"), 40);
    m_codeButton->setObjectName(QStringLiteral("codeButton"));
    // Keeps the button from shrinking when its text changes from the label to a short count such
    // as "59s".
    m_codeButton->setLeastWidth(104);
    codeBox->addTrailing(m_codeButton);
    form->body()->addWidget(codeBox);

    auto *passwordEye = new EyeButton;
    // For a third-party account this field is not created and m_password stays null, so code that
    // uses it must test the pointer first.
    if (!thirdParty) {
        m_password = AuthFieldBox::makeInput(QStringLiteral("验证身份需输入当前密码"));
        m_password->setObjectName(QStringLiteral("currentPasswordInput"));
        m_password->setEchoMode(QLineEdit::Password);
        auto *passwordBox = new AuthFieldBox(QStringLiteral("当前密码"), m_password, 56);
        passwordBox->setLeading(new GlyphIcon(Icons::lock, 20, muted));
        passwordBox->addTrailing(passwordEye);
        form->body()->addWidget(passwordBox);
    }
    // The field is optional for both kinds of account. The wording differs because a third-party
    // account is invited to set a password, while others replace theirs.
    m_newPassword = AuthFieldBox::makeInput(thirdParty ? QStringLiteral("设置密码") : QStringLiteral("新密码"));
    m_newPassword->setObjectName(QStringLiteral("newPasswordInput"));
    m_newPassword->setEchoMode(QLineEdit::Password);
    auto *newPasswordBox = new AuthFieldBox(thirdParty ? QStringLiteral("设置密码 (推荐)") : QStringLiteral("新密码 (可选)"),
                                            m_newPassword, 56);
    newPasswordBox->setLeading(new GlyphIcon(Icons::key, 20, muted));
    auto *newPasswordEye = new EyeButton;
    newPasswordBox->addTrailing(newPasswordEye);
    form->body()->addWidget(newPasswordBox);

    m_submit = new AuthSubmitButton(QStringLiteral("确认修改"), 50);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    form->body()->addWidget(m_submit);
    column->addWidget(form);

    m_tip = changeEmailPageLabel(thirdParty
            ? QStringLiteral("修改邮箱后可使用邮箱登录。建议设置密码以便后续登录。验证码将发送至新邮箱。")
            : QStringLiteral("为保障账号安全，需验证当前密码。验证码将发送至新邮箱。"),
        13, false, QColor(Palette::tailwindAmber700));
    m_tip->setObjectName(QStringLiteral("tip"));
    m_tip->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 12px; padding: 12px 14px; }")
            .arg(Palette::css(withOpacity(QColor(Palette::tailwindAmber500), 0.12)),
                Palette::css(withOpacity(QColor(Palette::tailwindAmber500), 0.35))));
    column->addWidget(m_tip);
    column->addStretch(1);

    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(20, 8, 20, 24);
    // The column is centred at the top, and its width comes from resizeEvent, not from this
    // layout.
    centre->addWidget(m_column, 0, Qt::AlignHCenter | Qt::AlignTop);
    page->addWidget(new AccountScrollArea(content), 1);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page and the overlay share cell (0, 0). The overlay is added second and therefore stacks
    // above the page.
    layout->addWidget(new AppBackground(host), 0, 0);
    m_overlay = new CustomLoading(false);
    layout->addWidget(m_overlay, 0, 0, Qt::AlignCenter);

    if (!m_controller)
        return;
    // From here on the controller reads what is typed through its own text controllers; the page
    // passes no text along with a click.
    m_controller->newEmailController.bind(newEmail);
    m_controller->codeController.bind(code);
    if (m_password)
        m_controller->passwordController.bind(m_password);
    m_controller->newPasswordController.bind(m_newPassword);
    // The handlers hold a guarded pointer, so a click that comes after the controller is gone does
    // nothing.
    QPointer<ChangeEmailController> c(m_controller);
    connect(m_codeButton, &QAbstractButton::clicked, this, [c] {
        if (c)
            fw::fireAndForget(c->sendVerificationCode(), QStringLiteral("ChangeEmailPage.sendVerificationCode"));
    });
    // The click handler returns while the request is still running. Its progress shows through
    // isSubmitting, which sync() reads.
    connect(m_submit, &QAbstractButton::clicked, this, [c] {
        if (c)
            fw::fireAndForget(c->submitChangeEmail(), QStringLiteral("ChangeEmailPage.submitChangeEmail"));
    });
    connect(passwordEye, &QAbstractButton::clicked, this, [c] { if (c) c->togglePasswordVisibility(); });
    connect(newPasswordEye, &QAbstractButton::clicked, this, [c] { if (c) c->toggleNewPasswordVisibility(); });
    // A change of any of these five observables runs the same refresh. The current address and the
    // third-party flag are not among them, as they are read only while the page is built.
    fw::bindView(this, {m_controller->countdown.notifier(), m_controller->isSending.notifier(), m_controller->isSubmitting.notifier(),
                        m_controller->isPasswordVisible.notifier(), m_controller->isNewPasswordVisible.notifier()},
                 [this, passwordEye, newPasswordEye] {
                     passwordEye->setOpen(m_controller && m_controller->isPasswordVisible.value());
                     newPasswordEye->setOpen(m_controller && m_controller->isNewPasswordVisible.value());
                     sync();
                 });
    // Brings the widgets in line with the controller's state at the end of construction, without
    // waiting for a first change.
    sync();
}

// Copies the controller's state into the widgets and changes nothing in the controller, so it can
// be run at any time and any number of times.
void ChangeEmailPage::sync()
{
    if (!m_controller)
        return;
    const int countdown = m_controller->countdown.value();
    const bool sending = m_controller->isSending.value();
    // Two conditions hold the button back: a send in progress, and the wait after a successful
    // one. At 59 seconds left it reads "59s" and stays disabled; at 0 it shows its label and can
    // be clicked again.
    m_codeButton->setEnabled(countdown <= 0 && !sending);
    m_codeButton->setLoading(sending);
    m_codeButton->setText(countdown < 1 ? QStringLiteral("获取验证码") : QString::number(countdown) + QStringLiteral("s"));
    m_codeButton->update();
    const bool submitting = m_controller->isSubmitting.value();
    // Disabling the button during the request is what stops a second click from submitting twice,
    // since submitChangeEmail itself does not test isSubmitting.
    m_submit->setEnabled(!submitting);
    m_submit->setLoading(submitting);
    m_overlay->setLoadingVisible(submitting);
    if (m_password)
        m_password->setEchoMode(m_controller->isPasswordVisible.value() ? QLineEdit::Normal : QLineEdit::Password);
    m_newPassword->setEchoMode(m_controller->isNewPasswordVisible.value() ? QLineEdit::Normal : QLineEdit::Password);
}

void ChangeEmailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The 40 is the left and right margin of 20 each around the column. A page 1000 wide gives a
    // column of 960; at 1280 there would be room for 1240, but the column is held to 600. The
    // margins here and in the constructor must change together.
    const int available = width() - 40;
    m_column->setFixedWidth(width() >= 1200 ? std::min(600, available) : available);
}
