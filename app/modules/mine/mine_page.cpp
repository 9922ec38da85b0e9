/*
 * Lays out the personal-centre tab: an app bar that stays, a body that is thrown away and rebuilt,
 * and holiday decorations floating above both. Changes to the profile, tiles, ranking, activity,
 * sign-in flag, holiday, size class or theme rebuild the body, while the report badge and the
 * unread count only refresh the bar. A rebuild picks the skeleton, portrait or landscape form,
 * then brings the bar and the decorations into line. Taps travel the other way, through callbacks
 * that hold weak pointers to the controller. Sharing is a separate coroutine, fed by a statistics
 * loader installed from outside.
 */
#include "modules/mine/mine_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/announcement_service.h"
#include "global/services/holiday_egg_service.h"
#include "modules/mine/mine_controller.h"
#include "modules/mine/views/christmas_tree.h"
#include "modules/mine/views/feature_services_grid.h"
#include "modules/mine/views/learning_statistics_card.h"
#include "modules/mine/views/login_cta_card.h"
#include "modules/mine/views/logout_button.h"
#include "modules/mine/views/message_notification_button.h"
#include "modules/mine/views/mine_cards_palette.h"
#include "modules/mine/views/mine_skeleton_widgets.h"
#include "modules/mine/views/spring_lantern.h"
#include "modules/mine/views/user_profile_card.h"
#include "utils/log_utils.h"
#include "utils/screen_utils.h"
#include "utils/toast_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/glyph_icon.h"
#include "widgets/home_shell_metrics.h"
#include "widgets/plain_ui.h"
#include "widgets/settings/mine_palette.h"
#include "widgets/settings/settings_text.h"
#include "widgets/share_poster/share_poster_service.h"
#include "widgets/tablet_adaptive_container.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The gap under the last portrait section, before any allowance for a floating tab bar is added to
// it.
constexpr int kMineBottomGap = 48;

/// The tab's symbol in the app bar's leading box, which centres its content by size hint.
class MineLeadingIcon : public GlyphIcon {
public:
    using GlyphIcon::GlyphIcon;
    QSize sizeHint() const override { return { 20, 20 }; }
};

/// Takes the taps its children leave: a statistics item without an action, or the whole card
/// while its children ignore the pointer.
class MineTapArea : public QWidget {
public:
    // An empty `onTap` is allowed; the release handler tests for it before calling.
    explicit MineTapArea(std::function<void()> onTap) : m_onTap(std::move(onTap)) { }

protected:
    // A release is reported relative to this widget, so the `rect()` test drops a press that
    // started here and was dragged outside before letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// One loader shared by all pages. The function-local static is built on first use, so it can be
// set before a page exists; until then it is an empty function and callers must test it.
MinePage::StatisticsLoader &minePageStatistics()
{
    static MinePage::StatisticsLoader loader;
    return loader;
}

// Takes the pointer by value so that the coroutine frame holds its own copy. With the controller
// gone it finishes at once, which lets the pull gesture end normally.
QCoro::Task<> minePageRefresh(QPointer<MineController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> refresh = controller->refreshData();
    co_await std::move(refresh);
}

/// `content` centred at most 900 wide, in a layout, so the scroll area reads its height for the
/// width it gets (wrapped tile titles need more height on a narrow page).
QWidget *minePageCentred(QWidget *content)
{
    // The width limit sits on the inner widget and the outer one fills the viewport, so the layout
    // splits the surplus evenly: a 1200-wide viewport with a limit of 900 leaves 150 on each side.
    auto *outer = new QWidget;
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    content->setMaximumWidth(MinePage::maxContentWidth);
    row->addWidget(content, 1);
    return outer;
}

// A missing controller counts as signed out, so callers need no null test of their own before
// choosing the guest form.
bool minePageSignedIn(const MineController *controller)
{
    return controller && controller->isSignedIn();
}

} // namespace

// Replaces the loader for every page; it is read when a share starts, so the change shows from the
// next share on.
void MinePage::setStatisticsLoader(StatisticsLoader loader)
{
    minePageStatistics() = std::move(loader);
}

