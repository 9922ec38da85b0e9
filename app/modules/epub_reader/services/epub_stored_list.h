#pragma once

#include "base/json.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <stdexcept>

/// One list of records under a preferences key as a change sees it: the records that parse and,
/// kept as they were stored, the texts of those that do not, so no write ever drops a record it
/// could not read.
template <typename Record> struct EpubStoredList {
    QList<Record> records;
    QStringList unreadable;

    /// Reads `key`; throws std::runtime_error when the store cannot be read (a failed read must
    /// never pass for an empty list that the next write would save). `parseFailure` leads the
    /// warning logged for each element that does not parse.
    static EpubStoredList read(const QString &key, const QString &tag, const QString &parseFailure)
    {
        SpService *sp = SpService::ready();
        if (!sp)
            throw std::runtime_error("偏好存储不可用");
        EpubStoredList list;
        for (const QString &element : sp->getList(key)) {
            try {
                list.records.append(Record::fromJson(Json::parse(element.toStdString())));
            } catch (const std::exception &e) {
                if (!parseFailure.isEmpty())
                    LogUtils::printLog(tag, parseFailure + QString::fromUtf8(e.what()), {}, LogLevel::warn);
                list.unreadable.append(element);
            }
        }
        return list;
    }

    /// Writes the records, then the unreadable texts unchanged; whether the store took it.
    QCoro::Task<bool> write(QString key) const
    {
        QStringList texts;
        texts.reserve(records.size() + unreadable.size());
        for (const Record &r : records)
            texts.append(QString::fromStdString(r.toJson().dump()));
        texts += unreadable;
        SpService *sp = SpService::ready();
        if (!sp)
            throw std::runtime_error("偏好存储不可用");
        const bool ok = co_await sp->setList(std::move(key), std::move(texts));
        co_return ok;
    }
};
