// The quotation table and the rule that picks the quote of the day.
#include "support/holiday_harness.h"

#include "global/services/daily_quote_service.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>

using HolidaysFixture = testsupport::HolidayHarness;

namespace {
// Compares all three texts, since an author alone fits several entries (133 quotes by 77 authors).
bool sameQuote(const DailyQuote &a, const DailyQuote &b)
{
    return a.author == b.author && a.text == b.text && a.translation == b.translation;
}
} // namespace

TEST_F(HolidaysFixture, QuoteTableHas133EntriesBy77Authors)
{
    const DailyQuoteService service;
    const QVector<DailyQuote> &quotes = service.quotes();
    ASSERT_EQ(quotes.size(), 133);
    QSet<QString> authors;
    // A set drops repeats, so its size reaches 133 only if no two quotations are alike.
    QSet<QString> texts;
    for (const DailyQuote &q : quotes) {
        authors.insert(q.author);
        texts.insert(q.text);
        EXPECT_FALSE(q.author.trimmed().isEmpty());
        EXPECT_FALSE(q.translation.trimmed().isEmpty()) << q.text.toStdString();
        EXPECT_GE(q.text.size(), 5) << q.text.toStdString();
        EXPECT_LE(q.text.size(), 210) << q.text.toStdString();
    }
    EXPECT_EQ(authors.size(), 77);
    EXPECT_EQ(texts.size(), 133) << "a quotation appears twice";

    // Text and translation must match within one entry; checking them apart would miss
    // translations that have slipped to a neighbouring quote.
    const auto has = [&](const QString &text, const QString &translation) {
        return std::any_of(quotes.begin(), quotes.end(),
                           [&](const DailyQuote &q) { return q.text == text && q.translation == translation; });
    };
    EXPECT_TRUE(has(QStringLiteral("Сильные люди всегда просты."), QStringLiteral("强者总是简单朴实的。")));
    EXPECT_TRUE(has(QStringLiteral("Нет великого без простоты, добра и правды."),
                    QStringLiteral("没有质朴、善良和真理，就没有伟大。")));
}

TEST_F(HolidaysFixture, TheYearsOrderIsAPermutationFixedByTheYear)
{
    const QVector<int> order = DailyQuoteService::orderForYear(2025, 133);
    // Sorted, a permutation of 133 must read 0 to 132: no quote is left out and none comes twice
    // in the order.
    QVector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 133; ++i)
        ASSERT_EQ(sorted[i], i);
    EXPECT_EQ(DailyQuoteService::orderForYear(2025, 133), order);
    EXPECT_NE(DailyQuoteService::orderForYear(2026, 133), order);
}

TEST_F(HolidaysFixture, TodaysQuoteFollowsTheDayOfTheYear)
{
    const DailyQuoteService service;
    const QVector<DailyQuote> &quotes = service.quotes();
    ASSERT_EQ(quotes.size(), 133);
    // orderIndex is d mod 133, with d counting days from 0 on 1 January. 14 May 2025 has d = 133
    // and wraps to 0; 31 December gives 364 - 266 = 98, and 365 - 266 = 99 in a leap year.
    struct Case {
        QDate date;
        int orderIndex;
    } cases[] = {
        {QDate(2025, 1, 1), 0},
        {QDate(2025, 5, 14), 0},   // d = 133
        {QDate(2025, 12, 31), 98}, // d = 364
        {QDate(2024, 5, 13), 0},   // leap year: d = 133
        {QDate(2024, 12, 31), 99}, // leap year: d = 365
        {QDate(2025, 1, 2), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const QVector<int> order = DailyQuoteService::orderForYear(c.date.year(), 133);
        // Both ends of the day and noon have to give the same quote.
        for (const QTime &time : {QTime(0, 0, 1), QTime(12, 0), QTime(23, 59, 59)}) {
            setLocal(c.date, time);
            EXPECT_TRUE(sameQuote(service.getTodayQuote(), quotes[order[c.orderIndex]]))
                << time.toString().toStdString();
        }
    }
    // Another run of the program on the same day gives the same quote.
    setLocal(QDate(2025, 8, 8));
    EXPECT_TRUE(sameQuote(DailyQuoteService().getTodayQuote(), service.getTodayQuote()));
}

TEST_F(HolidaysFixture, TheDayOfTheQuoteIsTheCalendarDayAcrossClockChanges)
{
    // In Berlin 1 January midnight to 31 March midnight is 89 days less one hour.
    class BerlinClock : public fw::ManualClock {
    public:
        QDateTime localTime(qint64 ms) const override
        {
            return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone("Europe/Berlin"));
        }
    } berlin;
    // Half past midnight on 31 March is 88 days and 23.5 hours after New Year, so whole elapsed
    // days would give 88. The calendar count is 31 + 28 + 30 = 89, the index expected below.
    berlin.setNowMs(QDateTime(QDate(2025, 3, 31), QTime(0, 30), QTimeZone("Europe/Berlin")).toMSecsSinceEpoch());
    fw::Clock::setInstance(&berlin);
    const DailyQuoteService service;
    const DailyQuote quote = service.getTodayQuote();
    // The fixture's clock is put back before berlin goes out of scope; otherwise the global
    // pointer would refer to a destroyed object.
    fw::Clock::setInstance(&clock->clock);
    const QVector<int> order = DailyQuoteService::orderForYear(2025, 133);
    EXPECT_TRUE(sameQuote(quote, service.quotes()[order[89]]));
}
