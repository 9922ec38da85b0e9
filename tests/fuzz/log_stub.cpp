// The decoders log what they reject; under the fuzzer the lines go nowhere (the real logger pulls in
// the whole app), but they are still built, so a message that throws or crashes is still found.
#include "utils/log_utils.h"

void LogUtils::printLog(const QString &tag, const QString &message, const QString &secTag, LogLevel, bool)
{
    volatile qsizetype size = tag.size() + message.size() + secTag.size();
    (void)size;
}

void LogUtils::printErrorStack(const QString &message, const QString &stackTrace, const QString &secTag)
{
    printLog(QStringLiteral("ErrorStack"), message + stackTrace, secTag);
}
