/*
 * Raises and watches one container-held boolean that tells screens a custom wordbook changed.
 * raise() sets it true and listen() sets it back once a listener accepts, which makes the next
 * raise a real change again. The two share a counter and a pending-reset mark, so a reset
 * requested during delivery waits until that delivery is over.
 */
#include "modules/custom_wordbook/custom_wordbook_changed_flag.h"

#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"

#include <memory>

namespace CustomWordbookChangedFlag {

namespace {
// A raise in progress, and whether one of its listeners asked to set the flag back.
int raising = 0;
bool resetAsked = false;
} // namespace

fw::Observable<bool> *find()
{
    return fw::Container::instance().tryFind<fw::Observable<bool>>(tag);
}

void raise(const QString &logTag)
{
    try {
        LogUtils::printLog(logTag, QStringLiteral("发送自定义词书变化事件"));
        fw::Observable<bool> *flag = find();
        if (!flag) {
            // Registered outside any route, so it outlives the page that raised it first.
            fw::Container::ScopedNoRoute noRoute;
            flag = &fw::Container::instance().put<fw::Observable<bool>>(
                std::make_unique<fw::Observable<bool>>(false), tag, true);
        }
        ++raising;
        flag->set(true);
        --raising;
        // With two listeners where the first accepts, resetAsked becomes true, the second still
        // hears true, and the flag drops to false here once. In nested raises the inner one leaves
        // the reset to the outermost.
        if (resetAsked && raising == 0) {
            resetAsked = false;
            flag->set(false);
        }
        LogUtils::printLog(logTag, QStringLiteral("自定义词书变化事件已发送"));
    } catch (...) {
        LogUtils::printLog(
            logTag, QStringLiteral("发送自定义词书变化事件失败: ") + fw::describeException(std::current_exception()));
    }
}

std::optional<fw::Worker> listen(QObject *context, const QString &logTag, std::function<bool()> onRaised)
{
    fw::Observable<bool> *flag = find();
    if (!flag) {
        LogUtils::printLog(logTag, QStringLiteral("custom_wordbook_changed 事件未注册，跳过监听"));
        return std::nullopt;
    }
    fw::Worker worker = fw::ever(*flag, context, [flag, logTag, onRaised](const bool &value) {
        LogUtils::printLog(logTag,
            QStringLiteral("自定义词书变化事件状态变化: ")
                + (value ? QStringLiteral("true") : QStringLiteral("false")));
        // The reset itself arrives here as false and stops at the first test, so onRaised runs
        // just for true.
        if (!value || !onRaised())
            return;
        if (raising > 0)
            resetAsked = true;
        else
            flag->set(false);
        LogUtils::printLog(logTag, QStringLiteral("自定义词书变化事件已重置"));
    });
    LogUtils::printLog(logTag, QStringLiteral("自定义词书变化事件监听已设置"));
    return worker;
}

} // namespace CustomWordbookChangedFlag
