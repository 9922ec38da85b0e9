/*
 * Turns each request for articles into one ReadingApi call and answers with built-in articles when
 * that call gives nothing usable. The two page loaders first run a connectivity check and skip the
 * request when it says no, while search and the detail lookup go straight to the server. A reply
 * counts only if its envelope is ok and carries data; an ok envelope without data is thrown as a
 * decode error and caught in the same method. The list fall-backs go through filterArticles, so
 * offline results respect the filters the caller asked for. The connectivity probe is shared by
 * all instances, the ReadingApi belongs to one.
 */
#include "modules/reading/services/article_service.h"

#include "base/api/model_factories.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/tts/tts_time_limit.h"
#include "utils/log_utils.h"
#include "utils/network_utils.h"
#include "widgets/effects/effect_random.h"

#include <algorithm>

namespace {

const QString kArticleServiceTag = QStringLiteral("ArticleService");

// Holds the one probe that all instances read. It is built on first use and stays empty until
// setConnectivityProbe fills it; empty selects NetworkUtils::isNetworkAvailable in the check.
ArticleService::Probe &articleProbe()
{
    static ArticleService::Probe probe;
    return probe;
}

void articleLog(const QString &message)
{
    LogUtils::printLog(kArticleServiceTag, message);
}

QString articleStatusText(const std::optional<int> &status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}

// Reads one envelope field as text for the logs: 0 is success, 1 is code, any other number is the
// message. A missing envelope or field gives an empty string, so callers can log a failed reply
// without testing it first.
template <class T> QString envelopeField(const std::optional<ApiResponse<T>> &envelope, int which)
{
    if (!envelope)
        return {};
    switch (which) {
    case 0:
        return envelope->success ? (*envelope->success ? QStringLiteral("true") : QStringLiteral("false")) : QString();
    case 1:
        return envelope->code ? QString::number(*envelope->code) : QString();
    default:
        return envelope->message.value_or(QString());
    }
}

// Builds one built-in article. Title and content also serve as their own translations, so those
// fields are filled even though no translation exists.
Article articleOffline(const QString &id, const QString &title, const QString &summary, const QString &content,
    ArticleCategory category, ArticleDifficulty difficulty, int wordCount, qint64 ageDays)
{
    Article a;
    a.id = id;
    a.title = title;
    a.summary = summary;
    a.content = content;
    a.titleTranslation = title;
    a.contentTranslation = content;
    a.category = category;
    a.difficulty = difficulty;
    a.wordCount = wordCount;
    // The age is subtracted in milliseconds from the app clock: an article 2 days old is dated
    // 172,800,000 ms before now, and age 0 is dated now. The date therefore moves with each call.
    a.publishDate = fw::Clock::instance().localTime(fw::Clock::instance().nowMs() - ageDays * 24LL * 3600 * 1000);
    return a;
}

} // namespace

// A null api is replaced by a default ReadingApi, so the methods use m_api without testing it.
ArticleService::ArticleService(std::unique_ptr<ReadingApi> api)
    : m_api(api ? std::move(api) : std::make_unique<ReadingApi>())
{
}

ArticleService &ArticleService::instance()
{
    static ArticleService _instance;
    return _instance;
}

// Takes effect from the next check on; a check already running keeps the copy it took at its
// start.
void ArticleService::setConnectivityProbe(Probe probe)
{
    articleProbe() = std::move(probe);
}

