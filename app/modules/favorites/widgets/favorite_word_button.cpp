/*
 * Draws a round heart for one word and keeps it in step with the favourite service. A new word
 * first asks the service's cache; without an entry, a delayed request follows, and its answer
 * counts only while the same word is shown. A tap runs toggle(), which checks the sign-in, blocks
 * further toggles through isLoading and then adds or removes the word. Both observables repaint
 * the button through restyle(). The coroutines may outlive the widget, so those that touch its
 * members after a wait first test a QPointer to it.
 */
#include "modules/favorites/widgets/favorite_word_button.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/favorite_category_selector.h"
#include "widgets/progress_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QString kFavoriteButtonTag = QStringLiteral("FavoriteWordButton");

// Looked up on each use and null when no service is registered; the callers test for that.
FavoriteWordService *favButtonService()
{
    return fw::Container::instance().tryFind<FavoriteWordService>();
}
} // namespace

FavoriteWordButton::FavoriteWordButton(
    QString wordId, QString translation, QString sourceLabel, int size, QWidget *parent)
    : QWidget(parent), m_wordId(std::move(wordId)), m_translation(std::move(translation)),
      m_sourceLabel(std::move(sourceLabel)), m_size(size)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    // Half the button's size, but at least 12: a size of 40 gives 20, while a size of 20 gives 12
    // and not 10.
    m_spinner = new ProgressSpinner(qMax(12, size / 2), 2, DesignTokens::primary(), this);
    m_spinner->move((size - m_spinner->width()) / 2, (size - m_spinner->height()) / 2);
    m_spinner->hide();
    isFavorited.subscribe(this, [this](bool) { restyle(); });
    isLoading.subscribe(this, [this](bool) { restyle(); });
    // The first check runs as soon as the button exists, shown or not yet.
    m_started = true;
    _checkFavoriteStatusWithDebounce();
}

void FavoriteWordButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        _checkFavoriteStatusWithDebounce();
    }
}

// Asked by both restyle() and paintEvent(), so the spinner and the heart glyph are never drawn
// over each other.
bool FavoriteWordButton::showsSpinner() const
{
    return isLoading() && !m_removing;
}

void FavoriteWordButton::restyle()
{
    m_spinner->setVisible(showsSpinner());
    update();
}

// Deleting the context cancels the pending shot. With no check pending the pointer is null and the
// delete does nothing.
void FavoriteWordButton::_cancelTimer()
{
    delete _debounceTimer.data();
    _debounceTimer = nullptr;
}

void FavoriteWordButton::setWordId(const QString &wordId)
{
    if (wordId == m_wordId)
        return;
    LogUtils::printLog(kFavoriteButtonTag, QStringLiteral("单词变化: ") + m_wordId + QStringLiteral(" -> ") + wordId);
    m_wordId = wordId;
    isFavorited.set(false);
    // Forgets the check in flight, so returning to its word before the answer comes is not
    // mistaken for a check already under way.
    checkingWordId.reset();
    _cancelTimer();
    _checkFavoriteStatusWithDebounce();
}

void FavoriteWordButton::_checkFavoriteStatusWithDebounce()
{
    if (isChecking && checkingWordId == m_wordId)
        return;
    _cancelTimer();
    FavoriteWordService *service = favButtonService();
    if (!service)
        return;
    // Tests whether there is an entry, not its value: a cached "not a favourite" also settles the
    // state without a request.
    if (const std::optional<bool> cached
        = service->getCachedFavoriteStatus(FavoriteWordService::rerororWordType, m_wordId)) {
        isFavorited.set(*cached);
        return;
    }
    _debounceTimer = new QObject(this);
    fw::Clock::instance().singleShot(checkDelayMs, _debounceTimer, [this] {
        // This callback runs on behalf of the context object, so the object is released later and
        // not deleted under it. The pointer is cleared at once, so _cancelTimer() will not touch
        // it.
        if (_debounceTimer)
            _debounceTimer->deleteLater();
        _debounceTimer = nullptr;
        fw::fireAndForget(_checkFavoriteStatus(), QStringLiteral("FavoriteWordButton._checkFavoriteStatus"));
    });
}

QCoro::Task<> FavoriteWordButton::_checkFavoriteStatus()
{
    // The word can change during the wait, so the one asked about is kept for comparison. Suppose
    // A is asked and the button moves on to B, whose check starts: A's late answer then neither
    // changes the heart nor clears isChecking, because both comparisons below fail.
    const QString asked = m_wordId;
    if (isChecking && checkingWordId == asked)
        co_return;
    FavoriteWordService *service = favButtonService();
    if (!service)
        co_return;
    isChecking = true;
    checkingWordId = asked;
    QPointer<FavoriteWordButton> self(this);
    QCoro::Task<bool> asking = service->isWordFavorited(FavoriteWordService::rerororWordType, asked);
    const bool favorited = co_await std::move(asking);
    if (!self)
        co_return;
    if (m_wordId == asked)
        isFavorited.set(favorited);
    if (checkingWordId == asked)
        isChecking = false;
}

