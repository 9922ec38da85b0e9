#pragma once

#include "modules/book_resources/models/book_resource_models.h"
#include "widgets/feedback/feedback_sheet_frame.h"

#include <QList>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class FeedbackChoiceChip;
class FeedbackTextArea;

/// The report sheet of one book file: a reason, an optional explanation, sent as feedback of the
/// category "图书资源举报". A failed submit keeps the selection and the text.
class BookResourceReportDialog : public FeedbackSheetFrame {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("BookResourceReportDialog");
    static inline const QString category = QStringLiteral("图书资源举报");
    static constexpr int maxExplanationLength = 200;
    static const QStringList &reasons();

    explicit BookResourceReportDialog(BookResourceResponse resource, QWidget *parent = nullptr);

    /// Opens the sheet on the main window's modal layer and returns at once.
    static void show(const BookResourceResponse &resource);

    /// The report text: five lines, each ended by a line break.
    static QString buildReport(const BookResourceResponse &resource, const QString &reason, const QString &explanation);

    std::optional<QString> selectedReason() const { return m_selected; }
    /// Tapping a chip: selects it, or clears the selection when it was the selected one.
    void tapReason(const QString &reason);
    FeedbackTextArea *explanationField() const { return m_explanation; }
    QList<FeedbackChoiceChip *> chips() const { return m_chips; }
    bool isSubmitting() const { return m_submitting; }

    QCoro::Task<> _submitReport();

private:
    void syncChips();
    void updateSubmitEnabled();
    void setSubmitting(bool submitting);

    BookResourceResponse m_resource;
    std::optional<QString> m_selected;
    bool m_submitting = false;
    QList<FeedbackChoiceChip *> m_chips;
    FeedbackTextArea *m_explanation = nullptr;
};
