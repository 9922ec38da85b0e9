#pragma once

#include "modules/announcement/models/announcement.h"

#include <QAbstractButton>

class ElidedText;

/// One announcement of the list: megaphone tile (with a "未读" pill while unread), the title on
/// two lines, the summary in a tinted box (left out when empty), the time and "查看". Unread
/// cards are emphasised in the scheme colours: a 2-pixel border, a stronger shadow and a tint.
class AnnouncementCard : public QAbstractButton {
    Q_OBJECT
public:
    AnnouncementCard(Announcement announcement, bool unread, QWidget *parent = nullptr);

    const Announcement &announcement() const { return m_announcement; }
    bool isUnread() const { return m_unread; }
    ElidedText *titleText() const { return m_title; }
    ElidedText *summaryText() const { return m_summary; }
    QString timeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Announcement m_announcement;
    bool m_unread;
    ElidedText *m_title = nullptr;
    ElidedText *m_summary = nullptr;
    QWidget *m_summaryBox = nullptr;
};

/// The annual report's wide card on a red gradient: "<year>年度报告" and "查看你的年度学习数据".
class AnnualReportCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit AnnualReportCard(int year, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override { return {600, 96}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};