// Both comparisons are strict: a square page is portrait, and so is one exactly
// `landscapeMinWidth` wide. The width condition keeps small sideways windows in the single-column
// form.
bool MinePage::isLandscape(QSize size)
{
    return size.width() > size.height() && size.width() > landscapeMinWidth;
}

MinePage::MinePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MinePage"));
    // The controller may be absent; the page then builds its signed-out form, with no tiles and
    // with taps that do nothing.
    m_controller = fw::Container::instance().tryFind<MineController>();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Must come before `_buildContent`, which ends by refreshing the app bar and dereferences its
    // buttons without a null test.
    _buildAppBar();
    outer->addWidget(m_appBar);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_bodyLayout, 1);
    // Sets the form for the first build from the size the page has now; `resizeEvent` rebuilds if
    // the real size turns out to need the other one.
    m_landscape = isLandscape(size());
    _buildContent();

    MineController *c = m_controller;
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    auto *announcements = fw::Container::instance().tryFind<AnnouncementService>();
    auto *eggs = fw::Container::instance().tryFind<HolidayEggService>();
    // Absent services give null sources, which the binding skips.
    fw::bindView(this,
        { c ? c->userProfile.notifier() : nullptr, c ? c->featureServices.notifier() : nullptr,
            c ? c->userRanking.notifier() : nullptr, c ? c->activityStatus.notifier() : nullptr,
            auth ? auth->isLoggedIn.notifier() : nullptr, eggs ? eggs->currentHoliday.notifier() : nullptr,
            eggs ? eggs->overrideHoliday.notifier() : nullptr, eggs ? eggs->isDebugMode.notifier() : nullptr,
            // The tiles and margins are sized for the window's size class.
            ScreenUtils::instance().isMobile.notifier() },
        [this] { _buildContent(); });
    // Kept apart from the binding above so that a new message or badge does not rebuild the body,
    // which would lose the scroll position.
    fw::bindView(this,
        { c ? c->showAnnualReportBadge.notifier() : nullptr,
            announcements ? announcements->unreadCount.notifier() : nullptr },
        [this] { _refreshAppBar(); });
    // The cards read their colours while they are being built, so a theme change needs new widgets
    // and not just a repaint.
    ThemeWatch::onThemeChanged(this, [this] { _buildContent(); });
    // A pop of the route this tab sits in brings the home screen back on this tab later.
    const QString scope = fw::Navigator::instance().currentScopeKey();
    // The scope key is captured at construction, when the current scope is the one this page is
    // being built in; comparing against it ignores pops of other routes.
    connect(&fw::Navigator::instance(), &fw::Navigator::popRequested, this, [this, scope](const QString &key) {
        if (key == scope && m_controller)
            m_controller->recordCurrentTabState();
    });
}

MineController *MinePage::controller() const
{
    return m_controller;
}

void MinePage::_buildAppBar()
{
    // The callbacks copy this weak pointer rather than capture `this`, so a tap after the
    // controller has gone does nothing.
    QPointer<MineController> controller = m_controller;
    auto *checkIn = new UnifiedAppBarButton(
        Icons::event_available,
        [controller] {
            if (controller)
                controller->toCheckInPage();
        },
        QStringLiteral("365天挑战"));
    checkIn->setObjectName(QStringLiteral("mineCheckInButton"));
    m_checkIn = checkIn;
    QPointer<MinePage> self(this);
    auto *share = new UnifiedAppBarButton(
        Icons::share,
        [self] {
            if (self)
                fw::fireAndForget(self->_shareDailyCheckIn(), QStringLiteral("MinePage._shareDailyCheckIn"));
        },
        QStringLiteral("分享今日打卡"));
    share->setObjectName(QStringLiteral("mineShareButton"));
    m_share = share;
    auto *settings = new UnifiedAppBarButton(
        Icons::settings,
        [controller] {
            if (controller)
                controller->openSettings();
        },
        QStringLiteral("设置"));
    settings->setObjectName(QStringLiteral("mineSettingsButton"));
    m_settings = settings;
    // Starts at 0; the refresh at the end of this method puts in the real count.
    m_message = new MessageNotificationButton(0, [controller] {
        if (controller)
            controller->openAnnouncements();
    });
    // A home tab: the leading place holds the tab's symbol, not a way back.
    auto *leading = new MineLeadingIcon(Icons::person, 20, MinePalette::onPrimary());
    m_appBar = AppBarFactory::standard(
        QStringLiteral("个人中心"), { checkIn, share, settings, m_message }, nullptr, leading, [] {});
    _refreshAppBar();
}

