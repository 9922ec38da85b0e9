/*
 * Builds the registration screen in a narrow and a wide arrangement and shows the one that suits
 * the page's width. Both are created up front in a stacked widget and share one controller, so
 * input kept there does not depend on which is visible. The resize handler switches between them,
 * and the accessors answer for the arrangement now shown.
 */
#include "modules/register/register_page.h"

#include "framework/container.h"
#include "modules/register/register_controller.h"
#include "modules/register/views/register_agreement_section.h"
#include "modules/register/views/register_form_card.h"
#include "modules/register/views/register_form_content.h"
#include "modules/register/views/register_navigation_bar.h"
#include "modules/register/views/register_submit_button.h"
#include "modules/register/views/register_welcome_section.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/app_background.h"

#include <QStackedWidget>
#include <QVBoxLayout>

RegisterPage::RegisterPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RegisterPage"));
    // Looked up before the arrangements are built, because both pass it to their form, agreement
    // and submit widgets.
    m_controller = fw::Container::instance().tryFind<RegisterController>();
    m_layouts = new QStackedWidget;
    m_phone = RegisterContent();
    m_wide = buildWide();
    // The stack shows its first page by default, so the narrow arrangement is current until a
    // resize chooses otherwise.
    m_layouts->addWidget(m_phone.root);
    m_layouts->addWidget(m_wide.root);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(m_layouts));
}

// Builds the narrow arrangement as one scrolling column. The navigation bar is part of it and
// scrolls away with the content, and the card encloses only the form.
RegisterPage::Layout RegisterPage::RegisterContent()
{
    Layout l;
    l.root = new QWidget;
    auto *outer = new QVBoxLayout(l.root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 32);
    column->setSpacing(18);
    l.bar = new RegisterNavigationBar;
    column->addWidget(l.bar);
    column->addWidget(new RegisterWelcomeSection(false));
    l.form = new RegisterFormContent(m_controller, false);
    column->addWidget(new RegisterFormCard(l.form));
    l.agreement = new RegisterAgreementSection(m_controller);
    column->addWidget(l.agreement, 0, Qt::AlignHCenter);
    l.submit = new RegisterSubmitButton(m_controller, false);
    column->addWidget(l.submit);
    // Takes up spare height so that the widgets stay at the top on a tall page.
    column->addStretch(1);
    outer->addWidget(new AccountScrollArea(content), 1);
    return l;
}

// Builds the wide arrangement. Here the bar sits outside the scroll area and stays in view, while
// the welcome text, form, agreement and button share one centred card.
RegisterPage::Layout RegisterPage::buildWide()
{
    Layout l;
    l.root = new QWidget;
    auto *outer = new QVBoxLayout(l.root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    l.bar = new RegisterNavigationBar;
    outer->addWidget(l.bar);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(new RegisterWelcomeSection(true));
    l.form = new RegisterFormContent(m_controller, true);
    column->addWidget(l.form);
    l.agreement = new RegisterAgreementSection(m_controller);
    column->addWidget(l.agreement, 0, Qt::AlignHCenter);
    l.submit = new RegisterSubmitButton(m_controller, true);
    column->addWidget(l.submit);
    auto *card = new RegisterFormCard(inner);
    // The card keeps its width however wide the page grows; the layout below centres it.
    card->setFixedWidth(cardWidth);
    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(16, 8, 16, 32);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    outer->addWidget(new AccountScrollArea(content), 1);
    return l;
}

bool RegisterPage::isWideLayout() const
{
    // Derived from the stack itself, so there is no separate flag to keep in step with the visible
    // page.
    return m_layouts->currentWidget() == m_wide.root;
}

const RegisterPage::Layout &RegisterPage::current() const
{
    return isWideLayout() ? m_wide : m_phone;
}

// The accessors return widgets of the visible arrangement, so a pointer kept across a resize may
// belong to the hidden one.
RegisterFormContent *RegisterPage::form() const
{
    return current().form;
}

RegisterSubmitButton *RegisterPage::submitButton() const
{
    return current().submit;
}

RegisterAgreementSection *RegisterPage::agreementSection() const
{
    return current().agreement;
}

RegisterNavigationBar *RegisterPage::navigationBar() const
{
    return current().bar;
}

void RegisterPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Decided by the page's own width, not the screen's; a width equal to wideMinWidth already
    // selects the wide arrangement.
    QWidget *target = width() >= wideMinWidth ? m_wide.root : m_phone.root;
    if (m_layouts->currentWidget() != target)
        m_layouts->setCurrentWidget(target);
}
