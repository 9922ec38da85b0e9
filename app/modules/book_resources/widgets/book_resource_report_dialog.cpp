/*
 * Lets the user report a book file: one reason out of a fixed list, an optional explanation, and a
 * submit that sends both as a feedback request. The selected reason and the submitting flag are
 * the state behind the sheet; a change to either is followed by an update of the submit button,
 * and the chips are set again from the selection. show() puts the sheet on the current window's
 * modal layer. Submitting runs as a coroutine that can outlive the sheet, so the sheet is checked
 * again once the answer is in.
 */
#include "modules/book_resources/widgets/book_resource_report_dialog.h"

#include "base/api/feedback_api_service.h"
#include "base/failure_text.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/book_resources/widgets/book_resources_palette.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/elided_text.h"
#include "widgets/feedback/feedback_choice_chip.h"
#include "widgets/feedback/feedback_submit_button.h"
#include "widgets/feedback/feedback_text_area.h"
#include "widgets/glyph_icon.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QPointer>

// These strings serve as chip labels, as selection keys and as the reason text in the report, so a
// new wording also changes what is sent.
const QStringList &BookResourceReportDialog::reasons()
{
    static const QStringList list = { QStringLiteral("侵犯版权"), QStringLiteral("内容违规"),
        QStringLiteral("虚假信息"), QStringLiteral("链接失效"), QStringLiteral("其他问题") };
    return list;
}

BookResourceReportDialog::BookResourceReportDialog(BookResourceResponse resource, QWidget *parent)
    : FeedbackSheetFrame(BookResourcesPalette::warningRed(), Icons::flag, QStringLiteral("举报资源"), {},
        QStringLiteral("提交举报"), parent),
      m_resource(std::move(resource))
{
    // The constructor's argument has been moved from by now, so the code below reads m_resource
    // only.
    setObjectName(QStringLiteral("bookResourceReportDialog"));
    const bool dark = DesignTokens::isDark();

    auto *card = new FeedbackAccentCard(DesignTokens::primary());
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(14, 12, 14, 12);
    cardRow->setSpacing(10);
    cardRow->addWidget(new GlyphIcon(Icons::book, 20, DesignTokens::primary()), 0, Qt::AlignTop);
    auto *title = new ElidedText(m_resource.title, AppFont::font(15, QFont::DemiBold), DesignTokens::mainText(dark), 2);
    title->setObjectName(QStringLiteral("reportResourceTitle"));
    cardRow->addWidget(title, 1);
    addBodyWidget(card, 4);

    addHeading(QStringLiteral("举报原因"));
    auto *chipRow = new WrapRow(8, 8);
    for (const QString &reason : reasons()) {
        auto *chip = new FeedbackChoiceChip(reason, DesignTokens::primary());
        // The reason is captured by copy, and taps go through tapReason() so that the selection is
        // kept in one place and not in the chips.
        connect(chip, &QAbstractButton::clicked, this, [this, reason] { tapReason(reason); });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    addBodyWidget(chipRow);

    addHeading(QStringLiteral("详细描述（选填）"));
    m_explanation = new FeedbackTextArea(
        QStringLiteral("请详细说明举报原因..."), DesignTokens::primary(), maxExplanationLength, 4);
    addBodyWidget(m_explanation);

    connect(submitButton(), &QAbstractButton::clicked, this,
        [this] { fw::fireAndForget(_submitReport(), QStringLiteral("BookResourceReportDialog.submit")); });
    // Brings the chips and the button in line with the empty selection, so the sheet opens with
    // submitting disabled.
    syncChips();
    updateSubmitEnabled();
}

void BookResourceReportDialog::show(const BookResourceResponse &resource)
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a window or modal layer the request is logged and dropped before a sheet is created.
    if (!window || !window->modalLayer()) {
        LogUtils::printLog(tag, QStringLiteral("没有可用的窗口，无法打开举报"), QStringLiteral("show"), LogLevel::warn);
        return;
    }
    auto *sheet = new BookResourceReportDialog(resource);
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.85;
    options.barrierColor = BookResourcesPalette::black(0.6);
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("BookResourceReportDialog.show"));
}

