/*
 * Draws the recordings of one word as a rounded card with a tab bar and a scrolling content area.
 * The controller holds the lists and flags; changes to those bound here, to the sign-in state or
 * to the theme lead to rebuild, which creates the whole content anew and swaps it in. Scrolling
 * and each rebuild check whether the end of the list is near and, if so, ask the controller for
 * the next page, whose arrival triggers another rebuild. Uploading and deleting start here as
 * detached coroutines that reach the controller through guarded pointers.
 */
#include "modules/word_actions/word_pronunciation_tab.h"

#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/theme_service.h"
#include "modules/word_actions/pronunciation_recording_dialog.h"
#include "modules/word_actions/pronunciation_views.h"
#include "modules/word_actions/word_pronunciation_binding.h"
#include "modules/word_actions/word_pronunciation_controller.h"
#include "modules/word_actions/word_pronunciation_palette.h"
#include "utils/dialog_utils.h"
#include "widgets/loading_animation.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace Pal = WordPronunciationPalette;

namespace {
// Without a registered AuthService the user counts as signed out, so the own tab shows the login
// prompt.
bool pronunciationTabSignedIn()
{
    AuthService *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedIn.value();
}
} // namespace

WordPronunciationTab::WordPronunciationTab(QString wordId, QString word, QWidget *parent)
    : QWidget(parent), m_wordId(std::move(wordId)), m_word(std::move(word))
{
    setObjectName(QStringLiteral("WordPronunciationTab"));
    // Must be set before the tab bar is created and rebuild runs, as both take their colours from
    // it.
    m_dark = isDark();
    auto *column = new QVBoxLayout(this);
    // The 1 px side margins keep the children off the border that paintEvent draws along the edge.
    column->setContentsMargins(1, 0, 1, 8);
    column->setSpacing(0);
    m_tabBar = new PronunciationTabBar(m_dark, controller(), this);
    column->addWidget(m_tabBar);
    m_content = new QWidget;
    m_area = makeTransparentScrollArea(m_content);
    column->addWidget(m_area, 1);
    connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
    bindController();
    rebuild();
    // After the first frame, as the lists' loads would otherwise race the page's own start.
    QTimer::singleShot(0, this, [this] { _initPronunciationsIfNeeded(m_wordId); });
}

WordPronunciationTab::~WordPronunciationTab() = default;

bool WordPronunciationTab::isDark() const
{
    ThemeService *theme = ThemeService::to();
    return theme && theme->isDarkMode.value();
}

// Looked up on first use and kept in a QPointer, which turns null if the controller is destroyed,
// so the next call searches again. ensure() has to come before the search. The result can still be
// null.
WordPronunciationController *WordPronunciationTab::controller()
{
    if (!m_controller) {
        WordPronunciationBinding::ensure();
        m_controller = fw::Container::instance().tryFind<WordPronunciationController>();
    }
    return m_controller;
}

void WordPronunciationTab::bindController()
{
    WordPronunciationController *c = controller();
    if (!c)
        return;
    // Only state that changes the layout of the content is listed. Playback, recording and upload
    // progress are left out, so their frequent changes do not recreate every row.
    std::initializer_list<const fw::ObservableNotifier *> sources{
        c->currentTab.notifier(),
        c->allPronunciations.notifier(),
        c->myPronunciations.notifier(),
        c->isLoading.notifier(),
        c->isLoadingMore.notifier(),
        c->hasMoreAll.notifier(),
        c->hasMoreMine.notifier(),
    };
    fw::bindView(this, sources, [this] { rebuild(); });
    // The sign-in state is not among the controller's sources, yet it decides between the login
    // prompt and the own list.
    if (AuthService *auth = fw::Container::instance().tryFind<AuthService>())
        fw::bindView(this, { auth->isLoggedIn.notifier() }, [this] { rebuild(); });
    if (ThemeService *theme = ThemeService::to()) {
        fw::bindView(this, { theme->isDarkMode.notifier() }, [this] {
            if (isDark() == m_dark)
                return;
            m_dark = isDark();
            // The bar receives its theme in its constructor, so a new one takes over its place in
            // the layout. rebuild then recolours the content, and update repaints the card behind
            // it.
            auto *bar = new PronunciationTabBar(m_dark, controller(), this);
            static_cast<QVBoxLayout *>(layout())->replaceWidget(m_tabBar, bar);
            m_tabBar->deleteLater();
            m_tabBar = bar;
            rebuild();
            update();
        });
    }
}

void WordPronunciationTab::setWord(QString wordId, QString word)
{
    // Stored before the id is compared, so a changed spelling under the same id reaches the next
    // recording dialog without reloading the lists.
    m_word = std::move(word);
    if (wordId == m_wordId)
        return;
    m_wordId = std::move(wordId);
    _initPronunciationsIfNeeded(m_wordId);
}