QCoro::Task<> FavoriteWordButton::toggle()
{
    QCoro::Task<> toggling = _toggleFavorite();
    co_await std::move(toggling);
}

// The two directions differ. A removal empties the heart at once and fills it again if the service
// reports failure; a favouriting leaves the heart empty until _favoriteWord() has succeeded, since
// the user may still close the category chooser.
QCoro::Task<> FavoriteWordButton::_toggleFavorite()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    if (!auth || !auth->isLoggedInValue()) {
        ToastUtils::showInfo(QStringLiteral("请先登录后再收藏单词"));
        co_return;
    }
    // One toggle at a time: a removal still answering must not race a new favouriting.
    if (isLoading())
        co_return;
    QPointer<FavoriteWordButton> self(this);
    const bool removing = isFavorited();
    // Set before isLoading, whose change triggers restyle(): showsSpinner() must already know that
    // this is a removal.
    m_removing = removing;
    isLoading.set(true);
    if (removing) {
        isFavorited.set(false);
        QCoro::Task<bool> removal = _unfavoriteWord();
        const bool removed = co_await std::move(removal);
        if (self && !removed)
            isFavorited.set(true);
    } else {
        QCoro::Task<bool> adding = _favoriteWord();
        co_await std::move(adding);
    }
    if (!self)
        co_return;
    m_removing = false;
    isLoading.set(false);
}

QCoro::Task<bool> FavoriteWordButton::_favoriteWord()
{
    FavoriteWordService *service = favButtonService();
    if (!service) {
        ToastUtils::showError(QStringLiteral("操作失败，请稍后重试"));
        co_return false;
    }
    QPointer<FavoriteWordButton> self(this);
    QPointer<FavoriteWordService> svc(service);
    // The service is guarded as well as the button, because the chooser can stay open for a long
    // time.
    const QString wordId = m_wordId;
    QCoro::Task<QList<FavoriteCategoryResponse>> loading = service->getFavoriteCategories();
    // The returned copy is not used; the service's own list is read below, once the load has
    // ended.
    co_await std::move(loading);
    if (!self || !svc)
        co_return false;
    if (svc->categories.isEmpty()) {
        ToastUtils::showError(QStringLiteral("没有可用的收藏分类，请先创建分类"));
        co_return false;
    }
    QCoro::Task<std::optional<qint64>> choosing = FavoriteCategorySelector::show(svc->categories.value());
    const std::optional<qint64> category = co_await std::move(choosing);
    // No category means the chooser was closed without a choice, which ends quietly with no
    // message.
    if (!self || !svc || !category)
        co_return false;
    QCoro::Task<bool> adding = svc->favoriteWord(
        *category, wordId, FavoriteWordService::rerororWordType, m_sourceLabel + QStringLiteral("收藏"));
    const bool added = co_await std::move(adding);
    if (!self)
        co_return added;
    if (added) {
        // The button may show another word by now; the favourite is still stored for the old one,
        // but the heart must not fill for the new one.
        if (m_wordId == wordId)
            isFavorited.set(true);
        ToastUtils::showSuccess(QStringLiteral("已添加到收藏"));
    } else {
        ToastUtils::showError(QStringLiteral("收藏失败，请稍后重试"));
    }
    co_return added;
}

// Touches no member after the wait, so it needs no guard on the button; the toast appears even if
// the button is gone.
QCoro::Task<bool> FavoriteWordButton::_unfavoriteWord()
{
    FavoriteWordService *service = favButtonService();
    if (!service) {
        ToastUtils::showError(QStringLiteral("取消收藏失败，请稍后重试"));
        co_return false;
    }
    QCoro::Task<bool> removal = service->unfavoriteWordByWordId(FavoriteWordService::rerororWordType, m_wordId);
    const bool removed = co_await std::move(removal);
    if (removed)
        ToastUtils::showSuccess(QStringLiteral("已从收藏中移除"));
    else
        ToastUtils::showError(QStringLiteral("取消收藏失败，请稍后重试"));
    co_return removed;
}

void FavoriteWordButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // A tap during a running toggle is swallowed here and not passed on to the parent widget.
        if (!isLoading())
            fw::fireAndForget(toggle(), QStringLiteral("FavoriteWordButton.toggle"));
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FavoriteWordButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const bool on = isFavorited();
    QColor border = on ? DesignTokens::primary() : DesignTokens::divider(dark);
    if (on)
        border.setAlphaF(0.3f);
    // The half-pixel inset keeps the 1px outline inside the widget: at size 24 the circle runs
    // from 0.5 to 23.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(DesignTokens::cardColor(dark));
    p.drawEllipse(box);
    if (showsSpinner())
        return;
    // At size 24 the glyph is 13.2 wide, which leaves a margin of 5.4 on each side.
    const qreal glyph = m_size * 0.55;
    const QRectF iconBox((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph);
    AppIcon::paint(p, on ? Icons::favorite : Icons::favorite_border, iconBox,
        on ? DesignTokens::primary() : (dark ? QColor(Qt::white) : DesignTokens::secondaryText(false)));
}
