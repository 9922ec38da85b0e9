#pragma once

#include "base/base_controller.h"
#include "modules/announcement/api/announcement_api.h"

#include <QCoroTask>

class HttpUtils;

/// The detail route's controller: it loads one announcement, marks it read once it loaded, and
/// opens what the page's links, pictures and service card lead to. The page binds to its state.
class AnnouncementDetailController : public BaseController {
    Q_OBJECT
public:
    /// `http` null: the client singleton.
    explicit AnnouncementDetailController(HttpUtils *http = nullptr, QObject *parent = nullptr);

    /// True until the first load finished (successfully or not).
    fw::Observable<bool> isLoadingDetail{ true };
    fw::Observable<QString> announcementTitle;
    fw::Observable<QString> createdAt;
    fw::Observable<QString> content;

    /// Loads the announcement `id` (an empty id loads nothing). A failure of any kind leaves the
    /// fields empty (the page shows the empty announcement) and the announcement unread.
    QCoro::Task<> load(QString id);

    /// Opens an http or https link in the in-app web view; other targets are refused.
    /// Returns whether a page was opened.
    bool openLink(const QString &url);
    void openImage(const QString &url);
    void openCustomerService();

    /// The customer-service chat link ("ZORVIK_CUSTOMER_SERVICE_URL").
    static QString customerServiceUrl();

private:
    AnnouncementApi m_api;
};
