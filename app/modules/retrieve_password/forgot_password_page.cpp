/*
 * Builds the password retrieval screen as one card with two stages: an e-mail field with a send
 * button, then a code and new password section that stays hidden until a code has been sent. The
 * constructor creates all widgets, binds the three inputs to the controller's text controllers and
 * turns button clicks into the controller's coroutines. Results come back only through the
 * controller's observables: a change in loading, code sent or countdown runs sync(), which derives
 * the whole visible state anew. The page itself keeps no form state, and it still lays itself out
 * when no controller is registered.
 */
#include "modules/retrieve_password/forgot_password_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/retrieve_password/forgot_password_controller.h"
#include "widgets/account/account_icon.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/account/auth_field_box.h"
#include "widgets/account/auth_submit_button.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/unified_app_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Reads the theme on each paint rather than storing it, so a repaint is enough to pick up a
    // changed theme.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QPainterPath shape;
        // The half-pixel inset keeps the 1-pixel outline inside the widget: at width 400 the path
        // runs from 0.5 to 399.5, so the stroke covers 0 to 400 and is not clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        // Slightly translucent, so the page background shows through the card.
        p.fillPath(shape, withOpacity(DesignTokens::cardColor(dark), 0.92));
        p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
        p.drawPath(shape);
    }
};

class Badge : public QWidget {
public:
    Badge() { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, DesignTokens::primary());
        g.setColorAt(1, DesignTokens::secondary());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(rect());
        // Centred by arithmetic: 20 + 32 + 20 gives the fixed side of 72, so a change to the badge
        // size needs a new offset here.
        AppIcon::paint(p, Icons::lock_reset, QRectF(20, 20, 32, 32), Qt::white);
    }
};

// Returns a label without a parent; the layout it is added to takes it over. Wrapping is always
// on, so the label's height depends on the width the card gets.
QLabel *forgotPasswordPageLabel(
    const QString &text, int size, bool bold, const QColor &colour, Qt::Alignment align = Qt::AlignCenter)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(bold);
    AppFont::setScaledFont(l, f, size);
    ThemeWatch::followColour(l, QPalette::WindowText, ThemeWatch::textColourOf(colour));
    l->setAlignment(align);
    l->setWordWrap(true);
    return l;
}

} // namespace