// Safe to call at any time after the buttons exist, as it derives everything from current state
// and keeps none of its own.
void MinePage::_refreshAppBar()
{
    const bool signedIn = minePageSignedIn(m_controller);
    const std::optional<ActivityStatus> status
        = m_controller ? m_controller->activityStatus.value() : std::optional<ActivityStatus>{};
    // Three conditions must hold: signed in, an activity status already loaded, and that status
    // asking for the entry. Before the first load the optional is empty and the button stays
    // hidden.
    m_checkIn->setVisible(signedIn && status && status->showEntry);
    // Waits for the profile as well as the sign-in, so the button is hidden while the skeleton
    // shows.
    m_share->setVisible(signedIn && m_controller && m_controller->userProfile.value().has_value());
    m_message->setUnreadCount(m_controller ? m_controller->getTotalUnreadCount() : 0);
}

// Replaces the whole body from current state. The sign-in flag is read once at the top and passed
// down, so all sections of one build agree on it.
void MinePage::_buildContent()
{
    const bool signedIn = minePageSignedIn(m_controller);
    if (m_content) {
        m_bodyLayout->removeWidget(m_content);
        m_content->hide();
        // Deletion is deferred because a rebuild can be set off from inside a callback of a widget
        // in the old body, such as the logout button; deleting it on the spot would pull the
        // widget out from under its own handler.
        m_content->deleteLater();
    }
    // These point into the body just discarded. They are cleared before building because each form
    // fills only some of them: portrait leaves `m_compact` null, landscape leaves `m_statistics`
    // null.
    m_scroll = nullptr;
    m_userCard = nullptr;
    m_statistics = nullptr;
    m_compact = nullptr;
    m_grid = nullptr;
    m_logout = nullptr;
    // The skeleton is for a signed-in user whose profile has not arrived. A guest also has no
    // profile but gets the normal layout with the sign-in card.
    m_fullSkeleton = signedIn && m_controller && !m_controller->userProfile.value();
    if (m_fullSkeleton) {
        QPointer<MineController> guard(m_controller);
        m_content = MineSkeletonWidgets::buildFullPageSkeleton([guard] { return minePageRefresh(guard); });
        // Null if the skeleton's root is not a scroll area, so users of `m_scroll` must allow for
        // that.
        m_scroll = qobject_cast<QScrollArea *>(m_content);
    } else {
        m_content = m_landscape ? _buildLandscapeLayout(signedIn) : _buildPortraitLayout(signedIn);
    }
    m_bodyLayout->addWidget(m_content);
    // The bar depends on the same sign-in and profile state, so it is brought up to date with each
    // rebuild.
    _refreshAppBar();
    _updateDecorations();
}

