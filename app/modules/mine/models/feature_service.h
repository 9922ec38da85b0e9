#pragma once

#include <QColor>
#include <QString>

#include <optional>

/// One tile of the personal centre; `id` is what its tap handler routes on.
struct FeatureService {
    QString id;
    QString title;
    /// Material icon name ("card_giftcard").
    QString icon;
    QColor color;
    std::optional<QString> subtitle;
    bool isNew = false;

    bool operator==(const FeatureService &) const = default;
};