void WordPronunciationTab::_initPronunciationsIfNeeded(const QString &wordId)
{
    // The optional starts empty and an empty optional equals no string, so the first call always
    // gets past this test, even with an empty word id.
    if (_initializedWordId == wordId)
        return;
    WordPronunciationController *c = controller();
    if (!c)
        return;
    // Set after the controller is found, so a failed lookup can be tried again, and before the
    // load starts, so a second call for the same word does not launch another.
    _initializedWordId = wordId;
    fw::fireAndForget(c->initWordPronunciations(wordId), QStringLiteral("WordPronunciationTab.init"));
}

void WordPronunciationTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Pal::cardBorder(m_dark), 1));
    p.setBrush(Pal::card(m_dark));
    // A 1 px pen is centred on its path, hence the half-pixel inset: in a 300 px wide tab the path
    // runs from 0.5 to 299.5 and the stroke fills exactly 0 to 300 instead of being cut at the
    // edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// Builds the new content completely before touching the scroll area, then swaps it in and restores
// the scroll position. The choice runs in a fixed order: login prompt, loading, empty, list.
void WordPronunciationTab::rebuild()
{
    WordPronunciationController *c = controller();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 8);
    column->setSpacing(0);
    // The old trailing row goes away with the old content. Null also tells maybeLoadMore that
    // there is no further page to fetch, so only the list branch sets it again.
    m_trailing = nullptr;
    const int tab = c ? c->currentTab.value() : 0;
    _lastTabIndex = tab;
    const bool own = tab == 1;
    const auto centred = [column](QWidget *w) {
        column->addStretch(1);
        column->addWidget(w, 0, Qt::AlignHCenter);
        column->addStretch(1);
    };
    const QList<WordPronunciationModel> records = !c ? QList<WordPronunciationModel>{}
        : own                                        ? c->myPronunciations.value()
                                                     : c->allPronunciations.value();
    if (own && !pronunciationTabSignedIn()) {
        m_contentState = QStringLiteral("login");
        centred(new PronunciationLoginPrompt(m_dark));
    } else if (c && c->isLoading.value() && records.isEmpty()) {
        // Reached only with no records to show: a first page reloaded over an existing list keeps
        // that list visible instead of replacing it with the animation.
        m_contentState = QStringLiteral("loading");
        centred(new LoadingAnimation(LoadingType::gif, LoadingSize::medium));
    } else {
        if (own) {
            column->addWidget(new PronunciationUploadButton(c, [this] { startUploadFlow(); }));
            column->addSpacing(8);
        }
        if (records.isEmpty()) {
            m_contentState = QStringLiteral("empty");
            if (own)
                column->addWidget(new PronunciationEmptyState(
                    Icons::mic_none, QStringLiteral("暂无我的发音"), QStringLiteral("点击上方按钮录制你的发音"), m_dark));
            else
                column->addWidget(new PronunciationEmptyState(Icons::volume_up, QStringLiteral("暂无发音"),
                    QStringLiteral("还没有人分享发音，快来抢沙发！"), m_dark));
            column->addStretch(1);
        } else {
            m_contentState = QStringLiteral("list");
            // `own` is fixed at build time, which holds because a change of tab rebuilds the
            // content. The lambda is not a coroutine itself but passes on the controller's task,
            // so without a controller it has to return an already finishing one.
            auto *refresh = new UnifiedSliverRefreshControl([this, own]() -> QCoro::Task<> {
                WordPronunciationController *ctl = controller();
                if (!ctl)
                    return []() -> QCoro::Task<> { co_return; }();
                return own ? ctl->refreshMyPronunciations() : ctl->refreshAllPronunciations();
            });
            column->addWidget(refresh);
            for (const WordPronunciationModel &r : records) {
                // Stays empty for a record without an id, since a deletion could not name it. Only
                // the id is captured; confirmDelete looks the record up again at the time of the
                // tap.
                std::function<void()> onMore;
                if (own && r.id)
                    onMore = [this, id = *r.id] { confirmDelete(id); };
                column->addWidget(new PronunciationItemWidget(r, m_dark, own, c, onMore));
            }
            // `c` needs no test here: without a controller `records` is empty and this branch is
            // not reached.
            const bool more = own ? c->hasMoreMine.value() : c->hasMoreAll.value();
            // The trailing row marks the end of the loaded records. Its position decides when the
            // next page is due, so it exists as a blank 24 px strip even when no spinner is shown.
            if (more) {
                if (c->isLoadingMore.value()) {
                    m_trailing = new LoadingAnimation(LoadingType::spinner, LoadingSize::small);
                    column->addWidget(m_trailing, 0, Qt::AlignHCenter);
                } else {
                    m_trailing = new QWidget;
                    m_trailing->setFixedHeight(24);
                    column->addWidget(m_trailing);
                }
                m_trailing->setObjectName(QStringLiteral("pronunciationTrailing"));
            }
            column->addStretch(1);
            refresh->attach(m_area);
        }
    }
    // Read before the swap, because the scroll range belongs to the content about to be removed.
    const int scroll = m_area->verticalScrollBar()->value();
    // takeWidget hands the old content back; setWidget alone would delete it at once. With
    // deleteLater, a handler of the old content that led to this rebuild can still return.
    QWidget *old = m_area->takeWidget();
    m_content = content;
    m_area->setWidget(content);
    content->setAutoFillBackground(false); // the card shows through, in both themes
    // A sign-in, loading or empty view is shown whole; only a list scrolls inside the tab.
    m_area->setMinimumHeight(m_contentState == QStringLiteral("list") ? 0 : content->sizeHint().height());
    if (old)
        old->deleteLater();
    // The new content has its height only once laid out: the scroll position comes back then.
    QTimer::singleShot(0, this, [this, scroll] {
        // The bar clamps the value to its new range: a saved 400 over content that now scrolls
        // only to 250 ends at 250.
        m_area->verticalScrollBar()->setValue(scroll);
        // Called explicitly because valueChanged fires only on a real change. A first page too
        // short to scroll would otherwise never fetch the second.
        maybeLoadMore();
    });
}

