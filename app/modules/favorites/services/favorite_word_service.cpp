/*
 * Asks the server about favourite words and categories and keeps local copies of the answers: a
 * timed favourite state per word, the ids needed to remove it, and the observable category list. A
 * call checks its cache where it has one, awaits the API, judges the JSON body, and then updates
 * the caches and word counts. The service may be destroyed during an await, so coroutines hold
 * their own pointer to the API and test a QPointer before touching members again. Failures are
 * logged and come back as false, an empty optional or the list already held.
 */
#include "modules/favorites/services/favorite_word_service.h"

#include "base/http_utils.h"
#include "base/released_beside_ui.h"
#include "base/log_mask.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/feature_cache_clearer.h"
#include "modules/favorites/services/favorite_word_api.h"
#include "utils/log_utils.h"

#include <QPointer>

#include <deque>

#include <vector>

namespace {
const QString kFavoriteServiceTag = QStringLiteral("FavoriteWordService");

// True only when the HTTP call succeeded and a body was decoded. Callers dereference
// response.data->body right after this test, so it has to come first. It says nothing about the
// envelope: a refusal sent with a good HTTP status passes here and is caught later.
bool favServiceHttpOk(const FavoriteApiResponse &response)
{
    return response.isOk() && response.data && response.data->body;
}

// Takes the text from the envelope's message member, and falls back to a fixed text when the body
// is not an object or its message is not a string. favoriteWord also searches this text, so the
// result is not just for the log.
QString favServiceMessage(const Json &body)
{
    if (body.is_object()) {
        if (const Json *m = jsonread::member(body, "message"); m && m->is_string())
            return toQString(m->get<std::string>());
    }
    return QStringLiteral("未知错误");
}

// Picks the client in order: the one given, a copy of the registered one, or a new one on the
// default HTTP client. The result is never null, which is why the methods use m_api without a
// check.
std::shared_ptr<FavoriteWordApi> favServiceApi(std::shared_ptr<FavoriteWordApi> given)
{
    if (given)
        return given;
    // The client is a stateless handle on the HTTP client: a copy is as good as the registered one
    // and cannot dangle when that registration goes first.
    if (auto *registered = fw::Container::instance().tryFind<FavoriteWordApi>())
        return std::make_shared<FavoriteWordApi>(*registered);
    return std::make_shared<FavoriteWordApi>();
}
} // namespace

FavoriteWordService::FavoriteWordService(std::shared_ptr<FavoriteWordApi> api, QObject *parent)
    : QObject(parent), m_api(favServiceApi(std::move(api)))
{
}

FavoriteWordService::~FavoriteWordService() = default;

// Registers a cache clearer and starts watching the login state. The existing registration is kept
// if the tag is already taken, so a second call does not replace it.
void FavoriteWordService::onInit()
{
    fw::Container &container = fw::Container::instance();
    if (!container.isRegistered<FeatureCacheClearer>(FeatureCacheClearer::favoriteWordTag)) {
        auto clearer = std::make_unique<FeatureCacheClearer>();
        // The lambda captures nothing and looks the service up when it runs, so the clearer may
        // outlive this instance and simply does nothing when no service is registered.
        clearer->clear = []() -> QCoro::Task<> {
            if (auto *service = fw::Container::instance().tryFind<FavoriteWordService>())
                service->clearFavoriteStatusCache();
            co_return;
        };
        container.put<FeatureCacheClearer>(std::move(clearer), FeatureCacheClearer::favoriteWordTag);
    }
    if (auto *auth = container.tryFind<AuthService>()) {
        // The subscription is kept in a member because its callback uses this; onClose disposes of
        // it.
        m_signOutWatch = auth->isLoggedIn.subscribe(this, [this](bool signedIn) {
            if (signedIn)
                return;
            // Another user's favourites must not show through the caches.
            _clearWordCaches();
            categories.clear();
        });
    }
}

void FavoriteWordService::onClose()
{
    m_signOutWatch.dispose();
}

void FavoriteWordService::_log(const QString &message) const
{
    LogUtils::printLog(kFavoriteServiceTag, message);
}

// Accepts an object when success is true, or else when code is the number 2000 or 0. A false
// success does not settle it: {"success": false, "code": 0} is still accepted through the code. A
// code sent as text, such as "2000", does not count.
bool FavoriteWordService::envelopeAccepted(const Json &body)
{
    if (!body.is_object())
        return false;
    if (const Json *s = jsonread::member(body, "success"); s && s->is_boolean() && s->get<bool>())
        return true;
    const Json *code = jsonread::member(body, "code");
    return code && code->is_number() && (code->get<double>() == 2000 || code->get<double>() == 0);
}

