/*
 * Shows the learner's plan as a fixed frame, with bar, mode switch and body, whose lower two parts
 * are replaced as state changes. Observable values on the plan controller, the sign-in state and
 * the theme trigger rebuilds, and _buildContentArea then picks one view from the current values.
 * Taps go the other way: they ask the controller or navigator to act, and the page changes when
 * the observed values do. The delete dialog and the first-run guide live above the page and reach
 * back through guarded pointers, since either may outlast what it refers to.
 */
#include "modules/vocabulary/vocabulary_page.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/app_lifecycle_service.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "modules/vocabulary/widgets/learning_mode_tabs.h"
#include "modules/vocabulary/widgets/vocabulary_guide_overlay.h"
#include "modules/vocabulary/widgets/vocabulary_page_views.h"
#include "utils/log_utils.h"
#include "utils/screen_utils.h"
#include "utils/sp_service.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_palette.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/page_loading.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kVocabularyPageTag = QStringLiteral("VocabularyPage");

// The push is started and not awaited, so a tap handler returns at once and the page takes no
// result from the route.
void vocabularyPageOpen(const QString &route)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(route), QStringLiteral("VocabularyPage.open"));
}

/// The window's size class (phone, tablet, desktop), by the app's thresholds: the page keeps the
/// rules of the window it is in, whatever a side rail leaves of the width.
int vocabularySizeClass(int windowWidth)
{
    // The wider threshold is tested first; the results are 2 for desktop, 1 for tablet and 0 for
    // phone, which resizeEvent relies on to form its key.
    return windowWidth >= ScreenUtils::desktopMinWidth ? 2 : windowWidth >= ScreenUtils::tabletMinWidth ? 1 : 0;
}
} // namespace

VocabularyPage::VocabularyPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VocabularyPage"));
    // The lookup may find nothing. The page still opens then: it logs a warning, skips the
    // controller bindings and shows the empty view to a signed-in user.
    m_controller = fw::Container::instance().tryFind<VocabularyController>();
    if (!m_controller)
        LogUtils::printLog(kVocabularyPageTag, QStringLiteral("VocabularyController 未注册"), {}, LogLevel::warn);
    // The frame must exist before the bindings below, whose callbacks use the refresh button and
    // the layouts made there.
    buildFrame();

    QList<const fw::ObservableNotifier *> sources{ ThemeWatch::themeNotifier() };
    if (m_controller)
        sources << m_controller->isLoading.notifier() << m_controller->learningRecords.notifier()
                << m_controller->bookProgress.notifier() << m_controller->hasNetworkError.notifier()
                << m_controller->networkErrorMessage.notifier();
    if (auto *auth = fw::Container::instance().tryFind<AuthService>())
        sources << auth->isLoggedIn.notifier();
    // Each source gets its own binding, so a change in one value is enough to rebuild the body.
    // currentMode is left out because its own binding below also has to move the switch.
    for (const fw::ObservableNotifier *source : sources)
        fw::bindView(this, { source }, [this] { rebuildBody(); });
    fw::bindView(this, { ThemeWatch::themeNotifier() }, [this] { rebuildTabs(); });
    if (m_controller) {
        fw::bindView(this, { m_controller->currentMode.notifier() }, [this] {
            if (!m_controller)
                return;
            // The switch moves its selection over; the body shows the new mode's books.
            if (m_modeTabs)
                m_modeTabs->setCurrentMode(m_controller->currentMode.value());
            else
                rebuildTabs();
            // Needed here because the mode is not among the body's sources above; without it the
            // old mode's cards would stay under the new selection.
            rebuildBody();
        });
        fw::bindView(this, { m_controller->isLoading.notifier() },
            [this] { m_refreshButton->setLoading(m_controller && m_controller->isLoading.value()); });
    }
    if (auto *lifecycle = fw::Container::instance().tryFind<AppLifecycleService>())
        fw::ever(lifecycle->lifecycleState, this, [](const AppLifecycleState &state) {
            if (state == AppLifecycleState::resumed)
                LogUtils::printLog(kVocabularyPageTag, QStringLiteral("页面恢复到前台"));
        });
    _checkAndShowGuide();
}

