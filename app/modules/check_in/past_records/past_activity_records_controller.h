#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/check_in/check_in_api.h"
#include "modules/check_in/models/check_in_models.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

class HttpUtils;

/// The user's past and running challenges, in the server's order. One load at a time; a failed
/// reload keeps the list on screen and only sets `errorMessage`.
class PastActivityRecordsController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("PastActivityRecordsController");

    explicit PastActivityRecordsController(HttpUtils *http = nullptr, QObject *parent = nullptr);

    fw::Observable<QList<PastActivityStatus>> records;
    fw::Observable<QString> errorMessage;

    void onInit() override;
    QCoro::Task<> loadRecords();
    QCoro::Task<> refreshRecords();

private:
    CheckInApi m_api;
};
