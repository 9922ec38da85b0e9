/*
 * Checks, adds and removes the favourite mark of a dictionary entry in coroutines that wait for
 * the favourites service. checkFavoriteStatus raises `m_shown` for the entry now on view; a toggle
 * copies that number and passes it down to the add or remove step, and _setFavorited drops writes
 * that carry an older one. An entry must therefore have gone through checkFavoriteStatus before it
 * is toggled. The manager may be destroyed during a wait, so each coroutine holds a QPointer to
 * itself and tests it before touching members again.
 */
#include "modules/dictionary/controllers/dictionary_favorite_manager.h"

#include "framework/container.h"
#include "global/auth_service.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/favorite_category_selector.h"

#include <QPointer>

namespace {
void dictFavLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(DictionaryFavoriteManager::logTag, message, {}, level);
}
} // namespace

std::optional<QString> DictionaryFavoriteManager::_generateWordId(const DictionaryData &entry)
{
    // Only a saved id greater than 0 can name the word to the service: 42 becomes "42", while a
    // missing id, 0 or a negative one gives nullopt.
    if (entry.id && *entry.id > 0)
        return QString::number(*entry.id);
    dictFavLog(QStringLiteral(u"DictionaryData.id 为空或无效: id=%1, query=%2")
                   .arg(entry.id ? QString::number(*entry.id) : QStringLiteral("null"), entry.query));
    return std::nullopt;
}

FavoriteWordService *DictionaryFavoriteManager::_favoriteWordService()
{
    FavoriteWordService *service = nullptr;
    try {
        // A missing service may show up as an exception or as a null pointer; both are logged and
        // returned as null, so callers have one case to test.
        service = fw::Container::instance().tryFind<FavoriteWordService>();
    } catch (const std::exception &e) {
        dictFavLog(QStringLiteral(u"FavoriteWordService 未注册: ") + QString::fromUtf8(e.what()), LogLevel::warn);
        return nullptr;
    }
    if (!service)
        dictFavLog(
            QStringLiteral(u"FavoriteWordService 未注册: Service not found: FavoriteWordService"), LogLevel::warn);
    return service;
}