// Qt deletes child widgets in the base destructor, after this class's own members,
// m_scrollController among them, have been destroyed. Deleting the content by hand reverses that
// order. m_content is a QPointer, so a view that is already gone reads as null and the delete does
// nothing.
VocabularyPage::~VocabularyPage()
{
    // The mode views write their scroll positions into this page: they go first.
    delete m_content;
}

// Asks the service afresh on each call. A missing AuthService counts as signed out, which leads to
// the sign-in view and sends the add button to the login route.
bool VocabularyPage::signedIn() const
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

QList<QWidget *> VocabularyPage::tabKeys() const
{
    return m_modeTabs ? m_modeTabs->tabs() : QList<QWidget *>{};
}

// Builds the parts that last as long as the page and leaves empty layouts for the two that are
// replaced. The rebuild calls come last because they write into m_tabsLayout, m_tabsRow and
// m_bodyLayout.
void VocabularyPage::buildFrame()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new QWidget;
    layout->addWidget(new AppBackground(m_frame));
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The sign-in state is read at the tap, not when the button is made, so the same button leads
    // to the store after a login without being rebuilt.
    m_addButton = new UnifiedAppBarButton(
        Icons::add, [this] { vocabularyPageOpen(signedIn() ? Routes::vocabularyStore : Routes::login); });
    m_addButton->setObjectName(QStringLiteral("addBookButton"));
    m_addButton->setToolTip(QStringLiteral("添加词书"));
    m_settingsButton = new UnifiedAppBarButton(Icons::settings, [] { vocabularyPageOpen(Routes::studySettings); });
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    m_settingsButton->setToolTip(QStringLiteral("学习设置"));
    m_refreshButton = new UnifiedAppBarButton(Icons::refresh, [this] {
        // A tap during a load is dropped, so this button does not start a second refresh on top of
        // a running one.
        if (m_controller && !m_controller->isLoading.value())
            fw::fireAndForget(m_controller->refreshData(), QStringLiteral("VocabularyPage.refresh"));
    });
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setToolTip(QStringLiteral("刷新数据"));
    auto *leading = new GlyphIcon(Icons::menu_book, 18, VocabularyPalette::white());
    UnifiedAppBar *bar = AppBarFactory::standard(
        QStringLiteral("我的词书"), { m_addButton, m_settingsButton, m_refreshButton }, nullptr, leading, [] {});
    column->addWidget(bar);

    // A lasting wrapper around the switch. rebuildTabs replaces the widget inside it, while the
    // guide can go on using the frame itself as an anchor.
    m_tabsFrame = new QWidget;
    m_tabsFrame->setObjectName(QStringLiteral("learningModeTabsFrame"));
    m_tabsLayout = new QVBoxLayout(m_tabsFrame);
    m_tabsLayout->setContentsMargins(0, 0, 0, 0);
    m_tabsRow = new QHBoxLayout;
    m_tabsRow->setContentsMargins(16, 4, 16, 12);
    m_tabsRow->addWidget(m_tabsFrame, 1);
    column->addLayout(m_tabsRow);

    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyLayout, 1);
    rebuildTabs();
    rebuildBody();
}

// Replaces the mode switch and works out its side margins again. Without a controller it shows the
// traditional mode, and its taps do nothing.
void VocabularyPage::rebuildTabs()
{
    const LearningMode mode = m_controller ? m_controller->currentMode.value() : LearningMode::traditional;
    if (m_modeTabs) {
        m_modeTabs->hide();
        // The rebuild may be running inside a handler of the old switch, so deletion waits for the
        // event loop. Hiding it first keeps the old and new switches from showing together.
        m_modeTabs->deleteLater();
    }
    QPointer<VocabularyController> controller = m_controller;
    m_modeTabs = new LearningModeTabs(mode, [controller](LearningMode next) {
        if (controller)
            fw::fireAndForget(controller->switchLearningMode(next), QStringLiteral("VocabularyPage.switchMode"));
    });
    m_tabsLayout->addWidget(m_modeTabs);
    const int w = window() ? window()->width() : 420;
    const int pageWidth = width() > 0 ? width() : w;
    // Centres the switch under the same width cap as the content, with at least 16 on each side.
    // If the cap were 800, a page 1000 wide would get (1000 - 800) / 2 = 100; a page 420 wide fits
    // under it, so 0 is raised to 16.
    const int side = qMax(16, (pageWidth - qMin(VocabularyPageSections::maxContentWidth(w), pageWidth)) / 2);
    m_tabsRow->setContentsMargins(side, 4, side, 12);
}

