#pragma once

#include "base/api/feedback_api_service.h"

#include <QCoro/QCoroTask>
#include <QString>

/// What a feedback sheet logs and shows for its outcome.
struct FeedbackSendTexts {
    QString doneLog;
    QString failedLog;
    QString doneToast;
};

/// Sends one feedback through the shared service, logging under `tag` and toasting the outcome
/// (the sheet's own thanks on success, one retry hint on a refusal or a failure). True when the
/// server accepted it; never throws.
QCoro::Task<bool> sendFeedback(FeedbackCreateRequest request, FeedbackSendTexts texts, QString tag);
