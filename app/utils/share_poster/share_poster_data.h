#pragma once

#include "utils/share_poster/share_poster_type.h"

#include <QList>
#include <QPair>
#include <QRgb>
#include <QString>

#include <optional>

/// The content of one share poster; filled once by SharePosterService and never changed.
struct SharePosterData {
    /// Label → value, drawn in this order.
    using Rows = QList<QPair<QString, QString>>;

    QString title;
    /// Not drawn by the invite layout.
    QString subtitle;
    Rows rows;
    SharePosterType type = SharePosterType::learningAchievement;
    std::optional<QString> footerText;
    /// Only the milestone layout reads the colours and the icon name.
    std::optional<QRgb> primaryColor;
    std::optional<QRgb> secondaryColor;
    std::optional<QString> iconName;

    /// The value of the first row labelled `label`, if any.
    std::optional<QString> rowValue(const QString &label) const
    {
        for (const auto &row : rows) {
            if (row.first == label)
                return row.second;
        }
        return std::nullopt;
    }
};