// A single column: user card, statistics, tiles and, when signed in, logout. Returns the scroll
// area, which owns everything built here.
QWidget *MinePage::_buildPortraitLayout(bool signedIn)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const int side = ScreenUtils::instance().isLargeScreen() ? 32 : 24;
    column->setContentsMargins(side, 0, side, 0);
    column->setSpacing(16);
    QPointer<MineController> guard(m_controller);
    // The refresh control is the first item in the column, so it opens above the cards; it is
    // attached further down, once the scroll area it listens to exists.
    auto *pull = new UnifiedSliverRefreshControl([guard] { return minePageRefresh(guard); });
    column->addWidget(pull);
    m_userCard = _buildUserCard(signedIn);
    column->addWidget(m_userCard);
    column->addWidget(_buildLearningStatisticsCard(signedIn));
    column->addWidget(_buildFeatureServices(signedIn));
    if (signedIn)
        column->addWidget(_buildLogout());
    // Narrow windows float the tab bar over the page's foot.
    const QWidget *top = window();
    // Judged by the window's width and not the page's, since the shell decides between sidebar and
    // bottom bar for the window as a whole.
    const bool bottomBar = top && top->width() < HomeShellMetrics::sidebarMinWidth;
    // A wide window gets 48; a narrow one gets 48 plus the bar's height plus 16, so the last
    // section can be scrolled clear of the bar.
    column->addSpacing(kMineBottomGap + (bottomBar ? HomeShellMetrics::bottomBarHeight + 16 : 0));
    column->addStretch(1);
    QWidget *centred = minePageCentred(content);
    m_scroll = makeBouncingScrollArea(centred);
    m_scroll->setObjectName(QStringLiteral("mineScroll"));
    pull->attach(m_scroll);
    return m_scroll;
}

// Puts the user card and a compact statistics panel side by side, with the tiles below. The
// column's spacing is 0 and gaps are added by hand, so the refresh control adds none of its own.
QWidget *MinePage::_buildLandscapeLayout(bool signedIn)
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(0);
    QPointer<MineController> guard(m_controller);
    auto *pull = new UnifiedSliverRefreshControl([guard] { return minePageRefresh(guard); });
    column->addWidget(pull);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    m_userCard = _buildUserCard(signedIn);
    // The stretches 3 and 2 share the row: at a content width of 900, the margins leave 852 and
    // the gap 836, so about 502 and 334 if the cards' minimum widths allow. Top alignment keeps
    // each card at its own height.
    row->addWidget(m_userCard, 3, Qt::AlignTop);
    m_compact = _buildCompactStatsCard(signedIn, dark);
    row->addWidget(m_compact, 2, Qt::AlignTop);
    column->addLayout(row);
    column->addSpacing(16);
    column->addWidget(_buildFeatureServices(signedIn));
    column->addSpacing(16);
    if (signedIn)
        column->addWidget(_buildLogout());
    column->addSpacing(20);
    column->addStretch(1);
    QWidget *centred = minePageCentred(content);
    m_scroll = makeBouncingScrollArea(centred);
    m_scroll->setObjectName(QStringLiteral("mineScroll"));
    pull->attach(m_scroll);
    return m_scroll;
}

// Gives the sign-in card to a guest, a placeholder while there is no profile, and otherwise the
// profile card.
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
    // The card is given the values of this moment; later changes to the profile or activity reach
    // the page through a rebuild. The dereference relies on the test just above.
    return new UserProfileCard(
        *m_controller->userProfile.value(),
        [controller] {
            // A tap handler cannot await, so the editor's task is detached, with a name to
            // identify it.
            if (controller)
                fw::fireAndForget(controller->openProfileEditor(), QStringLiteral("MinePage.profileEdit"));
        },
        m_controller->activityStatus.value());
}

// For a guest the statistics stay default-constructed and the ranking and its change stay empty,
// so no earlier user's figures are passed to the card.
QWidget *MinePage::_buildLearningStatisticsCard(bool signedIn)
{
    QPointer<MineController> c = m_controller;
    LearningStatistics statistics;
    std::optional<MineUserRanking> ranking;
    std::optional<int> change;
    if (signedIn && m_controller) {
        if (const std::optional<UserProfile> &profile = m_controller->userProfile.value())
            statistics = profile->learningStatistics;
        ranking = m_controller->userRanking.value();
        change = m_controller->rankChange();
    }
    LearningStatisticsCard::Actions actions;
    actions.onTap = [c] {
        if (c)
            c->openLearningStatistics();
    };
    actions.onWordsLearnedTap = [c] {
        if (c)
            c->openLearningRecord();
    };
    // Words learned and words to review both lead to the learning record; days and the card itself
    // lead to the statistics page, and the ranking to its leaderboard tab.
    actions.onReviewTap = actions.onWordsLearnedTap;
    actions.onDaysTap = actions.onTap;
    actions.onRankingTap = [c] {
        if (c)
            c->openLearningStatistics(true);
    };
    m_statistics = new LearningStatisticsCard(statistics, ranking, change, actions);
    // Catches what the card leaves unhandled. `signedIn` is fixed at build time, which holds
    // because a change of the sign-in flag rebuilds the body.
    auto *area = new MineTapArea([c, signedIn] {
        if (!c)
            return;
        if (signedIn)
            c->openLearningStatistics();
        else
            c->openLogin();
    });
    area->setObjectName(QStringLiteral("mineStatisticsArea"));
    auto *box = new QVBoxLayout(area);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_statistics);
    // Signed out, the card is inert: the whole of it leads to the sign-in.
    if (!signedIn)
        m_statistics->setAttribute(Qt::WA_TransparentForMouseEvents);
    return area;
}