// Answers true only when the probe itself says so. An exception is logged and becomes false, so
// callers need to handle only the two answers.
QCoro::Task<bool> ArticleService::_checkNetworkConnectivity()
{
    try {
        // The limit holds whichever probe runs: a probe that never answers leaves the list offline.
        const Probe probe = articleProbe();
        // The probe is called through the local copy, which lives in the coroutine frame until the
        // wait ends. Replacing the shared probe meanwhile cannot destroy the function object this
        // check is using.
        auto probing
            = tts::withTimeLimit(probe ? probe() : NetworkUtils::isNetworkAvailable(probeLimitMs), probeLimitMs);
        // Awaited inside the try, since an error raised while the probe runs surfaces here and
        // must end in the false below.
        const bool up = co_await std::move(probing);
        co_return up;
    } catch (const std::exception &e) {
        articleLog(QStringLiteral("网络连接检测失败: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        articleLog(QStringLiteral("网络连接检测失败: unknown error"));
    }
    co_return false;
}

// Matches without regard to case, so "Connection timed out" and "SocketException" both count while
// "connection refused" does not. The answer only decides on an extra log line; the caller falls
// back offline either way.
bool ArticleService::_isNetworkTimeoutException(const QString &errorText)
{
    const QString text = errorText.toLower();
    return text.contains(QLatin1String("timeout")) || text.contains(QLatin1String("timed out"))
        || text.contains(QLatin1String("socketexception"));
}

// The single notice article shown in place of server content. It is filed under culture and
// beginner, which decides the filters it passes in filterArticles.
QList<Article> ArticleService::_getMockArticles()
{
    Article offline = articleOffline(offlineArticleId, offlineTitle, offlineText, offlineText, ArticleCategory::culture,
        ArticleDifficulty::beginner, 50, 0);
    // The Chinese title under the card is the whole hint, not the short title again.
    offline.titleTranslation = offlineText;
    return { offline };
}

QList<Article> ArticleService::_getMockRelatedArticles(int count)
{
    using C = ArticleCategory;
    using D = ArticleDifficulty;
    QList<Article> all{
        articleOffline(QStringLiteral("related_1"), QStringLiteral("俄罗斯文化：传统与现代的融合"),
            QStringLiteral("探索俄罗斯丰富的文化遗产，从古典文学到现代艺术..."),
            QStringLiteral("俄罗斯是一个拥有深厚文化底蕴的国家..."), C::culture, D::intermediate, 350, 2),
        articleOffline(QStringLiteral("related_2"), QStringLiteral("莫斯科红场的历史故事"),
            QStringLiteral("红场见证了俄罗斯历史上许多重要时刻..."), QStringLiteral("红场是莫斯科最著名的广场..."),
            C::culture, D::beginner, 280, 5),
        articleOffline(QStringLiteral("related_3"), QStringLiteral("俄语学习技巧分享"),
            QStringLiteral("掌握俄语的关键在于理解其语法结构和发音规律..."),
            QStringLiteral("学习俄语需要耐心和正确的方法..."), C::story, D::beginner, 420, 1),
        articleOffline(QStringLiteral("related_4"), QStringLiteral("圣彼得堡的文学传统"),
            QStringLiteral("圣彼得堡孕育了许多伟大的俄罗斯作家..."),
            QStringLiteral("圣彼得堡不仅是俄罗斯的文化中心..."), C::culture, D::advanced, 500, 3),
        articleOffline(QStringLiteral("related_5"), QStringLiteral("俄罗斯美食文化介绍"),
            QStringLiteral("从红菜汤到鱼子酱，探索俄罗斯的饮食文化..."),
            QStringLiteral("俄罗斯美食反映了其独特的地理和气候条件..."), C::culture, D::intermediate, 320, 4),
    };
    // Shuffles in place from the last item down to index 1, four swaps for the five articles.
    // Passing i + 1 as the bound ties each draw to the part of the list not yet settled.
    EffectRandom random;
    for (qsizetype i = all.size() - 1; i > 0; --i)
        all.swapItemsAt(i, random.nextInt(int(i + 1)));
    // The clamp keeps the count within the list: 7 gives all five and -1 gives none. Without it,
    // mid would read -1 as "everything".
    return all.mid(0, std::clamp(count, 0, int(all.size())));
}

// An article must pass all three tests. The value `all` switches off its test, as an empty query
// does, so (all, all) returns the whole built-in list and a story filter leaves it empty.
QList<Article> ArticleService::filterArticles(
    ArticleCategory category, ArticleDifficulty difficulty, const QString &searchQuery) const
{
    QList<Article> out;
    const QString query = searchQuery.toLower();
    for (const Article &a : _getMockArticles()) {
        if (category != ArticleCategory::all && a.category != category)
            continue;
        if (difficulty != ArticleDifficulty::all && a.difficulty != difficulty)
            continue;
        // The query is matched as a lower-case substring of title or summary; the content is not
        // searched.
        if (!query.isEmpty() && !a.title.toLower().contains(query) && !a.summary.toLower().contains(query))
            continue;
        out.append(a);
    }
    return out;
}

// Searches only the list from _getMockArticles and never asks the server; getArticleByIdAsync uses
// it as its last step.
std::optional<Article> ArticleService::getArticleById(const QString &id) const
{
    for (const Article &a : _getMockArticles())
        if (a.id == id)
            return a;
    return std::nullopt;
}

// Drops the offline mark of fetchArticlesPage. A caller that stores the list needs the marked
// variant to tell built-in articles from server ones.
QCoro::Task<QList<Article>> ArticleService::getArticlesPage(
    int page, ArticleCategory category, ArticleDifficulty difficulty, int size)
{
    auto fetching = fetchArticlesPage(page, category, difficulty, size);
    const ArticleListResult result = co_await std::move(fetching);
    co_return result.articles;
}

// Checks the connection, sends the request, then sorts the reply into server articles or the
// fall-back. The page number plays no part in the fall-back, so each page gets the same offline
// list.
QCoro::Task<ArticleListResult> ArticleService::fetchArticlesPage(
    int page, ArticleCategory category, ArticleDifficulty difficulty, int size)
{
    try {
        auto probing = _checkNetworkConnectivity();
        const bool online = co_await std::move(probing);
        if (!online) {
            articleLog(QStringLiteral(" 网络不可用，使用本地数据"));
            co_return ArticleListResult{ filterArticles(category, difficulty), true };
        }
        ArticlePageRequest request;
        request.current = page;
        request.size = size;
        request.category = articleCategoryServerString(category);
        request.level = articleDifficultyServerString(difficulty);
        articleLog(QStringLiteral("发送文章列表请求: ") + toQString(request.toJson().dump()));
        auto sending = m_api->getArticlesPage(request);
        const ReadingApi::PageResponse response = co_await std::move(sending);
        // The four values go into one arg call, which fills all places in a single pass. With
        // chained calls, a server message containing "%1" could be taken for a place to fill.
        articleLog(QStringLiteral("获取文章列表响应: statusCode=%1, success=%2, code=%3, message=%4")
                       .arg(articleStatusText(response.statusCode), envelopeField(response.data, 0),
                           envelopeField(response.data, 1), envelopeField(response.data, 2)));
        if (!response.data)
            articleLog(QStringLiteral("响应体为null，原始响应: ") + response.bodyString());
        if (response.data && response.data->isOk()) {
            // An ok envelope must carry data. The throw leads to the catch below, so this case is
            // logged as an exception and ends offline like a failed request.
            if (!response.data->data)
                throw JsonDecodeError("code 2000 without data");
            QList<Article> articles = response.data->data->toArticles();
            articleLog(QStringLiteral("成功获取文章数量: ") + QString::number(articles.size()));
            co_return ArticleListResult{ articles, false };
        }
        articleLog(QStringLiteral(" 获取文章列表失败: statusCode=%1, message=%2，使用本地数据")
                       .arg(articleStatusText(response.statusCode), envelopeField(response.data, 2)));
        co_return ArticleListResult{ filterArticles(category, difficulty), true };
    } catch (...) {
        // Must be read inside the handler, where the exception is still the current one.
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("获取文章列表异常: ") + error + QStringLiteral("，使用本地数据"),
            error, QStringLiteral("ArticleService.getArticlesPage"));
        if (_isNetworkTimeoutException(error))
            articleLog(QStringLiteral(" 网络超时，使用本地数据"));
    }
    // Reached only after an exception, as each path through the try block returns by itself.
    co_return ArticleListResult{ filterArticles(category, difficulty), true };
}

// Like fetchArticlesPage, but with the total and without a choice of difficulty or size: the
// request's level keeps its default and the size is defaultPageSize.
QCoro::Task<ArticlePageResult> ArticleService::getArticlesPageWithMeta(ArticleCategory category, int page)
{
    // Captures this, so the service must outlive the running task. The total is the number of
    // articles that passed the filter: 1 for all or culture, 0 for story.
    auto offline = [this, category] {
        ArticlePageResult r;
        r.articles = filterArticles(category, ArticleDifficulty::all);
        r.total = r.articles.size();
        r.offline = true;
        return r;
    };
    try {
        auto probing = _checkNetworkConnectivity();
        const bool online = co_await std::move(probing);
        if (!online) {
            articleLog(QStringLiteral("网络不可用，使用本地数据"));
            co_return offline();
        }
        ArticlePageRequest request;
        request.current = page;
        request.size = defaultPageSize;
        request.category = articleCategoryServerString(category);
        articleLog(QStringLiteral("发送文章列表请求(含元数据): ") + toQString(request.toJson().dump()));
        auto sending = m_api->getArticlesPage(request);
        const ReadingApi::PageResponse response = co_await std::move(sending);
        if (response.data && response.data->isOk()) {
            if (!response.data->data)
                throw JsonDecodeError("code 2000 without data");
            const ArticlePageResponse &data = *response.data->data;
            ArticlePageResult r;
            r.articles = data.toArticles();
            // The server's own figure, not the length of this page's list.
            r.total = data.total;
            articleLog(QStringLiteral("成功获取文章数量: %1, 总计: %2, 总页数: %3")
                           .arg(r.articles.size())
                           .arg(data.total)
                           .arg(data.pages));
            co_return r;
        }
        // A refused reply does not return here; it leaves the try block and shares the offline
        // answer at the end with the exception path.
        articleLog(QStringLiteral("获取文章列表失败: statusCode=%1, message=%2，使用本地数据")
                       .arg(articleStatusText(response.statusCode), envelopeField(response.data, 2)));
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("获取文章列表异常: ") + error + QStringLiteral("，使用本地数据"),
            error, QStringLiteral("ArticleService.getArticlesPageWithMeta"));
    }
    co_return offline();
}

