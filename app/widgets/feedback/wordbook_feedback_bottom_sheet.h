#pragma once

#include "widgets/feedback/feedback_sheet_frame.h"

#include <QCoroTask>

class FeedbackTextArea;
class QLineEdit;

/// The bottom sheet that collects a suggestion for a new wordbook, sent as feedback of category
/// "suggestion" with the optional contact; closes itself (fields emptied) after a successful
/// submit and keeps its input otherwise.
class WordbookFeedbackBottomSheet : public FeedbackSheetFrame {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("WordbookFeedbackBottomSheet");

    explicit WordbookFeedbackBottomSheet(QWidget *parent = nullptr);

    /// Opens the sheet on the main window's modal layer and returns at once.
    static void show();

    /// "【词书建议反馈】", an empty line, "【建议内容】", the trimmed suggestion, each ended by a line feed.
    static QString buildReport(const QString &suggestion);

    FeedbackTextArea *suggestionField() const { return m_suggestion; }
    QLineEdit *contactField() const { return m_contact; }
    bool isSubmitting() const { return m_submitting; }

    /// Validates, sends and reports; a second call while one runs does nothing.
    QCoro::Task<> submit();

private:
    void updateSubmitEnabled();
    void setSubmitting(bool submitting);

    FeedbackTextArea *m_suggestion = nullptr;
    QLineEdit *m_contact = nullptr;
    bool m_submitting = false;
};