// Reads the several shapes a check answer can take: a bare boolean, a text, or an object whose
// data is a boolean or holds a boolean favorited. An empty result means the server refused, which
// isWordFavorited reports as false without caching it; a plain false does get cached.
std::optional<bool> FavoriteWordService::checkAnswerState(const Json &body)
{
    if (body.is_boolean())
        return body.get<bool>();
    if (body.is_string()) {
        // Only "true" in any case reads as true: a longer text is never converted.
        const std::string &text = body.get_ref<const std::string &>();
        // The length test has to stand beside the comparison, which looks at four characters only:
        // "TRUE" passes, while "trueish" would match on its first four.
        return text.size() == 4 && qstrnicmp(text.data(), "true", 4) == 0;
    }
    if (!body.is_object())
        return false;
    const Json *data = jsonread::member(body, "data");
    if (data && data->is_boolean())
        return data->get<bool>();
    // Once data is an object it decides alone: {"data": {"favorited": true}} gives true, and a
    // missing or non-boolean flag gives false whatever the envelope's code says.
    if (data && data->is_object()) {
        const Json *flag = jsonread::member(*data, "favorited");
        return flag && flag->is_boolean() && flag->get<bool>();
    }
    // A refused envelope without a state says nothing about the word: answer false, keep nothing.
    if (!envelopeAccepted(body))
        return std::nullopt;
    // An accepted envelope whose data is missing or of another type counts as not favourited, and
    // the caller caches that.
    return false;
}

// Judges the answer to a favourite request by looser rules than envelopeAccepted. A body that is
// not an object is accepted, and so is an object with neither success nor code.
bool FavoriteWordService::favoriteAnswerAccepted(const Json &body)
{
    if (!body.is_object())
        return true;
    (void)jsonread::optText(body, "message");
    (void)jsonread::optInt(body, "code");
    // When success is present it has the last word: {"success": false, "code": 2000} is refused
    // here, although envelopeAccepted would take it through the code.
    if (body.contains("success"))
        return body["success"].is_boolean() && body["success"].get<bool>();
    const std::optional<qint64> code = jsonread::optInt(body, "code");
    return !body.contains("code") || (code && (*code == 2000 || *code == 0));
}

// A state counts only while both its flag and its time are present and its age is below
// statusCacheMs; at exactly that age it is already stale. Stale entries are not removed here, they
// are overwritten by the next _storeStatus.
bool FavoriteWordService::_isCacheValid(const QString &key) const
{
    const auto flag = _statusCache.constFind(key);
    const auto time = _statusTimes.constFind(key);
    if (flag == _statusCache.constEnd() || time == _statusTimes.constEnd())
        return false;
    return fw::Clock::instance().nowMs() - *time < statusCacheMs;
}

// Writes the flag and its time under the same key, because _isCacheValid needs both. Storing again
// restarts the lifetime, and false is cached just as true is.
void FavoriteWordService::_storeStatus(const QString &key, bool favorited)
{
    _statusCache.insert(key, favorited);
    _statusTimes.insert(key, fw::Clock::instance().nowMs());
}

// Answers from the cache alone and sends no request. An empty result means unknown or expired,
// which a caller must not read as not favourited.
std::optional<bool> FavoriteWordService::getCachedFavoriteStatus(const QString &wordType, const QString &wordId) const
{
    const QString key = statusKey(wordType, wordId);
    if (!_isCacheValid(key))
        return std::nullopt;
    return _statusCache.value(key);
}