// Gives one labelled line each for heading, title, id, reason and explanation, each ending in a
// newline. An empty explanation is written as "无"; one made of spaces is kept as typed.
QString BookResourceReportDialog::buildReport(
    const BookResourceResponse &resource, const QString &reason, const QString &explanation)
{
    QString report;
    const auto line = [&report](const QString &text) { report += text + QLatin1Char('\n'); };
    line(QStringLiteral("举报图书资源："));
    line(QStringLiteral("资源标题：") + resource.title);
    line(QStringLiteral("资源ID：") + resource.objectId);
    line(QStringLiteral("举报原因：") + reason);
    line(QStringLiteral("详细描述：") + (explanation.isEmpty() ? QStringLiteral("无") : explanation));
    return report;
}

void BookResourceReportDialog::tapReason(const QString &reason)
{
    if (!reasons().contains(reason))
        return;
    // Tapping the selected reason again clears it, which also disables submitting; tapping another
    // replaces it, so at most one is selected.
    if (m_selected == reason)
        m_selected.reset();
    else
        m_selected = reason;
    syncChips();
    updateSubmitEnabled();
}

void BookResourceReportDialog::syncChips()
{
    for (FeedbackChoiceChip *chip : m_chips) {
        // setChecked() would emit toggled for chips that change; blocking it keeps this one-way
        // copy from the selection from being taken for user input.
        const QSignalBlocker block(chip);
        chip->setChecked(m_selected && chip->text() == *m_selected);
    }
}

void BookResourceReportDialog::updateSubmitEnabled()
{
    submitButton()->setEnabled(!m_submitting && m_selected.has_value());
}

void BookResourceReportDialog::setSubmitting(bool submitting)
{
    // The flag has to be stored first, because updateSubmitEnabled() reads it. When submitting
    // ends, the button comes back only if a reason is still selected.
    m_submitting = submitting;
    submitButton()->setBusy(submitting);
    updateSubmitEnabled();
}

QCoro::Task<> BookResourceReportDialog::_submitReport()
{
    // Stops a second request while one is running, whatever the button shows.
    if (m_submitting)
        co_return;
    if (!m_selected) {
        ToastUtils::showWarning(QStringLiteral("请选择举报原因"));
        co_return;
    }
    // Taken before the suspension, since the sheet may be closed and deleted while the request is
    // under way.
    QPointer<BookResourceReportDialog> self(this);
    setSubmitting(true);
    FeedbackCreateRequest request;
    // The text is put together before the wait, so later edits in the sheet do not alter the
    // report being sent.
    request.content = buildReport(m_resource, *m_selected, m_explanation->text());
    request.category = category;
    request.contactInfo = QString();
    bool accepted = false;
    try {
        std::optional<ResultResponseUserFeedback> answer
            = co_await FeedbackApiService::findOrRegister().createFeedback(std::move(request));
        // A missing answer is treated like a refusal: both show the failure toast and leave the
        // sheet open.
        accepted = answer && answer->isSuccess();
        if (accepted)
            ToastUtils::showSuccess(QStringLiteral("举报已提交，感谢您的反馈！"));
        else
            ToastUtils::showError(QStringLiteral("提交失败，请稍后重试"));
    } catch (...) {
        // This may run after the sheet is gone, so the toasts and the log use no instance members
        // and the user still learns the outcome.
        LogUtils::printLog(tag, QStringLiteral("提交举报失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("submit"), LogLevel::error);
        ToastUtils::showError(QStringLiteral("提交失败：") + FailureText::forError(std::current_exception()));
    }
    if (!self)
        co_return;
    // Runs for each outcome while the sheet exists. After a failure the selection and the text are
    // still there for another try; only an accepted report closes the sheet.
    self->setSubmitting(false);
    if (accepted)
        self->closeSheet();
}
