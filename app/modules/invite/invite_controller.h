#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/invite/invite_api.h"
#include "modules/invite/invite_models.h"

#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The invitation page's data: the counters, the paged records under a reward filter, and the
/// copy and share actions of the user's own code.
///
/// Every records request carries the filter and the reset it belongs to: an answer for an older
/// filter or an earlier reset is dropped. `page` moves on only once its page has arrived, and a
/// `loadMore` while records are loading does nothing.
class InviteController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("InviteController");

    explicit InviteController(HttpUtils *http = nullptr, QObject *parent = nullptr);

    fw::Observable<std::optional<InviteStats>> stats;
    fw::Observable<QList<InviteRecord>> records;
    fw::Observable<int> page{ 1 };
    fw::Observable<int> pageSize{ 10 };
    fw::Observable<std::optional<int>> rewardStatusFilter;
    fw::Observable<int> total{ 0 };
    fw::Observable<bool> isLoadingRecords{ false };

    void onInit() override;
    QCoro::Task<> loadAll();
    QCoro::Task<> loadRecords(bool reset = false);
    QCoro::Task<> loadStats();
    QCoro::Task<> loadMore();
    bool hasMore() const;
    /// Sets the filter (null all, 0 pending, 1 issued) and reloads from page 1, on every tap.
    QCoro::Task<> setFilter(std::optional<int> filter);

    QString getInviteCode() const;
    void copyInviteCode();
    QCoro::Task<> shareInvite();

private:
    QCoro::Task<> _loadPage(int pageNum);

    InviteApi m_api;
    quint64 m_generation = 0;
    int m_pendingRecords = 0;
};