// Returns a fresh cached state at once, and otherwise asks the server and stores what it says.
// Failures also return false but store nothing, so the next call asks again instead of repeating a
// false left by a lost connection.
QCoro::Task<bool> FavoriteWordService::isWordFavorited(QString wordType, QString wordId)
{
    const QString key = statusKey(wordType, wordId);
    if (_isCacheValid(key)) {
        const bool cached = _statusCache.value(key);
        _log(QStringLiteral("使用缓存的收藏状态: ") + key + QStringLiteral(" = ")
            + (cached ? QStringLiteral("true") : QStringLiteral("false")));
        co_return cached;
    }
    // The coroutine can outlive the service. The shared pointer keeps the client alive over the
    // awaits, and self tells afterwards whether the caches still exist.
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    std::optional<bool> state;
    std::exception_ptr error;
    try {
        CheckWordFavoritedRequest request{ wordType, wordId };
        QCoro::Task<FavoriteApiResponse> call = api->checkWordFavorited(request);
        FavoriteApiResponse response = co_await std::move(call);
        if (!favServiceHttpOk(response)) {
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("检查收藏状态失败: ") + response.statusMessage);
            // The status message is logged before this line because the response is moved away
            // here.
            HttpUtils::releaseBesideUi(std::move(response));
            co_return false;
        }
        // A large answer (a text body is read whole) is read, and freed, beside the UI.
        auto reading = HttpUtils::readBesideUi<std::optional<bool>>(
            std::move(response), [](FavoriteApiResponse answer) { return checkAnswerState(*answer.data->body); });
        state = co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("检查收藏状态异常: ") + fw::describeException(error));
        co_return false;
    }
    // An empty state is a refusal by the server, unlike a stored false, so it leaves the cache as
    // it was.
    if (!state) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("检查收藏状态失败: 服务端拒绝"));
        co_return false;
    }
    if (self)
        _storeStatus(key, *state);
    co_return *state;
}

// Sends the request, reduces the answer to two flags, and only then touches the caches. A word the
// server reports as already favourited also returns true, since the state the caller wanted holds.
QCoro::Task<bool> FavoriteWordService::favoriteWord(
    qint64 categoryId, QString wordId, QString wordType, std::optional<QString> notes)
{
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    _log(QStringLiteral("发送收藏请求: categoryId=%1, wordType=%2, wordId=%3").arg(categoryId).arg(wordType, wordId));
    bool accepted = false;
    bool alreadyFavorite = false;
    std::exception_ptr error;
    try {
        // The request takes wordType before wordId, the reverse of this method's parameters. Both
        // are QString, so a swap would compile without a complaint.
        FavoriteWordRequest request{ categoryId, wordType, wordId, notes };
        QCoro::Task<FavoriteApiResponse> call = api->favoriteWord(request);
        FavoriteApiResponse response = co_await std::move(call);
        // Body below is a reference into response, which ends with this block. What is needed
        // later is therefore copied into accepted and alreadyFavorite first.
        const ReleasedBesideUi<FavoriteApiBody> release(response);
        if (!favServiceHttpOk(response)) {
            LogUtils::printLog(kFavoriteServiceTag,
                QStringLiteral("收藏单词失败(HTTP): statusCode=%1, statusText=%2, body=%3")
                    .arg(response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null"),
                        response.statusMessage, cutForLog(response.body)));
            co_return false;
        }
        const Json &body = *response.data->body;
        accepted = favoriteAnswerAccepted(body);
        if (!accepted) {
            const QString message = favServiceMessage(body);
            // The message text is the one sign used to tell a repeated favourite from a real
            // refusal; the code is merely logged. If the server words it differently, the call
            // returns false.
            alreadyFavorite = message.contains(QStringLiteral("已被收藏"));
            if (!alreadyFavorite)
                LogUtils::printLog(kFavoriteServiceTag,
                    QStringLiteral("收藏单词失败: %1 (code: %2, wordId: %3, categoryId: %4)")
                        .arg(message, jsonread::textForm(body.value("code", Json())), wordId)
                        .arg(categoryId));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("收藏单词异常: ") + fw::describeException(error));
        co_return false;
    }
    // With the service gone there is no cache to update, but the server's verdict still goes back
    // to the caller.
    if (!self)
        co_return accepted || alreadyFavorite;
    const QString key = statusKey(wordType, wordId);
    if (accepted) {
        _storeStatus(key, true);
        // Only the category id is known at this point, not the favourite's own id. A later removal
        // by word needs both, so it goes through the list lookup unless _favoriteIds already holds
        // an entry.
        _categoryIds.insert(key, categoryId);
        _updateCategoryWordCount(categoryId, 1);
        _log(QStringLiteral("收藏单词成功: ") + wordId);
        co_return true;
    }
    // Only the state is refreshed here. The word was not added by this call, so the category count
    // stays as it is, and no category id is stored because the refusal is read for nothing but its
    // message.
    if (alreadyFavorite) {
        _storeStatus(key, true);
        _log(QStringLiteral("单词已被收藏（服务端确认），同步缓存: ") + wordId);
        co_return true;
    }
    co_return false;
}

