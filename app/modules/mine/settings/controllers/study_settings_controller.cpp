/*
 * Remembers the id of the signed-in user, taken from UserManager when the controller starts and
 * taken again when the user changes.
 */
#include "modules/mine/settings/controllers/study_settings_controller.h"

#include "global/user_manager.h"
#include "utils/log_utils.h"

namespace {
const QString kTag = QStringLiteral("StudySettingsController");
}

void StudySettingsController::onInit()
{
    fw::Controller::onInit();
    m_userId = UserManager::instance().getUserid();
}

// Call it after UserManager holds the new user: the id is read once here and not watched.
void StudySettingsController::reloadSettingsForNewUser()
{
    try {
        LogUtils::printLog(kTag, QStringLiteral("用户切换，重新加载学习设置"), QStringLiteral("reloadSettingsForNewUser"));
        m_userId = UserManager::instance().getUserid();
        LogUtils::printLog(kTag, QStringLiteral("学习设置重新加载完成"), QStringLiteral("reloadSettingsForNewUser.done"));
    } catch (const std::exception &e) {
        LogUtils::printLog(kTag, QStringLiteral("重新加载学习设置失败: ") + QString::fromUtf8(e.what()));
    }
}
