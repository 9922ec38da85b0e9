#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/custom_wordbook/custom_wordbook.h"

#include <QCoroTask>

class HttpUtils;

/// The user's custom wordbooks and their way into the learning plan.
class CustomWordbookController : public BaseController {
    Q_OBJECT
public:
    static constexpr int minWordsToLearn = 20;

    explicit CustomWordbookController(HttpUtils *http = nullptr, QObject *parent = nullptr);

    fw::ObservableList<CustomWordbook> customWordbooks;

    /// POST "/api/wordbooks/myCustomWordbooks"; failures are toasted, never thrown.
    QCoro::Task<> loadMyCustomWordbooks();
    /// Adds a listed book of at least 20 words to the plan and refreshes the plan on success.
    QCoro::Task<bool> addCustomToLearn(QString wordbookId);

private:
    HttpUtils *m_http;
};