// Removes a favourite by its own id. It knows neither the word nor the category, so the caches and
// counts are left to the caller, as unfavoriteWordByWordId does. No member is used after the first
// await, so it can finish after the service is gone.
QCoro::Task<bool> FavoriteWordService::unfavoriteWord(qint64 favoriteId)
{
    std::shared_ptr<FavoriteWordApi> api = m_api;
    bool ok = false;
    std::exception_ptr error;
    try {
        DeleteFavoriteWordRequest request{ favoriteId };
        QCoro::Task<FavoriteApiResponse> call = api->unfavoriteWord(request);
        FavoriteApiResponse response = co_await std::move(call);
        const ReleasedBesideUi<FavoriteApiBody> release(response);
        if (!favServiceHttpOk(response)) {
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("取消收藏失败: ") + response.statusMessage);
            co_return false;
        }
        const Json &body = *response.data->body;
        // With a good HTTP status, a body that is not an object has no envelope to check and
        // counts as success. An object has to pass envelopeAccepted.
        if (!body.is_object()) {
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("取消收藏成功(通用处理): %1").arg(favoriteId));
            co_return true;
        }
        ok = envelopeAccepted(body);
        LogUtils::printLog(kFavoriteServiceTag,
            ok ? QStringLiteral("取消收藏成功: %1").arg(favoriteId)
               : QStringLiteral("取消收藏失败: ") + favServiceMessage(body));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("取消收藏异常: ") + fw::describeException(error));
        co_return false;
    }
    co_return ok;
}

// Tries the cached ids first and falls back to searching the server's list. The server removes by
// favourite id, so a word alone is not enough to send the request.
QCoro::Task<bool> FavoriteWordService::unfavoriteWordByWordId(QString wordType, QString wordId)
{
    QPointer<FavoriteWordService> self(this);
    const QString key = statusKey(wordType, wordId);
    const QString who = wordType + u'/' + wordId;
    // Both ids are required: one names the favourite to remove, the other the category whose count
    // goes down.
    if (_favoriteIds.contains(key) && _categoryIds.contains(key)) {
        const qint64 favoriteId = _favoriteIds.value(key);
        const qint64 categoryId = _categoryIds.value(key);
        QCoro::Task<bool> removal = unfavoriteWord(favoriteId);
        const bool removed = co_await std::move(removal);
        if (!self)
            co_return removed;
        if (removed) {
            // The state is stored as false instead of dropped, so the next check is answered
            // without a request. The ids are forgotten because they belong to the favourite just
            // removed.
            _storeStatus(key, false);
            _updateCategoryWordCount(categoryId, -1);
            _favoriteIds.remove(key);
            _categoryIds.remove(key);
            _log(QStringLiteral("取消收藏成功（使用缓存ID）: %1 (favoriteId=%2)").arg(who).arg(favoriteId));
            co_return true;
        }
        _log(QStringLiteral("使用缓存ID取消收藏失败，准备回退到列表查询路径: ") + who);
    }
    // Reached when an id was missing or the removal by cached ids failed. The lookup fetches the
    // current record, so an outdated cached id does not block the removal.
    QCoro::Task<std::optional<FavoriteWordResponse>> lookup = _getFavoriteRecord(wordType, wordId);
    const std::optional<FavoriteWordResponse> record = co_await std::move(lookup);
    if (!self)
        co_return false;
    if (!record) {
        _log(QStringLiteral("未找到收藏记录，无法取消收藏: ") + who);
        co_return false;
    }
    QCoro::Task<bool> removal = unfavoriteWord(record->id);
    const bool removed = co_await std::move(removal);
    // The lookup has put the record's ids into the caches, so they are taken out again here. If
    // the removal failed they stay, and the next attempt can start from them.
    if (self && removed) {
        _storeStatus(key, false);
        _updateCategoryWordCount(record->categoryId, -1);
        _favoriteIds.remove(key);
        _categoryIds.remove(key);
        _log(QStringLiteral("取消收藏成功并更新缓存: ") + who);
    }
    co_return removed;
}

