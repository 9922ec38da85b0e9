#pragma once

#include "base/json.h"

#include <QColor>
#include <QString>

/// The server's description of one gender value; `code` is the UserGender index.
struct GenderOptionDto {
    qint64 code = 0;
    QString name;
    QString description;
    QString category;
    QString icon;
    /// Carried, not shown.
    QString color = QColor(Qt::black).name();

    /// Absent or null keys take the defaults; a value of another JSON type throws JsonDecodeError.
    static GenderOptionDto fromJson(const Json &json);
    /// "code", "name", "description", "category", "icon", "color", in that order.
    Json toJson() const;

    bool operator==(const GenderOptionDto &) const = default;
};