// The keyword is taken by value because the coroutine may still run after the caller's string is
// gone.
QCoro::Task<QList<Article>> ArticleService::searchArticles(QString keyword, ArticleCategory category, int page)
{
    auto fetching = fetchSearch(keyword, category, page);
    const ArticleListResult result = co_await std::move(fetching);
    co_return result.articles;
}

// Sends the search without a connectivity check, so a dead network shows up as an exception or a
// reply that is not ok. The page size stays at the request's default.
QCoro::Task<ArticleListResult> ArticleService::fetchSearch(QString keyword, ArticleCategory category, int page)
{
    try {
        ArticleSearchRequest request;
        request.keyword = keyword;
        request.current = page;
        request.category = articleCategoryServerString(category);
        auto sending = m_api->searchArticles(request);
        const ReadingApi::PageResponse response = co_await std::move(sending);
        if (response.data && response.data->isOk()) {
            if (!response.data->data)
                throw JsonDecodeError("code 2000 without data");
            co_return ArticleListResult{ response.data->data->toArticles(), false };
        }
        articleLog(QStringLiteral("搜索文章失败: ") + response.statusMessage);
    } catch (...) {
        articleLog(QStringLiteral("搜索文章异常: ") + fw::describeException(std::current_exception()));
    }
    // The fall-back applies the keyword too: "网络" finds the notice article, while a word absent
    // from its title and summary gives an empty list, still marked offline.
    co_return ArticleListResult{ filterArticles(category, ArticleDifficulty::all, keyword), true };
}

