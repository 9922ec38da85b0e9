#include "base/api/factory_guard.h"

#include "base/log_mask.h"
#include "utils/log_utils.h"

void reportFactoryFailure(const FactoryGuard &guard, std::exception_ptr error, const Json *body)
{
    if (guard.errorPrefix.isEmpty())
        return;
    const QString text = guard.errorPrefix + envelopelog::errorText(error);
    if (guard.withStack)
        LogUtils::printErrorStack(text, envelopelog::stackOf(error), guard.factory);
    else
        LogUtils::printLog(guard.factory, text, {}, LogLevel::error);
    // Its own secondary tag: under the error line's key the logger's throttle would drop it.
    if (guard.logBody)
        LogUtils::printLog(guard.factory,
                           QStringLiteral("原始数据: ") + (body ? maskedDump(*body) : QStringLiteral("null")),
                           QStringLiteral("raw"), LogLevel::error);
}
