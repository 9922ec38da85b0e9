#pragma once

#include "base/bean/feedback_response_dto.h"
#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/settings/help/models/feedback_category.h"
#include "widgets/account/text_input_controller.h"

#include <QColor>
#include <QString>

#include <QCoroTask>

#include <optional>

class FeedbackApiService;

/// State and logic of the feedback form and of the list of the user's own feedbacks; both pages
/// show the same registered controller. At most one submission and one list request run at a time.
class FeedbackController : public fw::Controller {
    Q_OBJECT
public:
    /// Looks the feedback client up: it must already be registered (fw::ServiceNotFound otherwise).
    explicit FeedbackController(QObject *parent = nullptr);

    TextInputController contentController;
    TextInputController contactController;
    fw::Observable<bool> isSubmitting{false};
    fw::Observable<bool> isLoading{false};
    fw::ObservableList<FeedbackResponseDto> myFeedbacks;
    fw::Observable<std::optional<FeedbackCategory>> selectedCategory;

    /// Starts the list request.
    void onInit() override;

    QCoro::Task<> loadMyFeedbacks();
    QCoro::Task<> submitFeedback();
    bool isFormValid() const;
    void setSelectedCategory(FeedbackCategory category);

    /// "2024-03-05 08:07": written time without conversion, a zoned time in UTC; unparsable text
    /// comes back unchanged.
    static QString formatDateTime(const QString &text);
    /// pending orange, processing blue, rejected red, completed green, else grey; case ignored.
    static QColor getStatusColor(const QString &status);

private:
    void _clearForm();

    FeedbackApiService &m_api;
};
