/*
 * Checks a typed word, has DeclensionService analyse it and publishes the outcome through the
 * observables `isLoading` and `resultValue`, which the page redraws from. Failures are logged and
 * toasted here and do not leave analyze() as exceptions.
 */
#include "modules/morphology/declension/declension_query_controller.h"

#include "global/services/morphology/declension_service.h"
#include "utils/log_utils.h"
#include "utils/reroror_text.h"
#include "utils/toast_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

DeclensionQueryController::DeclensionQueryController(QObject *parent) : BaseController(parent)
{
}

void DeclensionQueryController::updateQuery(const QString &text)
{
    query.set(text.trimmed());
}

QCoro::Task<> DeclensionQueryController::analyze()
{
    // Trimmed again although updateQuery already trims, because `query` is public and can be set
    // directly. Both input checks come before the run number is raised, so a rejected word leaves
    // a running query and the shown table alone.
    const QString word = query().trimmed();
    if (word.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral(u"请输入俄语单词"));
        co_return;
    }
    if (!RerororText::isWord(word)) {
        ToastUtils::showInfo(QStringLiteral(u"仅支持俄语单词查询"));
        co_return;
    }
    // Example: run 1 is waiting when Enter starts run 2, so m_run is 2. Run 1 then resumes, finds
    // 1 != 2 and leaves; run 2 clears the loading flag.
    const quint64 run = ++m_run;
    QPointer<DeclensionQueryController> self(this);
    isLoading.set(true);
    resultValue.set(std::nullopt);
    LogUtils::printLog(logTag, QStringLiteral(u"开始分析: ") + word);

    std::optional<AnalysisData> data;
    QString failure;
    bool toasted = false;
    try {
        auto request = DeclensionService::_instance().analyze(word);
        data = co_await std::move(request);
    } catch (const DeclensionError &e) {
        // Only this error type tells whether the service has already shown a toast; for the others
        // `toasted` stays false and the general message appears.
        failure = e.message();
        toasted = e.toasted();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // `self` is tested first: if the controller was destroyed during the wait, reading m_run would
    // touch freed memory.
    if (!self || run != m_run)
        co_return;
    if (data) {
        LogUtils::printLog(logTag, QStringLiteral(u"分析成功: ") + data->normalForm);
        resultValue.set(std::move(data));
    } else {
        LogUtils::printErrorStack(QStringLiteral(u"变格查询异常: ") + failure, QString(), logTag);
        // One message per failure: the service's own toast already gave the reason.
        if (!toasted)
            ToastUtils::showError(QStringLiteral(u"查询失败，请稍后重试"));
    }
    // Cleared after the result is set, so a view that redraws on either change does not pass
    // through a state that is neither loading nor filled.
    isLoading.set(false);
}

// Every line ends with a newline, the last one included, and the fifth is blank to part the word's
// features from the cases.
QString DeclensionQueryController::tableText(const AnalysisData &d)
{
    const QString lb = QStringLiteral("\n");
    QString text;
    text += QStringLiteral(u"=== 名词/形容词变格查询 ===") + lb;
    text += QStringLiteral(u"原型: ") + d.normalForm + lb;
    text += QStringLiteral(u"词性: ") + d.partOfSpeech + lb;
    text += QStringLiteral(u"性: ") + d.gender + QStringLiteral(u" 数: ") + d.number + lb;
    text += lb;
    text += QStringLiteral(u"主格: ") + d.cases.nominative + lb;
    text += QStringLiteral(u"生格: ") + d.cases.genitive + lb;
    text += QStringLiteral(u"与格: ") + d.cases.dative + lb;
    text += QStringLiteral(u"宾格: ") + d.cases.accusative + lb;
    text += QStringLiteral(u"工具格: ") + d.cases.instrumental + lb;
    text += QStringLiteral(u"前置格: ") + d.cases.prepositional + lb;
    return text;
}

QCoro::Task<> DeclensionQueryController::copyTable()
{
    if (!result()) {
        ToastUtils::showInfo(QStringLiteral(u"暂无可复制的结果"));
        co_return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(tableText(*result()));
    ToastUtils::showSuccess(QStringLiteral(u"已复制变格表"));
}
