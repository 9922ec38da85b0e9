#pragma once

#include "base/base_controller.h"
#include "modules/mine/delete/delete_account_answers.h"

#include <QCoroTask>

/// The account deletion questionnaire's controller: it sends the deletion request (a feedback
/// report), and once the server accepted it signs the user out and shows "/login". The page keeps
/// the answers and the step; every request, sign-out and navigation is here.
class DeleteAccountFlowController : public BaseController {
    Q_OBJECT
public:
    enum class SubmitResult {
        accepted, ///< the report was taken; the user is signed out and sent to sign-in
        refused, ///< the server refused it or could not be reached; nothing changed
        missingDescription, ///< the problem description is empty: nothing was sent
        busy, ///< a request is already on its way
    };

    using BaseController::BaseController;

    /// True from sending until a refusal; stays true after an acceptance (the route is leaving).
    fw::Observable<bool> isSubmitting{ false };

    QCoro::Task<SubmitResult> submit(DeleteAccountAnswers answers);

private:
    QCoro::Task<bool> _submitDeletionFeedback(DeleteAccountAnswers answers);
};