// Searches the favourites of one word type page by page, up to lookupPageLimit pages. A match
// fills both id caches before it is returned. An empty result can also mean that a page failed to
// load or that the limit was reached.
QCoro::Task<std::optional<FavoriteWordResponse>> FavoriteWordService::_getFavoriteRecord(
    QString wordType, QString wordId)
{
    QPointer<FavoriteWordService> self(this);
    // Pages on past the first 100, so a removal by word also finds the older favourites.
    for (int page = 1; page <= lookupPageLimit; ++page) {
        QCoro::Task<std::optional<FavoriteWordPageResponse>> fetch
            = getFavoriteWordsPage(std::nullopt, page, lookupPageSize, std::nullopt, wordType);
        const std::optional<FavoriteWordPageResponse> answer = co_await std::move(fetch);
        if (!self || !answer)
            break;
        for (const FavoriteWordResponse &record : answer->records) {
            // Only the word id is compared, because the word type was already sent as a filter
            // with the page request.
            if (record.wordId != wordId)
                continue;
            const QString key = statusKey(wordType, wordId);
            _favoriteIds.insert(key, record.id);
            _categoryIds.insert(key, record.categoryId);
            _log(QStringLiteral("找到收藏记录: %1").arg(record.id));
            co_return record;
        }
        // An answer with current 2 of pages 3 goes on to page 3, and 3 of 3 stops. The empty test
        // ends the search even when the reported page numbers would let it go on.
        if (answer->records.isEmpty() || answer->current >= answer->pages)
            break;
    }
    _log(QStringLiteral("未找到收藏记录: ") + wordType + u'/' + wordId);
    co_return std::nullopt;
}

// Fetches the first page only, so at most lookupPageSize words are asked for. A failed request
// gives an empty list, which the caller cannot tell from having no favourites.
QCoro::Task<QList<FavoriteWordResponse>> FavoriteWordService::getFavoriteWords(QString wordType)
{
    QCoro::Task<std::optional<FavoriteWordPageResponse>> fetch
        = getFavoriteWordsPage(std::nullopt, 1, lookupPageSize, std::nullopt, wordType);
    const std::optional<FavoriteWordPageResponse> page = co_await std::move(fetch);
    co_return page ? page->records : QList<FavoriteWordResponse>();
}

namespace {

/// A page of favourite words as the answer holds it; none for a failed or malformed answer
/// (logged). Throws what the records' decoding throws.
std::optional<FavoriteWordPageResponse> favServiceReadWordPage(FavoriteApiResponse response)
{
    std::optional<FavoriteWordPageResponse> page;
    if (!favServiceHttpOk(response)) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("获取收藏单词失败: ") + response.statusMessage);
        return std::nullopt;
    }
    const Json &body = *response.data->body;
    // Each pointer is null unless the level above it is an object, so the chain below can test
    // them in order and log the first thing that is wrong.
    const Json *data = body.is_object() ? jsonread::member(body, "data") : nullptr;
    const Json *records = data && data->is_object() ? jsonread::member(*data, "records") : nullptr;
    if (!body.is_object()) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("未知的返回数据类型: ") + jsonTypeName(body));
    } else if (!FavoriteWordService::envelopeAccepted(body)) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("API返回失败状态: ") + favServiceMessage(body));
    } else if (!data) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("响应中缺少 data 字段: ") + boundedDump(body));
    } else if (!data->is_object()) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("data 字段格式不正确: ") + jsonTypeName(*data));
    } else if (!records || !records->is_array()) {
        LogUtils::printLog(
            kFavoriteServiceTag, QStringLiteral("响应中缺少 records 字段或格式不正确: ") + boundedDump(*data));
    } else {
        // Decoding can throw, and the handler for that is in getFavoriteWordsPage, around its
        // await of this reading.
        page = FavoriteWordPageResponse::fromJson(*data);
        LogUtils::printLog(kFavoriteServiceTag,
            QStringLiteral("成功解析收藏单词分页: %1/%2 个").arg(page->records.size()).arg(page->total));
    }
    return page;
}

/// What a category answer gave: the categories kept, and how many it listed when it listed more
/// than are kept (0 otherwise).
struct FavServiceCategories {
    std::optional<QList<FavoriteCategoryResponse>> kept;
    qsizetype cutFrom = 0;
};

