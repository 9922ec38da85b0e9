/*
 * Shows the optional invitation code either as a link or as an opened input with a note. Both
 * parts are built at once, and sync() shows one and hides the other according to
 * `isInvitationCodeVisible`. A click on either link is caught by eventFilter(), which asks the
 * controller to flip that value; the change then returns through sync().
 */
#include "modules/register/views/register_invitation_field.h"

#include "design/app_font.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "modules/register/register_controller.h"
#include "widgets/account/account_icon.h"
#include "widgets/account/auth_field_box.h"
#include "widgets/account/text_input_controller.h"
#include "widgets/glyph_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// QLabel has no signal for a plain click, so the constructor installs an event filter on the
// labels made here.
QLabel *link(const QString &text)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, 13, QFont::Bold);
    ThemeWatch::followColour(label, QPalette::WindowText, ThemeWatch::textColourOf(DesignTokens::primary()));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}
} // namespace

RegisterInvitationField::RegisterInvitationField(RegisterController *controller, bool wide, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // Both parts stay alive and are merely hidden in turn, which is why typed text survives
    // collapsing.
    m_collapsed = new QWidget;
    auto *row = new QHBoxLayout(m_collapsed);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new GlyphIcon(Icons::add_circle_outline, 16, DesignTokens::primary()));
    m_expand = link(QStringLiteral("我有邀请码 (选填)"));
    m_expand->installEventFilter(this);
    row->addWidget(m_expand);
    row->addStretch(1);
    column->addWidget(m_collapsed);

    m_expanded = new QWidget;
    auto *inner = new QVBoxLayout(m_expanded);
    inner->setContentsMargins(0, 0, 0, 0);
    m_input = AuthFieldBox::makeInput(QStringLiteral("请输入邀请码"));
    m_input->setObjectName(QStringLiteral("invitationInput"));
    auto *box = new AuthFieldBox(QStringLiteral("邀请码 (选填)"), m_input, wide ? 56 : 52);
    inner->addWidget(box);
    // "收起" sits at the right end of the label row.
    m_collapse = link(QStringLiteral("收起"));
    // Gives the link an owner even if the cast below finds another kind of layout.
    m_collapse->setParent(box);
    m_collapse->installEventFilter(this);
    // Replaces the box's label by a row of label, stretch and link. The label leaves the column
    // first, as a widget belongs in one layout at a time; index 0 keeps the row above the input.
    if (auto *labelRow = qobject_cast<QVBoxLayout *>(box->layout())) {
        auto *header = new QHBoxLayout;
        labelRow->removeWidget(box->label());
        header->addWidget(box->label());
        header->addStretch(1);
        header->addWidget(m_collapse);
        labelRow->insertLayout(0, header);
    }
    auto *note = new QHBoxLayout;
    note->addWidget(new GlyphIcon(Icons::card_giftcard, 14, DesignTokens::secondaryText(dark)));
    auto *noteText = new QLabel(QStringLiteral("您和邀请人都将获得奖励"));
    ThemeWatch::followColour(noteText, QPalette::WindowText, &DesignTokens::secondaryText);
    AppFont::setScaledFont(noteText, 12);
    note->addWidget(noteText);
    note->addStretch(1);
    inner->addLayout(note);
    column->addWidget(m_expanded);

    if (controller) {
        controller->invitationCodeController.bind(m_input);
        fw::bindView(this, {controller->isInvitationCodeVisible.notifier()}, [this] { sync(); });
    }
    // Needed without a controller too, or both parts would be visible.
    sync();
}

bool RegisterInvitationField::isExpanded() const
{
    // isVisible() would be false while a parent isn't on screen; isHidden() tells what sync()
    // chose, whatever the parents do.
    return !m_expanded->isHidden();
}

void RegisterInvitationField::sync()
{
    // No controller means collapsed. The two calls take opposite values, so exactly one part is
    // shown.
    const bool expanded = m_controller && m_controller->isInvitationCodeVisible.value();
    m_collapsed->setVisible(!expanded);
    m_expanded->setVisible(expanded);
}

bool RegisterInvitationField::eventFilter(QObject *watched, QEvent *event)
{
    // Both links can share one toggle because sync() leaves just one of them on show. Other
    // buttons and events go on to the base class.
    if ((watched == m_expand || watched == m_collapse) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (m_controller)
            m_controller->toggleInvitationCodeVisibility();
        // The release is used up here, with or without a controller, and doesn't reach the label.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
