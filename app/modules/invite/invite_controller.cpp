/*
 * Loads the invitation counters and the paged records into observables, and copies or shares the
 * user's own code. `onInit` starts both loads; `loadRecords`, `loadMore` and `setFilter` all end
 * in `_loadPage`, the one place that appends records. `_loadPage` notes the generation and the
 * filter before it waits and compares them again afterwards, so an answer that was overtaken
 * changes nothing. Load errors are caught and logged, and what was already shown stays.
 */
#include "modules/invite/invite_controller.h"

#include "base/http_utils.h"
#include "base/released_beside_ui.h"
#include "framework/async.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/share_poster/share_poster_service.h"

#include <QClipboard>
#include <QGuiApplication>

#include <exception>

namespace {

void inviteLog(const QString &message, const QString &secTag = {})
{
    LogUtils::printLog(InviteController::logTag, message, secTag);
}

/// "data" of an answer with a 2xx status and an object body, else null.
const Json *dataOf(const HttpResponse<Json> &response)
{
    if (!response.isOk() || !response.data || !response.data->is_object())
        return nullptr;
    // The result points into `response`, so the answer has to outlive every use of it.
    const Json *data = jsonread::member(*response.data, "data");
    return data && data->is_object() ? data : nullptr;
}

/// The records and total of an answer's page; none when the answer holds no data object. Throws
/// for records that are not a list or a record it cannot read.
struct RecordsPage {
    QList<InviteRecord> records;
    std::optional<double> total;
};

// Touches no controller state, which lets `_loadPage` hand it over to run beside the UI.
std::optional<RecordsPage> readRecordsPage(HttpResponse<Json> response)
{
    const Json *data = dataOf(response);
    if (!data)
        return std::nullopt;
    RecordsPage page;
    if (const Json *list = jsonread::member(*data, "records")) {
        if (!list->is_array())
            throw JsonDecodeError("\"records\": expected an array");
        // Walked item by item: the answer may keep a large page's records out of its tree.
        page.records.reserve(jsonread::itemCount(*list));
        jsonread::forEachItem(*list, [&page](const Json &item) { page.records.append(InviteRecord::fromMap(item)); });
    }
    page.total = jsonread::optNumber(*data, "total");
    return page;
}

} // namespace

InviteController::InviteController(HttpUtils *http, QObject *parent) : BaseController(parent), m_api(http)
{
}

void InviteController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(loadAll(), QStringLiteral("InviteController.loadAll"));
}

QCoro::Task<> InviteController::loadAll()
{
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first wait; awaiting each call in turn would load them one after the other.
    QCoro::Task<> statsLoad = loadStats();
    QCoro::Task<> recordsLoad = loadRecords(true);
    co_await std::move(statsLoad);
    co_await std::move(recordsLoad);
}

QCoro::Task<> InviteController::loadRecords(bool reset)
{
    if (reset) {
        // Raised before the new request notes it, so that answers still on their way from before
        // the reset no longer match.
        ++m_generation;
        page.set(1);
        records.set({});
    }
    QCoro::Task<> load = _loadPage(reset ? 1 : page());
    co_await std::move(load);
}

