#pragma once

#include <QObject>
#include <QString>
#include <QVector>

/// One quotation: the Reroror text, its Chinese translation and its author.
struct DailyQuote {
    QString author;
    QString text;
    QString translation;
};

/// The quote of the day, the same for a whole local day; the order changes with each year.
/// The table is the resource ":/daily_quotes.json", read once at construction.
class DailyQuoteService : public QObject {
    Q_OBJECT
public:
    explicit DailyQuoteService(QObject *parent = nullptr);

    /// Position (d mod size) of the year's order, d being the days since 1 January.
    DailyQuote getTodayQuote() const;

    const QVector<DailyQuote> &quotes() const { return m_quotes; }

    /// The year's order of the table positions 0..count-1; depends on nothing but the year.
    static QVector<int> orderForYear(int year, int count);

    /// The registered instance; registers one when none is.
    static DailyQuoteService *to();

private:
    static QVector<DailyQuote> load();

    QVector<DailyQuote> m_quotes;
};
