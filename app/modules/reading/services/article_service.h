#pragma once

#include "base/bean/article_api_models.h"
#include "modules/reading/api/reading_api.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

/// A list of articles and where it came from: the offline fall-back is marked so that callers
/// never keep it as if the server had sent it.
struct ArticleListResult {
    QList<Article> articles;
    bool offline = false;
};

/// The one source of articles for the reading screens. Every network or server failure ends in
/// built-in offline articles; nothing here throws to its caller. Log tag "ArticleService".
class ArticleService {
public:
    /// Answers whether the network is up; any error counts as no network.
    using Probe = std::function<QCoro::Task<bool>()>;

    static constexpr int defaultPageSize = 30;
    static constexpr int relatedPageSize = 8;
    static constexpr int relatedCount = 3;
    /// A slow resolver or probe must not hold the list: the check gives up after this long.
    static constexpr qint64 probeLimitMs = 3000;
    static inline const QString offlineArticleId = QStringLiteral("mock_1");
    static inline const QString offlineTitle = QStringLiteral("网络环境差或者服务器连接失败");
    static inline const QString offlineText
        = QStringLiteral("网络环境差或者服务器连接失败，请检查网络设置或稍后重试。");

    explicit ArticleService(std::unique_ptr<ReadingApi> api = nullptr);

    /// The shared instance (`_instance`), made on first use over the shared HTTP client.
    static ArticleService &instance();
    /// Replaces the connectivity probe of every instance; empty restores the DNS lookup of
    /// ServerConfig::probeHost. Either is awaited for at most probeLimitMs.
    static void setConnectivityProbe(Probe probe);

    QCoro::Task<QList<Article>> getArticlesPage(int page, ArticleCategory category = ArticleCategory::all,
        ArticleDifficulty difficulty = ArticleDifficulty::all, int size = defaultPageSize);
    /// As getArticlesPage, marked when the list is the offline fall-back.
    QCoro::Task<ArticleListResult> fetchArticlesPage(
        int page, ArticleCategory category, ArticleDifficulty difficulty, int size);
    QCoro::Task<ArticlePageResult> getArticlesPageWithMeta(ArticleCategory category, int page);
    QCoro::Task<QList<Article>> searchArticles(QString keyword, ArticleCategory category, int page);
    /// As searchArticles, marked when the list is the offline fall-back.
    QCoro::Task<ArticleListResult> fetchSearch(QString keyword, ArticleCategory category, int page);
    /// None when the server says the article does not exist (HTTP 404, code 404 or 6400); other
    /// failures answer the offline lookup.
    QCoro::Task<std::optional<Article>> getArticleByIdAsync(QString id);
    /// The offline article with that id, or none.
    std::optional<Article> getArticleById(const QString &id) const;
    /// Up to three articles of the category other than `currentId`, topped up with offline ones.
    QCoro::Task<QList<Article>> getRelatedArticles(
        ArticleCategory category, QString currentId, ArticleDifficulty difficulty);
    /// The offline articles that pass the filters.
    QList<Article> filterArticles(
        ArticleCategory category, ArticleDifficulty difficulty, const QString &searchQuery = {}) const;

    /// A new one-element list each call, dated now.
    static QList<Article> _getMockArticles();
    /// `count` of the five offline related articles in a fresh random order.
    static QList<Article> _getMockRelatedArticles(int count);
    QCoro::Task<bool> _checkNetworkConnectivity();
    static bool _isNetworkTimeoutException(const QString &errorText);

private:
    std::unique_ptr<ReadingApi> m_api;
};