// A missing AuthService counts as signed out.
bool DictionaryFavoriteManager::_isSignedIn()
{
    AuthService *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

// A toggle started under number 5 writes nothing once a check for another entry has raised
// `m_shown` to 6.
void DictionaryFavoriteManager::_setFavorited(quint64 shown, bool value)
{
    if (shown == m_shown)
        isFavorited.set(value);
}

QCoro::Task<> DictionaryFavoriteManager::checkFavoriteStatus(std::shared_ptr<const DictionaryData> entry)
{
    // Raised before the sign-in test, so that even a null entry or a signed-out user makes answers
    // still under way outdated.
    const quint64 shown = ++m_shown;
    const quint64 check = ++m_check;
    QPointer<DictionaryFavoriteManager> self(this);
    // The checking flag must be cleared here too: an older check still waiting no longer holds the
    // newest number and will leave the flag alone.
    if (!entry || !_isSignedIn()) {
        isFavorited.set(false);
        isCheckingFavorite.set(false);
        co_return;
    }
    isCheckingFavorite.set(true);
    FavoriteWordService *service = _favoriteWordService();
    const std::optional<QString> wordId = _generateWordId(*entry);
    bool favorited = false;
    // Without a service or a valid id no request is made, and the entry counts as not favourited,
    // as it does after an exception.
    if (service && wordId) {
        try {
            auto ask = service->isWordFavorited(wordType, *wordId);
            favorited = co_await std::move(ask);
            dictFavLog(QStringLiteral(u"收藏状态: ") + (favorited ? QStringLiteral("true") : QStringLiteral("false")));
        } catch (const std::exception &e) {
            dictFavLog(QStringLiteral(u"检查收藏状态异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
            favorited = false;
        }
    }
    // Must come before the next lines, which read and write members; the log calls above use only
    // static data.
    if (!self)
        co_return;
    _setFavorited(shown, favorited);
    // Only the newest check ends the busy state. If checks 3 and 4 overlap, the answer to 3 leaves
    // the flag set until 4 is done.
    if (check == m_check)
        isCheckingFavorite.set(false);
}

QCoro::Task<> DictionaryFavoriteManager::toggleFavorite(std::shared_ptr<const DictionaryData> entry)
{
    if (!entry)
        co_return;
    // There is no co_await between this test and setting the flag below, so a second click cannot
    // slip in between.
    if (isToggling()) {
        dictFavLog(QStringLiteral(u"操作进行中，请勿重复点击"));
        co_return;
    }
    if (!_isSignedIn()) {
        ToastUtils::showInfo(QStringLiteral(u"请先登录后再收藏单词"));
        co_return;
    }
    QPointer<DictionaryFavoriteManager> self(this);
    // Copied, not raised: a toggle acts on the entry already shown and must not outdate its own
    // writes.
    const quint64 shown = m_shown;
    isToggling.set(true);
    try {
        if (isFavorited()) {
            const bool before = isFavorited();
            // The mark goes off before the service answers, so the click shows at once; a removal
            // that reports false puts it back, provided the same entry is still shown.
            isFavorited.set(false);
            auto removal = _removeFromFavorite(entry, shown);
            const bool removed = co_await std::move(removal);
            if (self && !removed)
                _setFavorited(shown, before);
        } else {
            // The add step sets the mark itself, because it first has to wait for the user to
            // choose a category.
            auto addition = _addToFavorite(entry, shown);
            co_await std::move(addition);
        }
    } catch (const std::exception &e) {
        dictFavLog(QStringLiteral(u"收藏操作异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
        ToastUtils::showError(QStringLiteral(u"操作失败，请稍后重试"));
    }
    // Reached after success, failure and a caught exception alike; otherwise the flag would stay
    // set and block further toggles.
    if (self)
        isToggling.set(false);
}

QCoro::Task<> DictionaryFavoriteManager::_addToFavorite(std::shared_ptr<const DictionaryData> entry, quint64 shown)
{
    QPointer<DictionaryFavoriteManager> self(this);
    // The catch block only notes the failure; it is reported after the block, once `self` shows
    // that the manager still exists.
    bool failed = false;
    QString failure;
    try {
        FavoriteWordService *service = _favoriteWordService();
        if (!service) {
            ToastUtils::showError(QStringLiteral(u"收藏服务未初始化"));
            co_return;
        }
        // The service's cached categories open the picker without a wait; they are requested only
        // when that list is empty.
        QList<FavoriteCategoryResponse> categories = service->favoriteCategories();
        if (!categories.isEmpty()) {
            dictFavLog(QStringLiteral(u"使用缓存的收藏分类，立即显示对话框"));
        } else {
            auto load = service->getFavoriteCategories();
            categories = co_await std::move(load);
        }
        if (categories.isEmpty()) {
            ToastUtils::showError(QStringLiteral(u"没有可用的收藏分类，请先创建分类"));
            co_return;
        }
        auto pick = FavoriteCategorySelector::show(categories);
        const std::optional<qint64> categoryId = co_await std::move(pick);
        if (!self)
            co_return;
        // No category means the user cancelled. The mark has not been touched yet, so nothing
        // needs restoring.
        if (!categoryId) {
            dictFavLog(QStringLiteral(u"用户取消了收藏操作"));
            co_return;
        }
        const std::optional<QString> wordId = _generateWordId(*entry);
        if (!wordId) {
            dictFavLog(QStringLiteral(u"无法生成有效的 wordId: query=%1, id=%2")
                           .arg(entry->query, entry->id ? QString::number(*entry->id) : QStringLiteral("null")));
            ToastUtils::showError(QStringLiteral(u"当前单词数据异常，无法收藏"));
            co_return;
        }
        dictFavLog(QStringLiteral(u"执行收藏: wordId=%1, categoryId=%2, query=%3")
                       .arg(*wordId)
                       .arg(*categoryId)
                       .arg(entry->query));
        // Kept for undoing the early mark below. If another entry is shown by now, this is that
        // entry's value, but the writes with the old number are dropped anyway.
        const bool before = isFavorited();
        _setFavorited(shown, true);
        // The service may have gone with its route while the picker was open.
        service = _favoriteWordService();
        if (!service) {
            _setFavorited(shown, before);
            ToastUtils::showError(QStringLiteral(u"收藏服务未初始化"));
            co_return;
        }
        auto favorite = service->favoriteWord(*categoryId, *wordId, wordType, QStringLiteral(u"词典查询收藏"));
        const bool ok = co_await std::move(favorite);
        if (!self)
            co_return;
        if (ok) {
            ToastUtils::showSuccess(QStringLiteral(u"已添加到收藏"));
            dictFavLog(QStringLiteral(u"收藏单词成功: ") + entry->query);
        } else {
            _setFavorited(shown, before);
            ToastUtils::showError(QStringLiteral(u"收藏失败，请稍后重试"));
        }
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (failed && self) {
        dictFavLog(QStringLiteral(u"添加收藏异常: ") + failure, LogLevel::error);
        _setFavorited(shown, false);
        ToastUtils::showError(QStringLiteral(u"收藏失败，请稍后重试"));
    }
}

// Returns true only when the service confirmed the removal. Failures and exceptions become false,
// which tells toggleFavorite to restore the mark.
QCoro::Task<bool> DictionaryFavoriteManager::_removeFromFavorite(
    std::shared_ptr<const DictionaryData> entry, quint64 shown)
{
    QPointer<DictionaryFavoriteManager> self(this);
    try {
        FavoriteWordService *service = _favoriteWordService();
        if (!service) {
            ToastUtils::showError(QStringLiteral(u"收藏服务未初始化"));
            co_return false;
        }
        const std::optional<QString> wordId = _generateWordId(*entry);
        if (!wordId) {
            dictFavLog(QStringLiteral(u"取消收藏失败: 无法生成有效的 wordId"));
            co_return false;
        }
        auto removal = service->unfavoriteWordByWordId(wordType, *wordId);
        const bool ok = co_await std::move(removal);
        // With the manager gone the result is still handed back, but no mark is set and no message
        // shown.
        if (!self)
            co_return ok;
        if (ok) {
            // toggleFavorite has already cleared the mark; clearing it again overrides a check of
            // the same entry that answered during the request.
            _setFavorited(shown, false);
            ToastUtils::showSuccess(QStringLiteral(u"已取消收藏"));
            dictFavLog(QStringLiteral(u"取消收藏成功: ") + entry->query);
            co_return true;
        }
        ToastUtils::showError(QStringLiteral(u"取消收藏失败，请稍后重试"));
        dictFavLog(QStringLiteral(u"取消收藏失败: ") + entry->query);
    } catch (const std::exception &e) {
        dictFavLog(QStringLiteral(u"取消收藏异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
        ToastUtils::showError(QStringLiteral(u"取消收藏失败，请稍后重试"));
    }
    co_return false;
}