/// The categories an accepted answer holds; none for a refused or malformed one (logged). Parses
/// the whole answer first, so a bad record (it throws) leaves the list as it was.
FavServiceCategories favServiceReadCategories(FavoriteApiResponse response)
{
    // Dereferences without a check: the caller must have passed the response through
    // favServiceHttpOk first.
    const Json &body = *response.data->body;
    const Json *items = nullptr;
    // Two shapes are taken: a bare array, or an accepted envelope whose data is an array. In other
    // cases items stays null and kept stays empty.
    if (body.is_array()) {
        items = &body;
    } else if (body.is_object()) {
        const Json *data = jsonread::member(body, "data");
        if (!FavoriteWordService::envelopeAccepted(body))
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("获取分类列表失败: ") + favServiceMessage(body));
        else if (!data || !data->is_array())
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("返回数据格式不正确: ") + boundedDump(body));
        else
            items = data;
    } else {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("未知的返回数据类型: ") + jsonTypeName(body));
    }
    if (!items)
        return {};
    FavServiceCategories read;
    QList<FavoriteCategoryResponse> fresh;
    for (const Json &item : *items) {
        if (!item.is_object())
            continue;
        // The limit is tested after non-objects are skipped, so it only cuts when one more real
        // category follows. With a limit of 3, three objects, a null and a fourth object keep
        // three and set cutFrom to 5, the length of the whole array; without the fourth object
        // cutFrom stays 0.
        if (fresh.size() == FavoriteWordService::maxCategories) {
            read.cutFrom = qsizetype(items->size());
            break;
        }
        fresh.append(FavoriteCategoryResponse::fromJson(item));
    }
    // An empty array still sets kept, to an empty list, so the caller replaces its categories. An
    // unset kept makes it hold on to the old ones.
    read.kept = std::move(fresh);
    return read;
}

} // namespace

// Fetches one page, with empty optionals for filters not wanted. It uses no member after copying
// m_api, so a call in flight can finish after the service is gone, which _updateCategoryWordCounts
// relies on. An empty result stands for any failure.
QCoro::Task<std::optional<FavoriteWordPageResponse>> FavoriteWordService::getFavoriteWordsPage(
    std::optional<qint64> categoryId, int current, int size, std::optional<QString> keyword,
    std::optional<QString> wordType)
{
    std::shared_ptr<FavoriteWordApi> api = m_api;
    std::optional<FavoriteWordPageResponse> page;
    std::exception_ptr error;
    try {
        // The request takes wordType before keyword, the other way round from this method's
        // parameters. Both are optional strings, so the compiler would not notice a swap.
        FavoriteWordPageRequest request{ current, size, categoryId, wordType, keyword };
        QCoro::Task<FavoriteApiResponse> call = api->getFavoriteWords(request);
        FavoriteApiResponse response = co_await std::move(call);
        // A large page is read, and its value freed, beside the UI.
        auto reading = HttpUtils::readBesideUi<std::optional<FavoriteWordPageResponse>>(
            std::move(response), &favServiceReadWordPage);
        page = co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(
            kFavoriteServiceTag, QStringLiteral("解析收藏单词数据异常: ") + fw::describeException(error));
        co_return std::nullopt;
    }
    co_return page;
}

// Returns the held list unless a refresh is forced or the list is empty; an empty list is
// therefore fetched again on each call. updateWordCounts has no effect when the held list is
// returned. After a failed load the result is the list held before.
QCoro::Task<QList<FavoriteCategoryResponse>> FavoriteWordService::getFavoriteCategories(
    bool forceRefresh, bool updateWordCounts)
{
    if (!forceRefresh && !categories.isEmpty()) {
        _log(QStringLiteral("使用缓存的收藏分类: %1 个").arg(categories.size()));
        co_return categories.value();
    }
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    std::optional<QList<FavoriteCategoryResponse>> parsed;
    std::exception_ptr error;
    try {
        QCoro::Task<FavoriteApiResponse> call = api->getFavoriteCategories();
        FavoriteApiResponse response = co_await std::move(call);
        // Tested before the response is judged, because the failure branch below reads categories,
        // a member.
        if (!self) {
            HttpUtils::releaseBesideUi(std::move(response));
            co_return {};
        }
        if (!favServiceHttpOk(response)) {
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("获取收藏分类失败: ") + response.statusMessage);
            HttpUtils::releaseBesideUi(std::move(response));
            co_return categories.value();
        }
        // A large list is read, and its value freed, beside the UI.
        auto reading = HttpUtils::readBesideUi<FavServiceCategories>(std::move(response), &favServiceReadCategories);
        FavServiceCategories read = co_await std::move(reading);
        // Logged here, on the UI thread and before the load's own line: a line from the worker
        // could reach the log after that one and fall to its throttle.
        if (read.kept && read.cutFrom > 0)
            LogUtils::printLog(kFavoriteServiceTag,
                QStringLiteral("收藏分类过多: 只保留前 %1 个（共 %2 项）").arg(read.kept->size()).arg(read.cutFrom));
        parsed = std::move(read.kept);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return {};
    if (error)
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("获取收藏分类异常: ") + fw::describeException(error));
    // The list is published with the counts the answer carried, and the counting step then
    // replaces them. Observers can thus see the categories before the counts are in.
    if (parsed) {
        categories.set(*parsed);
        _log(QStringLiteral("成功加载收藏分类: %1 个").arg(categories.size()));
        if (updateWordCounts) {
            QCoro::Task<> counting = _updateCategoryWordCounts();
            co_await std::move(counting);
            if (!self)
                co_return {};
        }
    }
    co_return categories.value();
}