QCoro::Task<> InviteController::_loadPage(int pageNum)
{
    // The controller can be deleted or closed while a request is waiting, so each wait is followed
    // by a check of `self` and `closed()` before a member is touched.
    QPointer<InviteController> self(this);
    const quint64 generation = m_generation;
    const std::optional<int> filter = rewardStatusFilter();
    // -1 stands for no filter and is distinct from the codes 0 and 1, so a change from "all" to
    // "pending" is noticed.
    const int filterCode = filter.value_or(-1);
    ++m_pendingRecords;
    isLoadingRecords.set(true);
    std::exception_ptr error;
    try {
        auto call = m_api.getRecords(pageNum, pageSize(), filter);
        HttpResponse<Json> response = co_await std::move(call);
        if (!self || closed()) {
            HttpUtils::releaseBesideUi(std::move(response));
            co_return;
        }
        const auto isCurrent
            = [&] { return generation == m_generation && filterCode == rewardStatusFilter().value_or(-1); };
        // Checked before the read, so that an answer already stale is released without being
        // decoded.
        const bool current = isCurrent();
        std::optional<RecordsPage> arrived;
        if (current) {
            // A large page is read, and freed, beside the UI.
            auto reading = HttpUtils::readBesideUi<std::optional<RecordsPage>>(std::move(response), &readRecordsPage);
            arrived = co_await std::move(reading);
            if (!self || closed())
                co_return;
        } else {
            HttpUtils::releaseBesideUi(std::move(response));
        }
        // A filter or reload while the page was read makes it stale as well.
        if (!current || !isCurrent()) {
            inviteLog(QStringLiteral("丢弃过期的邀请记录响应: 第") + QString::number(pageNum) + QStringLiteral("页"),
                QStringLiteral("stale"));
        } else if (arrived) {
            // Appending is right for page 1 too, because the reset has already emptied the list.
            // An answer without a data object skips this branch and leaves list, total and page as
            // they were.
            records.update([&](QList<InviteRecord> &all) { all.append(arrived->records); });
            // A missing total counts as 0, which makes `hasMore` false and ends the paging.
            total.set(arrived->total ? int(*arrived->total) : 0);
            // Set only on arrival: if page 3 fails, `page` stays 2 and the next `loadMore` asks
            // for page 3 again.
            page.set(pageNum);
        }
    } catch (...) {
        // Kept instead of passed on, so that the count of pending requests below still goes down
        // after a failure.
        error = std::current_exception();
    }
    if (!self || closed())
        co_return;
    if (error)
        inviteLog(QStringLiteral("邀请记录解析失败: ") + fw::describeException(error), QStringLiteral("records"));
    // Requests can overlap. A filter tapped during the first load takes the count from 1 to 2; the
    // stale answer brings it to 1 and the indicator stays on until the new answer makes it 0.
    if (--m_pendingRecords == 0)
        isLoadingRecords.set(false);
}

QCoro::Task<> InviteController::loadStats()
{
    QPointer<InviteController> self(this);
    std::exception_ptr error;
    try {
        auto call = m_api.getStats();
        HttpResponse<Json> response = co_await std::move(call);
        const ReleasedBesideUi<Json> release(response);
        if (!self || closed())
            co_return;
        // Without a data object the earlier counters stay.
        if (const Json *data = dataOf(response))
            stats.set(InviteStats::fromMap(*data));
    } catch (...) {
        error = std::current_exception();
    }
    if (self && error)
        inviteLog(QStringLiteral("邀请统计解析失败: ") + fw::describeException(error), QStringLiteral("stats"));
}

bool InviteController::hasMore() const
{
    // With a total of 23 and pages of 10, 20 loaded records still leave more to ask for, and the
    // third page brings the list to 23 and ends it.
    return records().size() < total();
}

QCoro::Task<> InviteController::loadMore()
{
    // `page` moves only when an answer arrives, so a second call during a load would ask for the
    // same page and append its records twice.
    if (!hasMore() || m_pendingRecords > 0)
        co_return;
    QCoro::Task<> load = _loadPage(page() + 1);
    co_await std::move(load);
}

QCoro::Task<> InviteController::setFilter(std::optional<int> filter)
{
    // The filter has to be set before the reload, since `_loadPage` reads it from here when it
    // builds the request.
    rewardStatusFilter.set(filter);
    QCoro::Task<> load = loadRecords(true);
    co_await std::move(load);
}

QString InviteController::getInviteCode() const
{
    // A user without a code gives an empty text, which `copyInviteCode` answers with a warning.
    return UserManager::instance().userInfo().inviteCode.value_or(QString());
}

void InviteController::copyInviteCode()
{
    const QString code = getInviteCode();
    if (code.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("暂无邀请码"));
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(code);
    ToastUtils::showSuccess(QStringLiteral("邀请码已复制到剪贴板"));
    inviteLog(QStringLiteral("邀请码已复制: ") + code, QStringLiteral("copy"));
}

QCoro::Task<> InviteController::shareInvite()
{
    inviteLog(QStringLiteral("开始分享邀请海报"), QStringLiteral("share"));
    QCoro::Task<> share = SharePosterService::shareInvitePoster();
    co_await std::move(share);
    // Reached only when the share returns normally; an exception goes on to the caller and this
    // entry is not logged.
    inviteLog(QStringLiteral("邀请海报分享完成"), QStringLiteral("shared"));
}
