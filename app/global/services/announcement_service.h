#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

/// Which server announcements the user has not opened yet. A check collects the ids of the
/// published announcements created since the last successful check; the ids persist
/// ("unread_announcements") until the user opens the announcement. The last check time
/// ("last_announcement_check_time") is stored with its UTC offset, so a change of time zone
/// between two starts does not move it. Failures are logged under "AnnouncementService".
class AnnouncementService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit AnnouncementService(QObject *parent = nullptr) : QObject(parent) {}

    static AnnouncementService &to();

    /// Loads the stored unread ids.
    void onInit() override;
    /// Fetches the first page of 50 published announcements and adds the new ones to the unread ids.
    QCoro::Task<> checkUnreadAnnouncements();
    QCoro::Task<> markAsRead(QString id);
    bool isUnread(const QString &id) const { return unreadIds.value().contains(id); }
    int getUnreadCount() const { return unreadCount.value(); }

    /// An ISO-8601 date-time; a text without a zone is local time. Invalid when it does not parse.
    static QDateTime parseDateTime(const QString &text);

    static constexpr int pageSize = 50;

    fw::Observable<int> unreadCount{0};
    fw::ObservableList<QString> unreadIds;

private:
    void _loadUnreadState();
    QDateTime _lastCheckTime(const QDateTime &now) const;
    void _setUnread(QList<QString> ids);
};
