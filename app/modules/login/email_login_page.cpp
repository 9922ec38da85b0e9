/*
 * Builds the e-mail sign-in screen: a top bar above a scrolling column that holds the card, all
 * laid over the app background. The controller comes from the container, so the card works on the
 * form state that is already registered there, if there is one. Each resize recomputes the card's
 * width limit.
 */
#include "modules/login/email_login_page.h"

#include "config/routes.h"
#include "framework/container.h"
#include "modules/login/login_controller.h"
#include "modules/login/views/login_card.h"
#include "widgets/account/account_navigation.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/account/auth_top_bar.h"
#include "widgets/app_background.h"

#include <QVBoxLayout>

EmailLoginPage::EmailLoginPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EmailLoginPage"));
    m_controller = &fw::Container::instance().putOrFind<LoginController>([] { return std::make_unique<LoginController>(); });
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AuthTopBar(QStringLiteral("没有账号? "), QStringLiteral("立即注册"), [] { AccountNavigation::back(); },
                           [] { AccountNavigation::open(Routes::registerPage); });
    column->addWidget(m_bar);
    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(16, 8, 16, 32);
    m_card = new LoginCard(m_controller, QStringLiteral("邮箱登录"), QStringLiteral("使用邮箱和密码登录您的账号"));
    // Equal stretches above and below keep the card vertically centred while the viewport is
    // taller than the content.
    centre->addStretch(1);
    centre->addWidget(m_card);
    centre->addStretch(1);
    column->addWidget(new AccountScrollArea(content), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));
}

void EmailLoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_card->setMaximumWidth(accountCardLimitFor(width()));
    // The layout is reached through the card's parent because the constructor keeps no pointer to
    // it.
    if (auto *centre = qobject_cast<QVBoxLayout *>(m_card->parentWidget()->layout()))
        centre->setAlignment(m_card, Qt::AlignHCenter);
}