// The next page is fetched once the end of the list comes into view.
void WordPronunciationTab::maybeLoadMore()
{
    WordPronunciationController *c = controller();
    // Scrolling calls this many times in a row; the isLoadingMore test keeps those calls from
    // requesting the page again while it is on its way.
    if (!c || !m_trailing || c->isLoadingMore.value())
        return;
    const bool own = c->currentTab.value() == 1;
    if (!(own ? c->hasMoreMine.value() : c->hasMoreAll.value()))
        return;
    const QRect inViewport(m_trailing->mapTo(m_area->viewport(), QPoint(0, 0)), m_trailing->size());
    // The row's rectangle is stretched 200 px upwards, so loading begins before the row is
    // visible. In a 600 px viewport a row at y = 780 counts from 580 and triggers the load; one at
    // 850 counts from 650 and does not.
    if (!m_area->viewport()->rect().intersects(inViewport.adjusted(0, -200, 0, 0)))
        return;
    fw::fireAndForget(own ? c->loadMoreMyPronunciations() : c->loadMoreAllPronunciations(),
        QStringLiteral("WordPronunciationTab.loadMore"));
}

void WordPronunciationTab::startUploadFlow()
{
    WordPronunciationController *c = controller();
    if (!c)
        return;
    // Everything is passed as a parameter, since a coroutine keeps copies of its parameters but
    // not of its lambda's captures, and `flow` is gone once this function returns. The theme and
    // word are thus those of the tap, even if the tab changes during the check.
    const auto flow = [](QPointer<WordPronunciationController> ctl, bool dark, QString word) -> QCoro::Task<> {
        if (!ctl)
            co_return;
        QCoro::Task<bool> check = ctl->uploadPronunciation();
        const bool ok = co_await std::move(check);
        // A refused check ends the flow here without opening the dialog.
        if (!ok)
            co_return;
        QCoro::Task<> dialog = PronunciationRecordingDialog::open(dark, word);
        co_await std::move(dialog);
    };
    fw::fireAndForget(
        flow(QPointer<WordPronunciationController>(c), m_dark, m_word), QStringLiteral("WordPronunciationTab.upload"));
}

void WordPronunciationTab::confirmDelete(qint64 pronunciationId)
{
    WordPronunciationController *c = controller();
    if (!c)
        return;
    std::optional<WordPronunciationModel> record;
    for (const WordPronunciationModel &r : c->myPronunciations.value()) {
        // A record without an id equals no number and is passed over.
        if (r.id == pronunciationId)
            record = r;
    }
    // The list may have been reloaded since the row was built; if the recording is no longer in
    // it, no question is asked.
    if (!record)
        return;
    // The dialog can outlive both the tab and the current list, so its callback holds a guarded
    // controller pointer and its own copy of the record, and does not capture `this`.
    QPointer<WordPronunciationController> ctl(c);
    const WordPronunciationModel chosen = *record;
    fw::fireAndForget(DialogUtils::showConfirmDialog(
                          QStringLiteral("删除"), QStringLiteral("确定要删除这条发音吗？删除后无法恢复。"),
                          [ctl, chosen] {
                              if (ctl)
                                  fw::fireAndForget(
                                      ctl->deletePronunciation(chosen), QStringLiteral("WordPronunciationTab.delete"));
                          },
                          QStringLiteral("确认删除"), QStringLiteral("取消"), true, true),
        QStringLiteral("WordPronunciationTab.confirmDelete"));
}
