/*
 * Maps the category and difficulty enums to server strings and Chinese labels, and computes the
 * derived parts of an article: age text, summary and word count. The value `all` means no filter
 * and so has no server string. The functions keep no state; only `timeAgo` depends on the clock,
 * so its text can change between calls.
 */
#include "base/bean/article_model.h"

#include "framework/clock.h"

#include <QRegularExpression>

std::optional<QString> articleCategoryServerString(ArticleCategory category)
{
    if (category == ArticleCategory::all)
        return std::nullopt;
    // The enum name doubles as the server string, so changing a name in `articleCategoryName`
    // changes both the requests and the cache keys.
    return articleCategoryName(category);
}

QString articleCategoryName(ArticleCategory category)
{
    switch (category) {
    case ArticleCategory::all:
        return QStringLiteral("all");
    case ArticleCategory::news:
        return QStringLiteral("news");
    case ArticleCategory::story:
        return QStringLiteral("story");
    case ArticleCategory::culture:
        return QStringLiteral("culture");
    case ArticleCategory::life:
        return QStringLiteral("life");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // `default` in the switch, compilers can warn when a new category is not handled.
    return QStringLiteral("all");
}

QString articleCategoryLabel(ArticleCategory category)
{
    switch (category) {
    case ArticleCategory::all:
        return QStringLiteral("全部");
    case ArticleCategory::news:
        return QStringLiteral("新闻");
    case ArticleCategory::story:
        return QStringLiteral("故事");
    case ArticleCategory::culture:
        return QStringLiteral("文化");
    case ArticleCategory::life:
        return QStringLiteral("生活");
    }
    return QStringLiteral("全部");
}

// A new level needs its own case here; otherwise it ends in the final return and the request goes
// out unfiltered.
std::optional<QString> articleDifficultyServerString(ArticleDifficulty difficulty)
{
    switch (difficulty) {
    case ArticleDifficulty::all:
        return std::nullopt;
    case ArticleDifficulty::beginner:
        return QStringLiteral("beginner");
    case ArticleDifficulty::intermediate:
        return QStringLiteral("intermediate");
    case ArticleDifficulty::advanced:
        return QStringLiteral("advanced");
    }
    return std::nullopt;
}

QString articleDifficultyLabel(ArticleDifficulty difficulty)
{
    switch (difficulty) {
    case ArticleDifficulty::all:
        return QStringLiteral("全部");
    case ArticleDifficulty::beginner:
        return QStringLiteral("初级");
    case ArticleDifficulty::intermediate:
        return QStringLiteral("中级");
    case ArticleDifficulty::advanced:
        return QStringLiteral("高级");
    }
    return QStringLiteral("全部");
}

QString Article::timeAgo() const
{
    constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
    const qint64 ageMs = fw::Clock::instance().nowMs() - publishDate.toMSecsSinceEpoch();
    // Counts full 24-hour spans, not calendar days: an article from 23 hours ago is still "今天",
    // even past midnight. A negative age is clamped to 0.
    const qint64 days = ageMs > 0 ? ageMs / dayMs : 0;
    if (days == 0)
        return QStringLiteral("今天");
    if (days == 1)
        return QStringLiteral("昨天");
    if (days < 7)
        return QString::number(days) + QStringLiteral("天前");
    // Division rounds down: 13 days give "1周前", 29 days give "4周前".
    if (days < 30)
        return QString::number(days / 7) + QStringLiteral("周前");
    // A month is taken as 30 days and there is no step for years: 400 days give "13个月前".
    return QString::number(days / 30) + QStringLiteral("个月前");
}

QString Article::cutAtUnits(const QString &text, int units)
{
    // This return also guarantees that `text.at(cut)` below is in range.
    if (text.size() <= units)
        return text;
    int cut = units;
    // With `units` 100 and a surrogate pair at indexes 99 and 100, the cut moves to 99 and the
    // whole pair is dropped. `cut > 0` guards the index when `units` is 0.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

QString Article::summaryOf(const QString &content)
{
    if (content.size() <= summaryLength)
        return content;
    // The dots come on top of the limit, so a summary can reach 103 units.
    return cutAtUnits(content, summaryLength) + QStringLiteral("...");
}

int Article::wordCountOf(const QString &content)
{
    // Static, so the pattern is compiled once and not per article.
    static const QRegularExpression whiteRun(QStringLiteral("\\s+"));
    // White space at either end adds an empty piece: " a b " splits into "", "a", "b", "" and
    // counts 4.
    return int(content.split(whiteRun).size());
}