// Swaps the whole content view for one built from the current values. The old view is hidden now
// and deleted later, as it may hold the button whose tap led here.
void VocabularyPage::rebuildBody()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = _buildContentArea();
    // The views are mostly created without a parent; adding them to the layout gives them one, and
    // with it an owner.
    m_bodyLayout->addWidget(m_content);
    // An open guide has to stay above the page after its content has been replaced.
    if (m_guide)
        m_guide->raise();
}

// Picks the view by the first condition that holds, so the order matters: sign-in comes before
// anything read from the controller, and loading before error and empty, which would otherwise
// flash up while records are still on their way. Each branch sets m_state along with its view, so
// contentState() tells which one was chosen.
QWidget *VocabularyPage::_buildContentArea()
{
    if (!signedIn()) {
        m_state = QStringLiteral("unlogin");
        return new VocabularyUnloginView;
    }
    if (!m_controller) {
        m_state = QStringLiteral("empty");
        return VocabularyPageViews::buildEmptyStateView();
    }
    if (m_controller->isLoading.value()) {
        m_state = QStringLiteral("loading");
        return new PageLoading(QStringLiteral("加载中..."));
    }
    // The error takes over the page only when there are no records to show. With books already
    // loaded, a failed refresh leaves them on screen.
    if (m_controller->hasNetworkError.value() && m_controller->learningRecords.isEmpty()) {
        m_state = QStringLiteral("networkError");
        QPointer<VocabularyController> controller = m_controller;
        return VocabularyPageViews::buildNetworkErrorView(m_controller->networkErrorMessage.value(), [controller] {
            if (controller)
                fw::fireAndForget(controller->refreshData(), QStringLiteral("VocabularyPage.retry"));
        });
    }
    if (m_controller->learningRecords.isEmpty()) {
        m_state = QStringLiteral("empty");
        return VocabularyPageViews::buildEmptyStateView();
    }
    m_state = QStringLiteral("books");
    QPointer<VocabularyPage> self(this);
    // The book views receive this callback, so it holds a guarded pointer and does nothing once
    // the page is gone.
    VocabularyPageSections::OnDelete onDelete = [self](QString id, QString title) {
        if (self)
            self->showDeleteConfirmDialog(id, title);
    };
    switch (m_controller->currentMode.value()) {
    case LearningMode::traditional:
        return VocabularyPageSections::buildTraditionalModeView(
            this, *m_controller, m_bookCardKey, onDelete, m_scrollController);
    // Both flashcard modes share one builder; the flag is false for words and true for sentences.
    case LearningMode::wordFlashcard:
        return VocabularyPageSections::buildFlashcardModeView(
            this, *m_controller, m_bookCardKey, false, onDelete, m_scrollController);
    case LearningMode::sentenceFlashcard:
        return VocabularyPageSections::buildFlashcardModeView(
            this, *m_controller, m_bookCardKey, true, onDelete, m_scrollController);
    case LearningMode::progressive:
        return VocabularyPageSections::buildProgressiveModeView(
            this, *m_controller, m_bookCardKey, onDelete, m_scrollController);
    }
    // Reached only if the mode holds a value outside the cases above; the function must still
    // return a widget for the layout.
    return VocabularyPageViews::buildEmptyStateView();
}

void VocabularyPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int windowWidth = window() ? window()->width() : width();
    // Joins two breakpoints in one key: the size class in the tens and the 800 mark in the units.
    // A tablet-class window gives 10 at 799 and 11 at 800. Rebuilding only when the key changes
    // spares the page a rebuild at each step of a window drag. m_sizeClass starts at -1, which no
    // width yields, so the first resize always rebuilds.
    const int sizeClass = vocabularySizeClass(windowWidth) * 10 + (windowWidth >= 800 ? 1 : 0);
    if (sizeClass != m_sizeClass) {
        m_sizeClass = sizeClass;
        rebuildTabs();
        rebuildBody();
    }
    placeGuide();
}

// ---- delete confirmation --------------------------------------------------------------------

void VocabularyPage::showDeleteConfirmDialog(QString wordbookId, QString title)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    auto *card = new VocabularyPanel;
    card->setObjectName(QStringLiteral("deleteBookDialog"));
    card->setFill(&DesignTokens::cardColor);
    card->setRadius(20);
    card->setFixedWidth(320);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(new GlyphIcon(Icons::delete_outline, 40, VocabularyPalette::danger()), 0, Qt::AlignHCenter);
    QLabel *heading = vocabularyLabel(QStringLiteral("删除词书"), 18, DesignTokens::mainText(dark), QFont::Bold);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    QLabel *message = vocabularyLabel(
        QStringLiteral("确定要删除词书\"") + title + QStringLiteral("\"吗？"), 14, DesignTokens::secondaryText(dark));
    message->setObjectName(QStringLiteral("deleteMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    QLabel *warning
        = vocabularyLabel(QStringLiteral("删除后无法恢复，并且会清空所有学习数据"), 12, VocabularyPalette::danger());
    warning->setWordWrap(true);
    warning->setAlignment(Qt::AlignCenter);
    column->addWidget(warning);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *cancel = new VocabularyPanel;
    cancel->setObjectName(QStringLiteral("deleteCancel"));
    auto *confirm = new VocabularyPanel;
    confirm->setObjectName(QStringLiteral("deleteConfirm"));
    for (VocabularyPanel *button : { cancel, confirm }) {
        button->setFixedHeight(42);
        button->setRadius(12);
        auto *l = new QHBoxLayout(button);
        l->setContentsMargins(0, 0, 0, 0);
        // Captions start empty and are found again by object name in restyle, which sets their
        // text and colour to match the busy state.
        QLabel *caption = vocabularyLabel(QString(), 14, VocabularyPalette::white(), QFont::DemiBold);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setAlignment(Qt::AlignCenter);
        l->addWidget(caption);
        row->addWidget(button, 1);
    }
    column->addLayout(row);

    QPointer<VocabularyController> controller = m_controller;
    QPointer<VocabularyPanel> dialog(card);
    // Draws both buttons for the idle or busy state. It is called once directly, so the captions
    // are filled before the dialog appears, and again when the flag changes. After a failed
    // removal the flag's return to false makes the buttons usable again.
    auto restyle = [cancel, confirm, controller, dark] {
        const bool busy = controller && controller->isRemovingBook.value();
        auto *cancelText = cancel->findChild<QLabel *>(QStringLiteral("caption"));
        auto *confirmText = confirm->findChild<QLabel *>(QStringLiteral("caption"));
        cancel->setFill(QColor());
        cancel->setBorder(busy ? VocabularyPalette::greyFill(dark) : DesignTokens::primary(), 1.5);
        cancelText->setText(QStringLiteral("取消"));
        setVocabularyLabelColour(cancelText, busy ? VocabularyPalette::greyText(dark) : DesignTokens::primary());
        confirm->setFill(busy ? VocabularyPalette::greyText(dark) : VocabularyPalette::danger());
        confirmText->setText(busy ? QStringLiteral("删除中...") : QStringLiteral("删除"));
    };
    restyle();
    // Bound to the card rather than the page, because restyle holds plain pointers to buttons that
    // die with the card.
    fw::bindView(card, { m_controller->isRemovingBook.notifier() }, restyle);
    // Cancel is ignored while a removal runs, so the dialog stays up until the outcome is known.
    // If the controller has gone, it still closes.
    cancel->setOnTap([controller, dialog] {
        if (dialog && !(controller && controller->isRemovingBook.value()))
            fw::AppWindow::current()->modalLayer()->close(dialog);
    });
    confirm->setOnTap([controller, dialog, wordbookId] {
        // Stops a second tap from starting another removal of the same book.
        if (!controller || controller->isRemovingBook.value())
            return;
        LogUtils::printLog(kVocabularyPageTag, QStringLiteral("用户确认删除词书: ") + wordbookId);
        // The coroutine takes its values as parameters, not captures. Parameters are copied into
        // the coroutine's frame and survive suspension, whereas captures would sit in the
        // temporary lambda, which is destroyed when this statement ends.
        fw::fireAndForget(
            [](QPointer<VocabularyController> c, QPointer<VocabularyPanel> d, QString id) -> QCoro::Task<> {
                if (!c)
                    co_return;
                QCoro::Task<bool> removal = c->removeVocabularyBook(id);
                const bool removed = co_await std::move(removal);
                // Card and window are checked again because either may have gone during the wait.
                // A removal that returns false leaves the dialog open for another try.
                if (removed && d && fw::AppWindow::current())
                    fw::AppWindow::current()->modalLayer()->close(d);
            }(controller, dialog, wordbookId),
            QStringLiteral("VocabularyPage.delete"));
    });
    fw::fireAndForget(window->modalLayer()->present(card), QStringLiteral("VocabularyPage.deleteDialog"));
}

// ---- first-run guide ------------------------------------------------------------------------

void VocabularyPage::_checkAndShowGuide()
{
    QPointer<VocabularyPage> self(this);
    // The constructor calls this before the page has been placed in its window, so the width is
    // read one turn of the event loop later.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        const int w = self->window() ? self->window()->width() : self->width();
        // The guide is for narrow windows: 599 goes on, 600 stops here.
        if (w >= 600)
            return;
        auto *prefs = fw::Container::instance().tryFind<SpService>();
        // If the preferences service is missing, the guide counts as not yet completed.
        if (prefs && prefs->getBool(guideCompletedKey, false))
            return;
        fw::Clock::instance().singleShot(500, self, [self] {
            // The page may have been closed or hidden during the 500 ms wait, and a guide over a
            // hidden page would have nothing to point at.
            if (self && self->isVisible())
                self->showGuide();
        });
    });
}