QCoro::Task<std::optional<Article>> ArticleService::getArticleByIdAsync(QString id)
{
    try {
        auto sending = m_api->getArticleById(id);
        const ReadingApi::DetailResponse response = co_await std::move(sending);
        if (response.data && response.data->isOk()) {
            if (!response.data->data)
                throw JsonDecodeError("code 2000 without data");
            co_return response.data->data->article.toArticle();
        }
        // Without an envelope the code stays empty, and an empty optional equals none of the
        // numbers below, so only the HTTP status can then mean "not found".
        const std::optional<double> code = response.data ? response.data->code : std::nullopt;
        // A definite "does not exist" returns none at once. It must come before the general
        // failure path, which would go on to the offline lookup.
        if (response.statusCode == 404 || code == 6400.0 || code == 404.0) {
            articleLog(QStringLiteral("文章不存在: ") + id);
            co_return std::nullopt;
        }
        articleLog(QStringLiteral("获取文章详情失败: ") + response.statusMessage);
    } catch (...) {
        articleLog(QStringLiteral("获取文章详情异常: ") + fw::describeException(std::current_exception()));
    }
    co_return getArticleById(id);
}

QCoro::Task<QList<Article>> ArticleService::getRelatedArticles(
    ArticleCategory category, QString currentId, ArticleDifficulty difficulty)
{
    try {
        articleLog(QStringLiteral("获取相关文章推荐: ") + currentId);
        // Asks for eight although three are kept, which leaves room for dropping the current
        // article.
        auto fetching = getArticlesPage(1, category, difficulty, relatedPageSize);
        const QList<Article> page = co_await std::move(fetching);
        QList<Article> related;
        // Keeps the page's order: with the current article second, the first, third and fourth are
        // taken.
        for (const Article &a : page) {
            if (a.id == currentId)
                continue;
            related.append(a);
            if (related.size() == relatedCount)
                break;
        }
        articleLog(QStringLiteral("获取到相关文章数量: ") + QString::number(related.size()));
        // Fills up to three: one article found means two offline ones are added. These are drawn
        // at random from the five, whatever the category and difficulty.
        if (related.size() < relatedCount)
            related += _getMockRelatedArticles(relatedCount - int(related.size()));
        co_return related;
    } catch (...) {
        articleLog(QStringLiteral("获取相关文章异常: ") + fw::describeException(std::current_exception()));
    }
    co_return _getMockRelatedArticles(relatedCount);
}
