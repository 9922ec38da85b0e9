/*
 * Loads, creates and deletes favourite categories through the shared `FavoriteWordService` and
 * keeps the observable list in step with the results. Entry starts a full load; creation and
 * deletion then patch the list locally, and only after the service reports success. The methods
 * are coroutines, so they hold guarded pointers and look at the controller again after waiting
 * before they touch its state. A deletion is also passed on to `FavoriteWordsController`, which
 * holds its own lists and snapshots.
 */
#include "modules/favorites/controllers/favorite_category_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

FavoriteCategoryController::FavoriteCategoryController(QObject *parent) : BaseController(parent)
{
    // The service may be absent, in which case this stays null and each operation tests it before
    // use.
    m_service = fw::Container::instance().tryFind<FavoriteWordService>();
}

void FavoriteCategoryController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(loadCategories(), QStringLiteral("FavoriteCategoryController.loadCategories"));
}

QCoro::Task<> FavoriteCategoryController::loadCategories()
{
    QPointer<FavoriteCategoryController> self(this);
    QPointer<FavoriteWordService> service = m_service;
    isLoading.set(true);
    LogUtils::printLog(logTag, QStringLiteral("开始加载收藏分类列表"));
    if (!service) {
        ToastUtils::showError(QStringLiteral("加载分类失败，请稍后重试"));
        isLoading.set(false);
        co_return;
    }
    QCoro::Task<QList<FavoriteCategoryResponse>> loading = service->getFavoriteCategories(true, true);
    const QList<FavoriteCategoryResponse> list = co_await std::move(loading);
    // The page can be closed while the request runs; nothing of the controller may be touched
    // then, not even `isLoading`.
    if (!self)
        co_return;
    categories.set(list);
    LogUtils::printLog(logTag, QStringLiteral("加载收藏分类成功: %1 个").arg(list.size()));
    isLoading.set(false);
}

QCoro::Task<bool> FavoriteCategoryController::createCategory(QString name, QString description)
{
    LogUtils::printLog(logTag, QStringLiteral("开始创建收藏分类: ") + name);
    QPointer<FavoriteCategoryController> self(this);
    QPointer<FavoriteWordService> service = m_service;
    if (!service)
        co_return false;
    // An empty description becomes `nullopt`, so the service can tell "none given" from a text.
    const std::optional<QString> described = description.isEmpty() ? std::nullopt : std::optional<QString>(description);
    QCoro::Task<std::optional<FavoriteCategoryResponse>> creating = service->createFavoriteCategory(name, described);
    const std::optional<FavoriteCategoryResponse> created = co_await std::move(creating);
    if (!created) {
        LogUtils::printLog(logTag, QStringLiteral("创建收藏分类失败"));
        co_return false;
    }
    // The result depends on the service alone: if the controller has gone in the meantime, the
    // list is skipped but the caller still gets true.
    if (self)
        categories.append(*created);
    LogUtils::printLog(logTag, QStringLiteral("创建收藏分类成功: ") + created->categoryName);
    co_return true;
}

// Removes the category through the service first and changes local state only on success, so a
// failure leaves the list as it was. The favourites controller is looked up in the container and
// informed even if this controller was destroyed during the wait.
QCoro::Task<bool> FavoriteCategoryController::deleteCategory(qint64 categoryId)
{
    LogUtils::printLog(logTag, QStringLiteral("开始删除收藏分类: %1").arg(categoryId));
    QPointer<FavoriteCategoryController> self(this);
    QPointer<FavoriteWordService> service = m_service;
    if (!service)
        co_return false;
    QCoro::Task<bool> deleting = service->deleteFavoriteCategory(categoryId);
    const bool deleted = co_await std::move(deleting);
    if (!deleted) {
        LogUtils::printLog(logTag, QStringLiteral("删除收藏分类失败: %1").arg(categoryId));
        co_return false;
    }
    if (self)
        categories.update([categoryId](QList<FavoriteCategoryResponse> &list) {
            list.removeIf([categoryId](const FavoriteCategoryResponse &c) { return c.id == categoryId; });
        });
    // The favourites went with the category: the page under this one must not keep showing them.
    if (auto *words = fw::Container::instance().tryFind<FavoriteWordsController>())
        words->onCategoryDeleted(categoryId);
    LogUtils::printLog(logTag, QStringLiteral("删除收藏分类成功: %1").arg(categoryId));
    co_return true;
}