// Opens the overlay as a child covering the whole page. m_showGuide blocks a second one until the
// first reports that it is finished.
void VocabularyPage::showGuide()
{
    if (m_showGuide)
        return;
    m_showGuide = true;
    QPointer<VocabularyPage> self(this);
    // Anchors are read at each measurement: the tabs are rebuilt whenever the mode changes.
    VocabularyGuideOverlay::KeysProvider keys = [self] {
        VocabularyGuideOverlay::Keys k;
        if (!self)
            return k;
        k.learningModeTabsKey = self->m_tabsFrame;
        for (QWidget *tab : self->tabKeys())
            k.tabKeys.append(tab);
        k.bookCardKey = self->m_bookCardKey;
        k.addBookButtonKey = self->m_addButton;
        k.settingsButtonKey = self->m_settingsButton;
        return k;
    };
    m_guide = new VocabularyGuideOverlay(
        keys,
        [self] {
            if (!self)
                return;
            // Clearing the flag lets the guide be shown again. The overlay itself makes this call,
            // so it is deleted later, while m_guide is emptied at once to keep resizes and
            // rebuilds from touching it.
            self->m_showGuide = false;
            if (self->m_guide)
                self->m_guide->deleteLater();
            self->m_guide = nullptr;
        },
        this);
    placeGuide();
    m_guide->show();
    m_guide->raise();
}

// The overlay belongs to no layout, so it is sized by hand when it opens and on each page resize.
void VocabularyPage::placeGuide()
{
    if (m_guide)
        m_guide->setGeometry(rect());
}
