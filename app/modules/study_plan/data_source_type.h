#pragma once

#include <QList>
#include <QString>

/// Which words a feature takes from a wordbook. The order is fixed: callers pass it by value and
/// the selector sheet lists the sources in it.
enum class DataSourceType { newWords, review, allWords };

inline const QList<DataSourceType> &allDataSourceTypes()
{
    static const QList<DataSourceType> sources{ DataSourceType::newWords, DataSourceType::review,
        DataSourceType::allWords };
    return sources;
}

/// "DataSourceType." and the member name; the walkman derives its source label from it.
inline QString dataSourceTypeName(DataSourceType source)
{
    switch (source) {
    case DataSourceType::newWords:
        return QStringLiteral("DataSourceType.newWords");
    case DataSourceType::review:
        return QStringLiteral("DataSourceType.review");
    case DataSourceType::allWords:
        return QStringLiteral("DataSourceType.allWords");
    }
    return QStringLiteral("DataSourceType.newWords");
}