// Asks for the word total of each category and writes the totals back in one go. The list is
// copied first, since categories can change during the awaits while asked must keep matching the
// requests by index.
QCoro::Task<> FavoriteWordService::_updateCategoryWordCounts()
{
    QPointer<FavoriteWordService> self(this);
    const QList<FavoriteCategoryResponse> asked = categories.value();
    // A few requests at a time; each failure only zeroes its own category.
    std::deque<QCoro::Task<std::optional<FavoriteWordPageResponse>>> window;
    qsizetype sent = 0;
    const auto sendNext = [&] {
        // A page of size 1 is enough because only its total is read. A QCoro task starts running
        // when it is created, so pushing it here already sends the request.
        window.push_back(getFavoriteWordsPage(asked[sent].id, 1, 1));
        ++sent;
    };
    while (sent < asked.size() && window.size() < size_t(countRequestsAtOnce))
        sendNext();
    QHash<qint64, qint64> counts;
    // Answers are taken in order; once the service is gone, what is in flight is still awaited
    // and nothing more is sent.
    for (qsizetype i = 0; !window.empty(); ++i) {
        // Tasks leave the queue in the order they were sent, so answer i belongs to asked[i]. With
        // room for 2 and 3 categories, requests 0 and 1 go out first, and request 2 follows once
        // answer 0 has arrived.
        QCoro::Task<std::optional<FavoriteWordPageResponse>> oldest = std::move(window.front());
        window.pop_front();
        const std::optional<FavoriteWordPageResponse> page = co_await std::move(oldest);
        if (!self)
            continue;
        if (sent < asked.size())
            sendNext();
        if (!page)
            LogUtils::printLog(
                kFavoriteServiceTag, QStringLiteral("获取分类 %1 单词数量失败: 无数据").arg(asked[i].id));
        counts.insert(asked[i].id, page ? page->total : 0);
    }
    if (!self)
        co_return;
    // One notification for the whole list, not one copy and one notification per category.
    QList<FavoriteCategoryResponse> counted = categories.value();
    for (FavoriteCategoryResponse &category : counted)
        category = category.withWordCount(counts.value(category.id, 0));
    categories.set(std::move(counted));
    _log(QStringLiteral("分类单词数量更新完成（并发批量）"));
}

// Adjusts one category's count locally after a word was added or removed, which saves a reload. If
// the id is not in the list, nothing changes.
void FavoriteWordService::_updateCategoryWordCount(qint64 categoryId, int delta)
{
    const QList<FavoriteCategoryResponse> &list = categories.value();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id != categoryId)
            continue;
        const FavoriteCategoryResponse updated
            = list[i].withWordCount(FavoriteCategoryResponse::addCounts(list[i].wordCount, delta));
        // The new value is computed beforehand and captured by copy, because list refers to the
        // very data that update changes. Returning at once also ends the use of that reference.
        categories.update([i, updated](QList<FavoriteCategoryResponse> &items) { items[i] = updated; });
        return;
    }
}

// Adds up the counts in the held categories, so the total is as recent as they are. It loads them
// only when the list is empty, and gives 0 when that load brings nothing.
QCoro::Task<qint64> FavoriteWordService::getTotalFavoriteCount()
{
    QPointer<FavoriteWordService> self(this);
    if (categories.isEmpty()) {
        QCoro::Task<QList<FavoriteCategoryResponse>> loading = getFavoriteCategories();
        co_await std::move(loading);
        if (!self)
            co_return 0;
    }
    qint64 total = 0;
    for (const FavoriteCategoryResponse &category : categories.value())
        total = FavoriteCategoryResponse::addCounts(total, category.wordCount);
    _log(QStringLiteral("当前收藏总数: %1").arg(total));
    co_return total;
}

