#include "global/services/daily_quote_service.h"

#include "framework/clock.h"
#include "framework/container.h"

DailyQuoteService::DailyQuoteService(QObject *parent) : QObject(parent) {
    // The full table arrives with the quotation resource; these two open it.
    m_quotes = {
        {QStringLiteral("列夫·托尔斯泰"), QStringLiteral("Сильные люди всегда просты."), QStringLiteral("强者总是简单朴实的。")},
        {QStringLiteral("列夫·托尔斯泰"), QStringLiteral("Нет великого без простоты, добра и правды."),
         QStringLiteral("没有质朴、善良和真理，就没有伟大。")},
    };
}

DailyQuote DailyQuoteService::getTodayQuote() const {
    const QDate today = fw::Clock::instance().now().date();
    return m_quotes.at((today.dayOfYear() - 1) % m_quotes.size());
}

DailyQuoteService *DailyQuoteService::to() {
    return &fw::Container::instance().putOrFind<DailyQuoteService>([] { return std::make_unique<DailyQuoteService>(); });
}