ForgotPasswordPage::ForgotPasswordPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ForgotPasswordPage"));
    // May be null when no controller is registered, hence the checks below and in sync().
    m_controller = fw::Container::instance().tryFind<ForgotPasswordController>();
    const bool dark = DesignTokens::isDark();
    const QColor iconColour = DesignTokens::secondaryText(dark);

    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AppBarFactory::standard(QStringLiteral("找回密码")));

    m_card = new Card;
    auto *card = new QVBoxLayout(m_card);
    card->setContentsMargins(28, 28, 28, 28);
    card->setSpacing(14);
    card->addWidget(new Badge, 0, Qt::AlignHCenter);
    card->addWidget(forgotPasswordPageLabel(QStringLiteral("重置密码"), 22, true, DesignTokens::mainText(dark)));
    card->addWidget(forgotPasswordPageLabel(
        QStringLiteral("请输入您的注册邮箱，我们将向您发送验证码以重置密码"), 14, false, iconColour));

    m_email = AuthFieldBox::makeInput(QStringLiteral("请输入您的注册邮箱"));
    m_email->setObjectName(QStringLiteral("emailInput"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    auto *emailBox = new AuthFieldBox(QStringLiteral("电子邮箱"), m_email, 52);
    emailBox->setLeading(new GlyphIcon(Icons::mail, 20, iconColour));
    card->addWidget(emailBox);

    m_send = new AuthSubmitButton(QStringLiteral("发送验证码"), 50);
    m_send->setObjectName(QStringLiteral("sendCodeButton"));
    card->addWidget(m_send);
    // Starts empty because sync() writes the text and decides whether the note is shown.
    m_note = forgotPasswordPageLabel(QString(), 13, false, iconColour);
    card->addWidget(m_note);

    // The later stage sits in one container, so a single visibility switch in sync() covers the
    // divider, both inputs and the reset button.
    m_resetSection = new QWidget;
    auto *reset = new QVBoxLayout(m_resetSection);
    reset->setContentsMargins(0, 4, 0, 0);
    reset->setSpacing(14);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(DividerLine::css(dark)));
    reset->addWidget(divider);
    m_code = AuthFieldBox::makeInput(QStringLiteral("请输入验证码"));
    m_code->setObjectName(QStringLiteral("codeInput"));
    AuthFieldBox::admitDigitsOnly(m_code);
    auto *codeBox = new AuthFieldBox(QStringLiteral("验证码"), m_code, 52);
    codeBox->setLeading(new GlyphIcon(Icons::shield, 20, iconColour));
    reset->addWidget(codeBox);
    m_password = AuthFieldBox::makeInput(QStringLiteral("请设置新密码 (至少6位)"));
    m_password->setObjectName(QStringLiteral("newPasswordInput"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *passwordBox = new AuthFieldBox(QStringLiteral("新密码"), m_password, 52);
    passwordBox->setLeading(new GlyphIcon(Icons::lock, 20, iconColour));
    reset->addWidget(passwordBox);
    m_reset = new AuthSubmitButton(QStringLiteral("重置密码"), 50);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    reset->addWidget(m_reset);
    card->addWidget(m_resetSection);

    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(16, 16, 16, 32);
    // Centred between stretches, not by alignment: a column sizes an aligned card for its own width,
    // short of what the card's wrapped texts need at the card's narrower width.
    auto *across = new QHBoxLayout;
    across->addStretch(1);
    across->addWidget(m_card);
    across->addStretch(1);
    centre->addLayout(across);
    // Takes the spare height below the card, keeping it at the top on tall windows.
    centre->addStretch(1);
    // Only the card scrolls; the app bar was added to the column before it and stays in place.
    column->addWidget(new AccountScrollArea(content), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    if (m_controller) {
        m_controller->emailController.bind(m_email);
        m_controller->codeController.bind(m_code);
        m_controller->newPasswordController.bind(m_password);
        // The handlers capture a guarded pointer, so a click after the controller is destroyed
        // does nothing instead of reaching a dead object.
        QPointer<ForgotPasswordController> c(m_controller);
        connect(m_send, &QAbstractButton::clicked, this, [c] {
            if (c)
                fw::fireAndForget(c->sendCode(), QStringLiteral("ForgotPasswordPage.sendCode"));
        });
        connect(m_reset, &QAbstractButton::clicked, this, [c] {
            if (c)
                fw::fireAndForget(c->submitModifyPassword(), QStringLiteral("ForgotPasswordPage.submit"));
        });
        fw::bindView(this, {m_controller->isLoading.notifier(), m_controller->isCodeSent.notifier(),
                            m_controller->countdown.notifier()},
                     [this] { sync(); });
    }
    // Sets the first state, also when there is no controller to bind. It has to come after the
    // widgets are created, since sync() uses them unchecked.
    sync();
}

void ForgotPasswordPage::sync()
{
    const bool loading = m_controller && m_controller->isLoading.value();
    const int countdown = m_controller ? m_controller->countdown.value() : 0;
    // Two separate conditions: with 45 seconds left the button stays disabled although nothing is
    // loading, and at 0 it is still disabled while either request runs.
    m_send->setEnabled(!loading && countdown == 0);
    m_send->setLoading(loading);
    m_send->setText(m_controller ? m_controller->countdownText() : QStringLiteral("发送验证码"));
    m_send->update();
    m_note->setVisible(countdown > 0);
    // Also written at 0, where the line above has already hidden the note.
    m_note->setText(QString::number(countdown) + QStringLiteral("秒后可重新发送"));
    m_resetSection->setVisible(m_controller && m_controller->isCodeSent.value());
    // Independent of the countdown, so a new password can be submitted while resending is still
    // blocked. Both buttons show the loader together because they share one flag.
    m_reset->setEnabled(!loading);
    m_reset->setLoading(loading);
}

void ForgotPasswordPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int limit = accountCardLimitFor(width());
    // The 32 matches the 16-pixel side margins around the card: a page 360 wide leaves at most
    // 328, and the limit applies once it is the smaller value.
    m_card->setFixedWidth(std::min(limit, width() - 32));
}