// Creates a category and returns it as the server describes it, id included, and appends that to
// the held list without a reload. An answer with no data object gives an empty result even if its
// envelope was accepted.
QCoro::Task<std::optional<FavoriteCategoryResponse>> FavoriteWordService::createFavoriteCategory(
    QString categoryName, std::optional<QString> description)
{
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    std::optional<FavoriteCategoryResponse> created;
    std::exception_ptr error;
    try {
        CreateFavoriteCategoryRequest request{ categoryName, description };
        QCoro::Task<FavoriteApiResponse> call = api->createFavoriteCategory(request);
        FavoriteApiResponse response = co_await std::move(call);
        const ReleasedBesideUi<FavoriteApiBody> release(response);
        if (!favServiceHttpOk(response)) {
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("创建收藏分类失败: ") + response.statusMessage);
            co_return std::nullopt;
        }
        const Json &body = *response.data->body;
        const Json *data = body.is_object() ? jsonread::member(body, "data") : nullptr;
        if (!body.is_object())
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("未知的返回数据类型: ") + jsonTypeName(body));
        else if (!envelopeAccepted(body))
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("创建收藏分类失败: ") + favServiceMessage(body));
        else if (!data || !data->is_object())
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("创建收藏分类失败: 数据解析错误"));
        else
            created = FavoriteCategoryResponse::fromJson(*data);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("创建收藏分类异常: ") + fw::describeException(error));
        co_return std::nullopt;
    }
    // The list is updated only while the service exists, but the created category is returned in
    // both cases.
    if (created && self) {
        categories.append(*created);
        _log(QStringLiteral("创建收藏分类成功: ") + created->categoryName);
    }
    co_return created;
}

// Deletes a category on the server, then drops it from the held list together with the word
// caches. Nothing local changes before the server has confirmed.
QCoro::Task<bool> FavoriteWordService::deleteFavoriteCategory(qint64 categoryId)
{
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    bool ok = false;
    std::exception_ptr error;
    try {
        DeleteFavoriteCategoryRequest request{ categoryId };
        QCoro::Task<FavoriteApiResponse> call = api->deleteFavoriteCategory(request);
        FavoriteApiResponse response = co_await std::move(call);
        const ReleasedBesideUi<FavoriteApiBody> release(response);
        if (!favServiceHttpOk(response)) {
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("删除收藏分类失败: ") + response.statusMessage);
            co_return false;
        }
        const Json &body = *response.data->body;
        if (body.is_object()) {
            ok = envelopeAccepted(body);
            if (!ok)
                LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("删除收藏分类失败: ") + favServiceMessage(body));
        } else if (body.is_string()) {
            // A plain text with a good HTTP status counts as success whatever it says. Numbers,
            // booleans, arrays and null are refused here, while unfavoriteWord accepts them.
            ok = true;
        } else {
            LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("未知的返回数据类型: ") + jsonTypeName(body));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("删除收藏分类异常: ") + fw::describeException(error));
        co_return false;
    }
    if (ok && self) {
        categories.update([categoryId](QList<FavoriteCategoryResponse> &list) {
            list.removeIf([categoryId](const FavoriteCategoryResponse &c) { return c.id == categoryId; });
        });
        // Its favourites went with it: no cached state of theirs can be trusted.
        _clearWordCaches();
        _log(QStringLiteral("删除收藏分类成功: %1").arg(categoryId));
    }
    co_return ok;
}

// Clears flags and times together, as _isCacheValid reads them as a pair. The id caches stay, so a
// removal by word can still use them; _clearWordCaches empties those too.
void FavoriteWordService::clearFavoriteStatusCache()
{
    _statusCache.clear();
    _statusTimes.clear();
}

// Used when the remembered ids no longer apply either: at sign-out and after a category is
// deleted.
void FavoriteWordService::_clearWordCaches()
{
    clearFavoriteStatusCache();
    _favoriteIds.clear();
    _categoryIds.clear();
}

// Drops what is cached for a word under both word types, since the caller gives only the id. The
// next check then goes to the server. Category counts are left alone, and keys that are not
// present do no harm.
void FavoriteWordService::forgetWord(const QString &wordId)
{
    for (const QString &type : { rerororWordType, dictionaryWordType }) {
        const QString key = statusKey(type, wordId);
        _statusCache.remove(key);
        _statusTimes.remove(key);
        _favoriteIds.remove(key);
        _categoryIds.remove(key);
    }
}
