#pragma once

#include "base/model/vocabulary_category.h"

#include <QColor>
#include <QString>

#include <optional>

/// Maps the store's free-text category names and review states to the app's categories, cover
/// colours and a two-valued review status. Category tests run in this order: "基础俄", "商业",
/// "初中" or "高中", anything else.
class VocabularyMapperUtils {
public:
    static inline const QString approved = QStringLiteral("approved");
    static inline const QString pending = QStringLiteral("pending");

    /// "其它" when absent, else the text trimmed.
    static QString safeToString(const std::optional<QString> &text);
    static VocabularyCategory mapCategory(const std::optional<QString> &name);
    static QColor mapThemeColor(const QString &name);
    /// "approved" for 1, approved, pass, passed, true, 通过 and 已审核 (trimmed, any letter case);
    /// everything else, and none, is "pending".
    static QString normalizeReviewStatus(const std::optional<QString> &status);
    static bool isReviewed(const std::optional<QString> &status);
};
