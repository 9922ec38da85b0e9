/*
 * Builds the sign-in screen in two forms, a narrow one with a title and one button and a wide one
 * with the full card, and shows one of them according to the page's width. Both are built once in
 * the constructor around the same controller, whose agreement flag is mirrored in the narrow row.
 * Resizing only switches the visible page, so no widget is rebuilt. The narrow form's button
 * pushes a separate page that takes its controller from the same container.
 */
#include "modules/login/login_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/login/email_login_page.h"
#include "modules/login/login_controller.h"
#include "modules/login/views/login_card.h"
#include "widgets/account/account_navigation.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/account/auth_agreement_row.h"
#include "widgets/account/auth_logo.h"
#include "widgets/account/auth_submit_button.h"
#include "widgets/account/auth_top_bar.h"
#include "widgets/app_background.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *centred(const QString &text, int size, bool bold, const QColor &colour)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    // The weight goes into the font copy before that copy is passed on together with the size.
    f.setBold(bold);
    AppFont::setScaledFont(label, f, size);
    ThemeWatch::followColour(label, QPalette::WindowText, ThemeWatch::textColourOf(colour));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

/// The short gradient bar under the product name.
class GradientBar : public QWidget {
public:
    GradientBar() { setFixedSize(48, 4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs in widget coordinates from the left edge to the right one, so at the
        // fixed width of 48 the even mix of both colours falls at x = 24.
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, DesignTokens::primary());
        g.setColorAt(1, DesignTokens::secondary());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // A radius of 2 is half the height of 4, which makes the ends fully round.
        p.drawRoundedRect(rect(), 2, 2);
    }
};

