/*
 * Creates the speech cache folder at start and empties it on request by deleting and recreating
 * it.
 */
#include "global/services/tts_cache_manager.h"

#include "framework/app_paths.h"
#include "utils/log_utils.h"

#include <QDir>

namespace {
const QString kTag = QStringLiteral("TtsCacheManager");
}

QString TtsCacheManager::cacheDir()
{
    return fw::AppPaths::documentsDir() + QStringLiteral("/tts_cache");
}

void TtsCacheManager::onInit()
{
    if (!QDir().mkpath(cacheDir()))
        LogUtils::printLog(kTag, QStringLiteral("语音缓存目录创建失败: ") + cacheDir(), {}, LogLevel::warn);
}

bool TtsCacheManager::clear()
{
    QDir dir(cacheDir());
    // A missing folder counts as already cleared. If removal fails, mkpath is not tried and the
    // result is false, even when some files are gone.
    const bool ok = (!dir.exists() || dir.removeRecursively()) && QDir().mkpath(cacheDir());
    if (!ok)
        LogUtils::printLog(kTag, QStringLiteral("清除语音缓存失败: ") + cacheDir(), {}, LogLevel::warn);
    return ok;
}
