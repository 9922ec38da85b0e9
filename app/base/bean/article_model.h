#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

/// Article categories, in the order of the wire mapping and the labels.
enum class ArticleCategory { all, news, story, culture, life };

/// Reading levels; they travel under the key "level".
enum class ArticleDifficulty { all, beginner, intermediate, advanced };

/// The server string of a category; none for `all` (no filter).
std::optional<QString> articleCategoryServerString(ArticleCategory category);
/// The enum name ("all", "news", …), used in cache keys.
QString articleCategoryName(ArticleCategory category);
/// "全部", "新闻", "故事", "文化", "生活".
QString articleCategoryLabel(ArticleCategory category);
std::optional<QString> articleDifficultyServerString(ArticleDifficulty difficulty);
/// "全部", "初级", "中级", "高级".
QString articleDifficultyLabel(ArticleDifficulty difficulty);

/// One reading article as every reading screen sees it; immutable once made.
struct Article {
    static constexpr int summaryLength = 100;

    QString id;
    QString title;
    QString summary;
    QString content;
    std::optional<QString> titleTranslation;
    std::optional<QString> contentTranslation;
    ArticleCategory category = ArticleCategory::culture;
    ArticleDifficulty difficulty = ArticleDifficulty::beginner;
    int wordCount = 0;
    QDateTime publishDate;

    /// "今天", "昨天", "3天前", "2周前", "1个月前" from the age of `publishDate` (fw::Clock); a date in
    /// the future counts as today.
    QString timeAgo() const;

    /// `content` itself up to 100 UTF-16 units, else its first 100 followed by "..."; the cut never
    /// splits a surrogate pair (it falls before the pair).
    static QString summaryOf(const QString &content);
    /// Pieces of `content` split at runs of white space, empty ones counted ("" counts 1).
    static int wordCountOf(const QString &content);
    /// `text` cut to `units` UTF-16 units, one less when the cut would split a surrogate pair.
    static QString cutAtUnits(const QString &text, int units);

    bool operator==(const Article &) const = default;
};

Q_DECLARE_METATYPE(Article)
