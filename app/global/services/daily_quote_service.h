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
class DailyQuoteService : public QObject {
    Q_OBJECT
public:
    explicit DailyQuoteService(QObject *parent = nullptr);

    DailyQuote getTodayQuote() const;

    const QVector<DailyQuote> &quotes() const { return m_quotes; }

    /// The registered instance; registers one when none is.
    static DailyQuoteService *to();

private:
    QVector<DailyQuote> m_quotes;
};
