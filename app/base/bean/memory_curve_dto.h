#pragma once

#include "base/json.h"

#include <QString>

/// Words in one stage of the memory curve.
struct MemoryCurveDto {
    qint64 stage = 0;
    QString stageName;
    qint64 wordCount = 0;
    double percentage = 0.0;

    static MemoryCurveDto fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const MemoryCurveDto &) const = default;
};
