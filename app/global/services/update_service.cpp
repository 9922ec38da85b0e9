#include "global/services/update_service.h"

#include "global/global.h"
#include "utils/log_utils.h"

namespace {
const QString kTag = QStringLiteral("UpdateService");
}

UpdateService::UpdateService(HttpUtils *http, QObject *parent) : QObject(parent), m_http(http) {}

QString UpdateService::currentVersion() const
{
    return Global::version;
}

QCoro::Task<> UpdateService::checkAndHandleUpdate()
{
    LogUtils::printLog(kTag, QStringLiteral("当前版本: %1，桌面端不提示更新").arg(currentVersion()));
    co_return;
}

QCoro::Task<bool> UpdateService::silentCheckUpdate()
{
    co_return false;
}