// The sign-in flag is not needed here: the same tiles show either way, and `onServiceTap` sends a
// guest to the sign-in screen where required.
QWidget *MinePage::_buildFeatureServices(bool)
{
    QPointer<MineController> controller = m_controller;
    const QList<FeatureService> tiles = m_controller ? m_controller->featureServices.value() : QList<FeatureService>{};
    m_grid = new FeatureServicesGrid(tiles, [controller](const QString &id) {
        if (controller)
            controller->onServiceTap(id);
    });
    return m_grid;
}

QWidget *MinePage::_buildCompactStatsCard(bool signedIn, bool dark)
{
    QPointer<MineController> c = m_controller;
    LearningStatistics statistics;
    std::optional<MineUserRanking> ranking;
    if (m_controller) {
        if (signedIn && m_controller->userProfile.value())
            statistics = m_controller->userProfile.value()->learningStatistics;
        ranking = m_controller->userRanking.value();
    }
    auto *panel = PlainUi::tapPanel(MineCardsPalette::statsFill(dark), 20, QBoxLayout::LeftToRight,
        QMargins(12, 18, 12, 18), 0, MineCardsPalette::statsOutline(dark), 1.5);
    panel->setObjectName(QStringLiteral("mineCompactStats"));
    panel->onTap = [c, signedIn] {
        if (!c)
            return;
        if (signedIn)
            c->openLearningStatistics();
        else
            c->openLogin();
    };
    // Builds one figure over its caption. The cell ignores the pointer so that a tap on it reaches
    // the panel, and the caption goes into the value's object name to tell the three apart.
    auto mini = [dark](const QString &value, const QString &label, const QColor &colour) {
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *column = PlainUi::vbox(w, 4);
        QLabel *v = PlainUi::label(value, 18, QFont::Bold, colour, Qt::AlignCenter);
        v->setObjectName(QStringLiteral("compactValue_") + label);
        column->addWidget(v);
        column->addWidget(PlainUi::label(label, 10, QFont::Normal, MineCardsPalette::statLabel(dark), Qt::AlignCenter));
        return w;
    };
    // Also ignores the pointer, so the panel has no dead strips between its figures.
    auto separator = [dark] {
        auto *line = new QWidget;
        line->setFixedSize(1, 32);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(settingsui::css(MineCardsPalette::separator(dark))));
        return line;
    };
    QBoxLayout *row = PlainUi::boxOf(panel);
    row->addWidget(
        mini(QString::number(statistics.wordsLearned), QStringLiteral("已学"), MineCardsPalette::learnedBlue()), 1);
    row->addWidget(separator());
    row->addWidget(
        mini(QString::number(statistics.wordsToReview), QStringLiteral("待复习"), MineCardsPalette::reviewGreen()), 1);
    row->addWidget(separator());
    // A user without a ranking row gets "-" rather than 0, which would read as a real position.
    row->addWidget(mini(ranking ? QString::number(ranking->rank) : QStringLiteral("-"), QStringLiteral("排名"),
                       MineCardsPalette::rankOrange()),
        1);
    return panel;
}

QWidget *MinePage::_buildLogout()
{
    QPointer<MineController> controller = m_controller;
    m_logout = new LogoutButton([controller] {
        if (controller)
            fw::fireAndForget(controller->signOut(), QStringLiteral("MinePage.signOut"));
    });
    return m_logout;
}

