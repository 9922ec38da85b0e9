#include "modules/vocabulary/controllers/vocabulary_controller.h"

#include "framework/container.h"
#include "global/session_handoffs.h"
#include "utils/log_utils.h"

namespace {
const QString kVocabularyControllerTag = QStringLiteral("VocabularyController");

QCoro::Task<bool> refreshRegistered()
{
    VocabularyController *vocabulary = fw::Container::instance().tryFind<VocabularyController>();
    if (!vocabulary)
        co_return false;
    QCoro::Task<> refresh = vocabulary->refreshData();
    co_await std::move(refresh);
    co_return true;
}
} // namespace

void VocabularyController::registerSessionHandoffs()
{
    SessionHandoffRegistry &registry = SessionHandoffRegistry::instance();
    registry.registerStep(SessionHandoffRegistry::resetVocabulary, [](const QString &) {
        VocabularyController *vocabulary = fw::Container::instance().tryFind<VocabularyController>();
        if (!vocabulary)
            return false;
        vocabulary->resetForUserSwitch();
        return true;
    });
    registry.registerAsyncStep(SessionHandoffRegistry::refreshVocabulary, &refreshRegistered);
}

QCoro::Task<> VocabularyController::refreshData()
{
    try {
        LogUtils::printLog(kVocabularyControllerTag, QStringLiteral("开始刷新数据"), QStringLiteral("refreshData"));
        m_recordsByMode.clear();
        LogUtils::printLog(
            kVocabularyControllerTag, QStringLiteral("数据刷新完成"), QStringLiteral("refreshData.done"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(
            QStringLiteral("刷新数据失败: ") + QString::fromUtf8(e.what()), {}, kVocabularyControllerTag);
    }
    co_return;
}

QCoro::Task<> VocabularyController::switchLearningMode(LearningMode mode)
{
    if (mode == currentMode.value()) {
        LogUtils::printLog(kVocabularyControllerTag,
            QStringLiteral("学习模式未变化，跳过切换: ") + learningModeWireName(mode),
            QStringLiteral("switchLearningMode"));
        co_return;
    }
    currentMode.set(mode);
    co_return;
}

void VocabularyController::resetForUserSwitch()
{
    try {
        LogUtils::printLog(
            kVocabularyControllerTag, QStringLiteral("用户切换，开始重置状态"), QStringLiteral("resetForUserSwitch"));
        m_recordsByMode.clear();
        m_userWordbookRecords.clear();
        m_progressByBook.clear();
        m_isRemovingWordbook = false;
        LogUtils::printLog(kVocabularyControllerTag, QStringLiteral("用户切换状态重置完成"),
            QStringLiteral("resetForUserSwitch.done"));
    } catch (const std::exception &e) {
        LogUtils::printLog(
            kVocabularyControllerTag, QStringLiteral("用户切换状态重置失败: ") + QString::fromUtf8(e.what()));
    }
}
