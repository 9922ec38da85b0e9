#include "modules/custom_wordbook/custom_wordbook_controller.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

CustomWordbookController::CustomWordbookController(HttpUtils *http, QObject *parent)
    : BaseController(parent), m_http(http)
{
}

QCoro::Task<> CustomWordbookController::loadMyCustomWordbooks()
{
    QPointer<CustomWordbookController> self(this);
    showLoading(QStringLiteral("加载词书中..."));
    QString failure;
    try {
        HttpUtils &http = m_http ? *m_http : HttpUtils::instance();
        PostArgs<ApiResponse<Json>> args;
        args.decoder = &HintModelFactory::fromJson;
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = http.post<ApiResponse<Json>>(
            QStringLiteral("/api/wordbooks/myCustomWordbooks"), Json::object(), std::move(args));
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self)
            co_return;
        if (response.data && response.data->isOk()) {
            const ApiResponse<Json> &envelope = *response.data;
            if (envelope.success.value_or(false)) {
                QList<CustomWordbook> books;
                if (envelope.data && envelope.data->is_array())
                    for (const Json &item : *envelope.data)
                        if (item.is_object())
                            books.append(CustomWordbook::fromJson(item));
                customWordbooks.set(books);
            } else {
                ToastUtils::showError(envelope.message.value_or(QStringLiteral("获取词书失败")));
                customWordbooks.clear();
            }
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        ToastUtils::showError(QStringLiteral("加载词书失败: ") + failure);
    hideLoading();
}

QCoro::Task<bool> CustomWordbookController::addCustomToLearn(QString wordbookId)
{
    const QList<CustomWordbook> &books = customWordbooks.value();
    const auto it = std::find_if(
        books.begin(), books.end(), [&wordbookId](const CustomWordbook &b) { return b.wordbookId == wordbookId; });
    if (it == books.end()) {
        ToastUtils::showError(QStringLiteral("词书不存在"));
        co_return false;
    }
    if (it->wordCount < minWordsToLearn) {
        ToastUtils::showError(
            QStringLiteral("词书需要至少20个单词才能添加到学习计划\n当前词书只有%1个单词").arg(it->wordCount));
        co_return false;
    }
    QPointer<CustomWordbookController> self(this);
    showLoading(QStringLiteral("添加到学习计划中..."));
    bool added = false;
    QString failure;
    try {
        HttpUtils &http = m_http ? *m_http : HttpUtils::instance();
        Json body = Json::object();
        body["wordbookId"] = toStdString(wordbookId);
        PostArgs<ApiResponse<Json>> args;
        args.decoder = &HintModelFactory::fromJson;
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call
            = http.post<ApiResponse<Json>>(QStringLiteral("/api/wordbooks/addCustomToLearn"), body, std::move(args));
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (response.statusCode == 200 && response.data && response.data->success.value_or(false)
            && response.data->isOk()) {
            ToastUtils::showSuccess(QStringLiteral("词书已添加到学习计划"));
            if (auto *vocabulary = fw::Container::instance().tryFind<VocabularyController>())
                fw::fireAndForget(vocabulary->refreshData(), QStringLiteral("CustomWordbookController.refresh"));
            else if (auto *done
                = fw::Container::instance().tryFind<fw::Observable<bool>>(QStringLiteral("learning_completed")))
                done->set(true);
            added = true;
        } else if (response.statusCode == 200) {
            const QString message = response.data ? response.data->message.value_or(QString()) : QString();
            ToastUtils::showError(message.isEmpty() ? QStringLiteral("添加失败") : message);
        } else {
            ToastUtils::showError(QStringLiteral("添加失败，请稍后重试"));
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        LogUtils::printLog(
            QStringLiteral("CustomWordbookController"), QStringLiteral("添加到学习计划失败: ") + failure);
    }
    if (!failure.isEmpty())
        ToastUtils::showError(QStringLiteral("添加到学习计划失败: ") + failure);
    if (self)
        hideLoading();
    co_return added;
}
