#pragma once

#include "widgets/feedback/feedback_sheet_frame.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <optional>

class FeedbackChoiceChip;
class FeedbackTextArea;

/// The bottom sheet that reports an error in one word's data. It turns the chosen error type, the
/// description and the caller's context into one plain-text report sent as feedback of category
/// "word_error"; it closes itself after a successful submit and keeps its input otherwise.
class WordFeedbackBottomSheet : public FeedbackSheetFrame {
    Q_OBJECT
public:
    /// Context lines of the report, in this order (value written as text).
    using AdditionalInfo = QList<QPair<QString, QVariant>>;

    static const QStringList &errorTypes();
    static inline const QString tag = QStringLiteral("WordFeedbackBottomSheet");

    WordFeedbackBottomSheet(QString word, std::optional<QVariant> wordId, std::optional<QString> translation,
                            std::optional<QString> pronunciation, AdditionalInfo additionalInfo,
                            QWidget *parent = nullptr);

    /// Opens the sheet on the main window's modal layer and returns at once.
    static void show(QString word, std::optional<QVariant> wordId, std::optional<QString> translation,
                     std::optional<QString> pronunciation, AdditionalInfo additionalInfo);

    /// The report text, every line ended by a line feed.
    static QString buildReport(const QString &word, const std::optional<QVariant> &wordId,
                               const std::optional<QString> &translation, const std::optional<QString> &pronunciation,
                               const QString &errorType, const QString &description,
                               const AdditionalInfo &additionalInfo);

    std::optional<QString> selectedErrorType() const { return m_selected; }
    /// Selects a type (none clears the selection), as tapping its chip does.
    void selectErrorType(std::optional<QString> type);
    FeedbackTextArea *descriptionField() const { return m_description; }
    QList<FeedbackChoiceChip *> chips() const { return m_chips; }
    bool isSubmitting() const { return m_submitting; }

    /// Validates, sends and reports; a second call while one runs does nothing.
    QCoro::Task<> submit();

private:
    void updateSubmitEnabled();
    void setSubmitting(bool submitting);

    QString m_word;
    std::optional<QVariant> m_wordId;
    std::optional<QString> m_translation;
    std::optional<QString> m_pronunciation;
    AdditionalInfo m_additionalInfo;
    std::optional<QString> m_selected;
    bool m_submitting = false;
    QList<FeedbackChoiceChip *> m_chips;
    FeedbackTextArea *m_description = nullptr;
};
