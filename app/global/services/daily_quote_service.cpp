/*
 * Reads the quote table once and picks one entry per calendar day from an order shuffled by the
 * year. The year seeds the generator, so nothing has to be stored to get the same quote all day. A
 * table that can't be read stays empty and yields an empty quote.
 */
#include "global/services/daily_quote_service.h"

#include "base/json.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "utils/log_utils.h"

#include <QFile>

#include <random>

namespace {
const QString kDailyQuoteServiceTag = QStringLiteral("DailyQuoteService");
const QString kResource = QStringLiteral(":/daily_quotes.json");
} // namespace

DailyQuoteService::DailyQuoteService(QObject *parent) : QObject(parent), m_quotes(load()) {}

QVector<DailyQuote> DailyQuoteService::load()
{
    QVector<DailyQuote> out;
    QFile file(kResource);
    if (!file.open(QIODevice::ReadOnly)) {
        LogUtils::printLog(
            kDailyQuoteServiceTag, QStringLiteral("读取每日名言失败: ") + file.errorString(), {}, LogLevel::error);
        return out;
    }
    try {
        // Text that is not JSON and an entry lacking one of the three fields both throw, and end
        // in the catch below.
        const Json json = Json::parse(file.readAll().toStdString());
        for (const Json &entry : json.at("quotes")) {
            out.append(DailyQuote{QString::fromStdString(entry.at("author").get<std::string>()),
                                  QString::fromStdString(entry.at("text").get<std::string>()),
                                  QString::fromStdString(entry.at("translation").get<std::string>())});
        }
    } catch (const std::exception &e) {
        LogUtils::printLog(kDailyQuoteServiceTag, QStringLiteral("解析每日名言失败: ") + QString::fromUtf8(e.what()),
            {}, LogLevel::error);
        // Entries read before the bad one go too, so the table is either whole or empty.
        out.clear();
    }
    return out;
}

QVector<int> DailyQuoteService::orderForYear(int year, int count)
{
    QVector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    // mt19937 and a hand-written Fisher-Yates give the same order with every standard library.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(year));
    for (int i = count - 1; i > 0; --i) {
        // The partner comes from 0 to i, i included, so an entry may stay where it is. With i = 4
        // the remainder of 5 gives 0 to 4.
        const int j = int(generator() % std::mt19937::result_type(i + 1));
        std::swap(order[i], order[j]);
    }
    return order;
}

DailyQuote DailyQuoteService::getTodayQuote() const
{
    if (m_quotes.isEmpty())
        return {};
    const QDate today = fw::Clock::instance().now().date();
    // Calendar days, so that a daylight-saving change never shifts the day.
    const qint64 elapsedDays = QDate(today.year(), 1, 1).daysTo(today);
    const QVector<int> order = orderForYear(today.year(), int(m_quotes.size()));
    // 1 February is 31 days after 1 January; with 10 quotes that is position 1 of the order. The
    // remainder starts the order again when the table is shorter than the year, and the empty
    // check above keeps the divisor from being zero.
    return m_quotes.at(order.at(int(elapsedDays % m_quotes.size())));
}

DailyQuoteService *DailyQuoteService::to()
{
    return &fw::Container::instance().putOrFind<DailyQuoteService>([] { return std::make_unique<DailyQuoteService>(); });
}