// Runs after each rebuild. The decorations are children of the page, not of the body, so they
// outlive the body and are replaced only when the holiday changes.
void MinePage::_updateDecorations()
{
    const UserProfileCard::HolidayFlags flags = UserProfileCard::currentHolidayFlags();
    // Lanterns win over trees; never both.
    const int kind = (flags.spring || flags.newYear) ? 1 : flags.christmas ? 2 : 0;
    // The same kind with the expected number present (2, or 0 for no holiday) only needs placing
    // again; recreating the pair would restart it on each data change.
    if (kind == m_decorationKind && m_decorations.size() == (kind ? 2 : 0)) {
        _placeDecorations();
        return;
    }
    qDeleteAll(m_decorations);
    m_decorations.clear();
    m_decorationKind = kind;
    // One pass for the left side and one for the right; with kind 0 both passes create nothing and
    // the list stays empty.
    for (bool left : { true, false }) {
        SwayingDecoration *d = nullptr;
        if (kind == 1)
            d = new SpringLantern(left, this);
        else if (kind == 2)
            d = new ChristmasTree(left, this);
        if (!d)
            continue;
        // A child created after its parent is already visible stays hidden until shown explicitly.
        d->show();
        m_decorations << d;
    }
    _placeDecorations();
}

// Needed after a resize, because the right one hangs from the page's width, and after a rebuild,
// because the new body is stacked above older siblings until `raise` is called.
void MinePage::_placeDecorations()
{
    for (SwayingDecoration *d : m_decorations) {
        // Each sits 20 in from its edge: on a page 800 wide, a right-hand decoration 60 wide goes
        // to x = 720.
        const int x = d->isLeft() ? 20 : width() - 20 - d->width();
        // The negative y tucks the top 10 pixels out of sight, so it appears to hang from the
        // page's upper edge.
        d->move(x, -10);
        d->raise();
    }
}

// Rebuilds only when the form flips between portrait and landscape; other size changes are left to
// the layouts, apart from the decorations, which no layout manages.
void MinePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool landscape = isLandscape(size());
    if (landscape != m_landscape) {
        m_landscape = landscape;
        _buildContent();
    }
    _placeDecorations();
}

// Fetches today's figures, then hands them to the poster service. It runs detached from the
// button, so each outcome, failure included, is reported by a toast here and not to a caller.
QCoro::Task<> MinePage::_shareDailyCheckIn()
{
    QPointer<MinePage> self(this);
    bool failed = false;
    try {
        std::optional<LearningStatisticsDto> statistics;
        // Without a loader the optional stays empty and takes the same path as a load that
        // returned nothing: the error toast below.
        if (minePageStatistics())
            statistics = co_await minePageStatistics()();
        // The page can be destroyed while the load is suspended; a share nobody is waiting for
        // then ends silently.
        if (!self)
            co_return;
        if (!statistics) {
            ToastUtils::showError(QStringLiteral("获取学习数据失败，请稍后重试"));
            co_return;
        }
        // Both must be zero to refuse: 0 words with 5 minutes of study still makes a poster.
        if (statistics->todayLearnedWords == 0 && statistics->todayLearningMinutes == 0) {
            ToastUtils::showInfo(QStringLiteral("今日还没有学习记录，快去学习吧！"));
            co_return;
        }
        co_await SharePosterService::shareDailyCheckInPoster(int(statistics->continuousLearningDays),
            int(statistics->todayLearnedWords), int(statistics->todayLearningMinutes));
    } catch (...) {
        // The exception is described inside the handler, the only place where
        // `std::current_exception` still refers to it; the flag carries the failure out to the
        // toast.
        LogUtils::printLog(QStringLiteral("MinePage"),
            QStringLiteral("分享失败: ") + fw::describeException(std::current_exception()), QStringLiteral("share"));
        failed = true;
    }
    if (failed)
        ToastUtils::showError(QStringLiteral("分享失败，请重试"));
}
