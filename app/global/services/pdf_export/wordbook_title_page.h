#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

/// The title page of a wordbook export: a white 595 × 842 sheet with a faint logo watermark, the
/// wordbook's title and the export date.
class WordbookTitlePage : public QWidget {
    Q_OBJECT
public:
    WordbookTitlePage(QString title, QDate date, QWidget *parent = nullptr);

    /// "导出日期: 2026-03-05".
    static QString dateText(const QDate &date);
    QString title() const { return m_title; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QDate m_date;
};
