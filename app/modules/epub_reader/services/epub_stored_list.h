#pragma once

#include "base/json.h"
#include "base/outside_json.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "modules/epub_reader/services/epub_store_limits.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <stdexcept>
#include <string>

/// One list of records under a preferences key as a change sees it: the records that parse and,
/// kept as they were stored, the texts of those that do not, so no write ever drops a record it
/// could not read. A value that is not a list at all (a text or a number) is moved aside under
/// another key, and the list starts empty. The store is outside input like any file: an element
/// longer than `maxElementChars` or nested too deep is not parsed (it is kept as unreadable), and a
/// list of more than `maxElements` elements or `maxListChars` characters is dropped, said once.
template <typename Record> struct EpubStoredList {
    static constexpr qsizetype maxElementChars = EpubStoreLimits::maxElementChars;
    static constexpr qsizetype maxElements = EpubStoreLimits::maxElements;
    static constexpr qsizetype maxListChars = EpubStoreLimits::maxListChars;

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
        QStringList elements;
        try {
            elements = sp->getList(key);
        } catch (const SpKindMismatch &e) {
            moveAside(*sp, key, tag, QString::fromUtf8(e.what()));
            return list;
        }
        if (const QString why = oversize(elements); !why.isEmpty()) {
            fw::fireAndForget(sp->remove(key), tag + QStringLiteral(".dropOversize"));
            LogUtils::printLog(tag, QStringLiteral("存储的列表过大，已清除，列表从空开始: ") + why, {}, LogLevel::warn);
            return list;
        }
        for (const QString &element : elements) {
            try {
                std::string why;
                const Json parsed = parseStoredJson(element, maxElementChars, why);
                if (parsed.is_discarded())
                    throw std::runtime_error(why);
                list.records.append(Record::fromJson(parsed));
            } catch (const std::exception &e) {
                if (!parseFailure.isEmpty())
                    LogUtils::printLog(tag, parseFailure + QString::fromUtf8(e.what()), {}, LogLevel::warn);
                list.unreadable.append(element);
            }
        }
        return list;
    }

    /// Why `elements` is more than a list of records may be; empty when it is not.
    static QString oversize(const QStringList &elements)
    {
        if (elements.size() > maxElements)
            return QStringLiteral("%1 elements").arg(elements.size());
        qsizetype chars = 0;
        for (const QString &element : elements)
            chars += element.size();
        if (chars > maxListChars)
            return QStringLiteral("%1 characters").arg(chars);
        return {};
    }

    /// The key a value of the wrong kind under `key` is kept under: the key, ".bad-" and the time.
    static QString asideKey(const SpService &sp, const QString &key)
    {
        const QString base
            = key + QStringLiteral(".bad-") + fw::Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = base;
        for (int n = 2; sp.containsKey(aside); ++n)
            aside = base + QLatin1Char('-') + QString::number(n);
        return aside;
    }

    /// Keeps the value under `key` as it is under another key and removes it, so the next change
    /// writes a list there (the store's memory copy changes at once; the file follows in order).
    static void moveAside(SpService &sp, const QString &key, const QString &tag, const QString &why)
    {
        const QString aside = asideKey(sp, key);
        const QString where = tag + QStringLiteral(".moveAside");
        try {
            fw::fireAndForget(sp.setString(aside, sp.getString(key)), where);
        } catch (const SpKindMismatch &) {
            try {
                fw::fireAndForget(sp.setInt(aside, sp.getInt(key)), where);
            } catch (const SpKindMismatch &) {
                try {
                    fw::fireAndForget(sp.setDouble(aside, sp.getDouble(key, 0)), where);
                } catch (const SpKindMismatch &) {
                    fw::fireAndForget(sp.setBool(aside, sp.getBool(key)), where);
                }
            }
        }
        fw::fireAndForget(sp.remove(key), where);
        LogUtils::printLog(
            tag, QStringLiteral("存储的列表不是列表，已移至 %1，列表从空开始: %2").arg(aside, why), {}, LogLevel::warn);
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