/// The large "使用邮箱登录" button: primary colour, mail icon.
class EmailButton : public AuthSubmitButton {
public:
    EmailButton() : AuthSubmitButton(QStringLiteral("使用邮箱登录"), 54) {}

protected:
    // The base class's paintEvent is not called, so everything visible on the button is drawn
    // here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::primary());
        p.drawRoundedRect(rect(), 16, 16);
        QFont f = font();
        f.setPixelSize(AppFont::scaledPixels(16));
        f.setBold(true);
        p.setFont(f);
        // Measured with the same font the painter uses, so the centring below matches the text as
        // drawn.
        const int textWidth = QFontMetrics(f).horizontalAdvance(text());
        // Icon and text are centred as one group; the 30 is the icon's 22 plus a gap of 8. In a
        // button 300 wide with text 112 wide, x is (300 - 112 - 30) / 2 = 79 and the text starts
        // at 109.
        const qreal x = (width() - textWidth - 30) / 2.0;
        AppIcon::paint(p, Icons::mail, QRectF(x, (height() - 22) / 2.0, 22, 22), Qt::white);
        p.setPen(Qt::white);
        TextPaint::draw(p, QRectF(x + 30, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

LoginPage::LoginPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    // Has to come before the two build calls, which read m_controller. The controller is only
    // looked up here, not created, and buildNarrow allows for a null result.
    m_controller = fw::Container::instance().tryFind<LoginController>();
    m_layouts = new QStackedWidget;
    m_narrow = buildNarrow();
    m_wide = buildWide();
    m_layouts->addWidget(m_narrow);
    m_layouts->addWidget(m_wide);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(m_layouts));
    // Makes the first choice once both pages are in the stack; later resize events repeat it.
    chooseLayout();
}

bool LoginPage::isWideLayout() const
{
    return m_layouts->currentWidget() == m_wide;
}

void LoginPage::openEmailLogin()
{
    // Runs before the push, so the putOrFind in EmailLoginPage's constructor finds this controller
    // instead of making another.
    fw::Container::instance().putOrFind<LoginController>([] { return std::make_unique<LoginController>(); });
    fw::fireAndForget(fw::Navigator::instance().to([](const fw::RouteContext &) -> QWidget * { return new EmailLoginPage; },
                                                   {}, {}, {}, fw::Transition::Slide),
                      QStringLiteral("LoginPage.openEmailLogin"));
}

QWidget *LoginPage::buildNarrow()
{
    const bool dark = DesignTokens::isDark();
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_narrowBar = new AuthTopBar(QStringLiteral("没有账号? "), QStringLiteral("立即注册"), [] { AccountNavigation::back(); },
                                 [] { AccountNavigation::open(Routes::registerPage); });
    column->addWidget(m_narrowBar);

    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(32, 24, 32, 32);
    inner->setSpacing(14);
    // The stretch of 1 here and of 2 at the end divide the spare height one to two: of 90 spare
    // pixels, 30 go above the logo and 60 below the agreement row.
    inner->addStretch(1);
    inner->addWidget(new AuthLogo(80), 0, Qt::AlignHCenter);
    inner->addWidget(centred(QStringLiteral("Zorvik"), 34, true, DesignTokens::mainText(dark)));
    inner->addWidget(new GradientBar, 0, Qt::AlignHCenter);
    inner->addWidget(centred(QStringLiteral("专注于俄语学习"), 15, false, DesignTokens::secondaryText(dark)));
    inner->addWidget(centred(QStringLiteral("让学习更高效，让进步更可见"), 15, false, DesignTokens::secondaryText(dark)));
    inner->addSpacing(36);
    m_emailButton = new EmailButton;
    m_emailButton->setObjectName(QStringLiteral("emailLoginButton"));
    connect(m_emailButton, &QAbstractButton::clicked, this, [] { openEmailLogin(); });
    inner->addWidget(m_emailButton);
    // The callbacks capture a weak pointer, so a tap after the controller has gone is ignored.
    QPointer<LoginController> c(m_controller);
    m_narrowAgreement = new AuthAgreementRow({[c] { if (c) c->toggleAgreement(); }, [c] { if (c) c->openUserAgreement(); },
                                              [c] { if (c) c->openPrivacyPolicy(); }});
    inner->addWidget(m_narrowAgreement, 0, Qt::AlignHCenter);
    inner->addStretch(2);
    if (m_controller) {
        // The row first takes the flag as it stands and then follows its changes, so a flag
        // changed elsewhere shows here too.
        m_narrowAgreement->setChecked(m_controller->isAgreed.value(), false);
        fw::ever(m_controller->isAgreed, m_narrowAgreement, [this](const bool &agreed) { m_narrowAgreement->setChecked(agreed); });
    }
    column->addWidget(new AccountScrollArea(content), 1);
    return page;
}

QWidget *LoginPage::buildWide()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This bar is not stored; topBar() returns the narrow layout's one.
    column->addWidget(new AuthTopBar(QStringLiteral("没有账号? "), QStringLiteral("立即注册"), [] { AccountNavigation::back(); },
                                     [] { AccountNavigation::open(Routes::registerPage); }));
    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(16, 8, 16, 32);
    m_card = new LoginCard(m_controller, QStringLiteral("欢迎回来"), QStringLiteral("登录以继续您的学习之旅"));
    // The fixed width fits even at the smallest wide page: 600 less the two margins of 16 is 568,
    // which leaves 88 beyond the card's 480.
    m_card->setFixedWidth(cardWidth);
    // Other sign-in methods would sit here; none is offered.
    auto *social = new QWidget;
    social->setObjectName(QStringLiteral("socialLoginArea"));
    social->setFixedHeight(0);
    centre->addStretch(1);
    centre->addWidget(m_card, 0, Qt::AlignHCenter);
    centre->addWidget(social);
    centre->addStretch(1);
    column->addWidget(new AccountScrollArea(content), 1);
    return page;
}

void LoginPage::chooseLayout()
{
    // The limit itself counts as wide: 600 shows the card, 599 the narrow form. Resizing within
    // one range leaves the stack untouched.
    const bool wide = width() >= wideMinWidth;
    QWidget *target = wide ? m_wide : m_narrow;
    if (m_layouts->currentWidget() != target)
        m_layouts->setCurrentWidget(target);
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}
