#include "modules/mine/mine_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "modules/mine/mine_controller.h"
#include "modules/mine/views/feature_services_grid.h"
#include "modules/mine/views/login_cta_card.h"
#include "modules/mine/views/logout_button.h"
#include "modules/mine/views/mine_skeleton_widgets.h"
#include "modules/mine/views/user_profile_card.h"
#include "utils/screen_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/home_shell_metrics.h"
#include "widgets/settings/mine_palette.h"
#include "widgets/tablet_adaptive_container.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kMineBottomGap = 48;

/// The tab's symbol in the app bar's leading box, which centres its content by size hint.
class MineLeadingIcon : public GlyphIcon {
public:
    using GlyphIcon::GlyphIcon;
    QSize sizeHint() const override { return { 20, 20 }; }
};
} // namespace

MinePage::MinePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MinePage"));
    m_controller = fw::Container::instance().tryFind<MineController>();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QPointer<MineController> controller = m_controller;
    auto *settings = new UnifiedAppBarButton(
        Icons::settings,
        [controller] {
            if (controller)
                controller->openSettings();
        },
        QStringLiteral("设置"));
    settings->setObjectName(QStringLiteral("mineSettingsButton"));
    m_settings = settings;
    // A home tab: the leading place holds the tab's symbol, not a way back.
    auto *leading = new MineLeadingIcon(Icons::person, 20, MinePalette::onPrimary());
    m_appBar = AppBarFactory::standard(QStringLiteral("个人中心"), { settings }, nullptr, leading, [] {});
    outer->addWidget(m_appBar);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("mineScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    const int side = ScreenUtils::instance().isLargeScreen() ? 32 : 24;
    m_column->setContentsMargins(side, 8, side, 0);
    m_column->setSpacing(16);
    auto *centred = new TabletAdaptiveContainer(content, maxContentWidth);
    m_scroll->setWidget(centred);
    // The scroll area paints its widget's background; the home's page background shows instead.
    centred->setAutoFillBackground(false);
    _buildContent();

    auto rebuild = [this] { _buildContent(); };
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    if (m_controller && auth)
        fw::bindView(this,
            { m_controller->userProfile.notifier(), m_controller->featureServices.notifier(),
                auth->isLoggedIn.notifier() },
            rebuild);
    else if (m_controller)
        fw::bindView(this, { m_controller->userProfile.notifier(), m_controller->featureServices.notifier() }, rebuild);
    else if (auth)
        fw::bindView(this, { auth->isLoggedIn.notifier() }, rebuild);
    ThemeWatch::onThemeChanged(this, [this] { _buildContent(); });
}

MineController *MinePage::controller() const
{
    return m_controller;
}

void MinePage::_buildContent()
{
    const bool signedIn = m_controller && m_controller->isSignedIn();
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_logout = nullptr;

    m_userCard = _buildUserCard(signedIn);
    m_column->addWidget(m_userCard);

    QPointer<MineController> controller = m_controller;
    const QList<FeatureService> tiles = m_controller ? m_controller->featureServices.value() : QList<FeatureService>{};
    m_grid = new FeatureServicesGrid(tiles, [controller](const QString &id) {
        if (controller)
            controller->onServiceTap(id);
    });
    m_column->addWidget(m_grid);

    if (signedIn) {
        m_logout = new LogoutButton([controller] {
            if (controller)
                fw::fireAndForget(controller->signOut(), QStringLiteral("MinePage.signOut"));
        });
        m_column->addWidget(m_logout);
    }
    m_bottomGap = new QWidget;
    m_column->addWidget(m_bottomGap);
    m_column->addStretch(1);
    _placeBottomGap();
}

QWidget *MinePage::_buildUserCard(bool signedIn)
{
    QPointer<MineController> controller = m_controller;
    if (!signedIn) {
        return new LoginCtaCard(
            [controller] {
                if (controller)
                    controller->openLogin();
            },
            [controller] {
                if (controller)
                    controller->openRegister();
            });
    }
    if (!m_controller || !m_controller->userProfile.value())
        return MineSkeletonWidgets::buildUserCardSkeleton();
    return new UserProfileCard(*m_controller->userProfile.value(), [controller] {
        if (controller)
            fw::fireAndForget(controller->openProfileEditor(), QStringLiteral("MinePage.profileEdit"));
    });
}

void MinePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeBottomGap();
}

void MinePage::_placeBottomGap()
{
    if (!m_bottomGap)
        return;
    // Narrow windows float the tab bar over the page's foot.
    const QWidget *top = window();
    const bool bottomBar = top && top->width() < HomeShellMetrics::sidebarMinWidth;
    m_bottomGap->setFixedHeight(kMineBottomGap + (bottomBar ? HomeShellMetrics::bottomBarHeight + 16 : 0));
}
