#pragma once

#include "modules/mine/models/gender_option_dto.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>
#include <utility>

class HttpUtils;

/// Gender options grouped by category, categories in order of first appearance.
struct GenderOptionsByCategory {
    QStringList categories;
    QList<QList<GenderOptionDto>> options; ///< one list per category, same index

    QList<GenderOptionDto> of(const QString &category) const;
};

/// The server's gender options ("/api/gender/options"). Keeps no cache: every call asks again.
/// Nothing here throws or shows a message: every failure is logged and gives none.
class GenderService {
public:
    static GenderService &instance();

    /// "traditionalGenders", then "creativeGenders", then "modernGenderIdentities".
    QCoro::Task<std::optional<QList<GenderOptionDto>>> getAllGenderOptions();
    QCoro::Task<std::optional<GenderOptionsByCategory>> getGenderOptionsByCategory();
    /// Options whose name or description contains `keyword`, ignoring case; the empty keyword
    /// matches all.
    QCoro::Task<std::optional<QList<GenderOptionDto>>> searchGenderOptions(QString keyword);

    /// The list carried by a decoded envelope `data` object; throws JsonDecodeError on wrong types.
    static QList<GenderOptionDto> optionsFrom(const Json &data);
    static GenderOptionsByCategory groupByCategory(const QList<GenderOptionDto> &options);
    static QList<GenderOptionDto> search(const QList<GenderOptionDto> &options, const QString &keyword);

private:
    explicit GenderService(HttpUtils &http) : m_http(http) {}
    HttpUtils &m_http;
};
