/*
 * Builds the wordbook suggestion form and sends its text with an optional contact. show() hands a
 * new sheet to the modal layer. Edits of the suggestion re-evaluate the submit button, and a click
 * on it starts the submit() coroutine, which checks the text, awaits sendFeedback, then empties
 * and closes the sheet on success. m_submitting and the suggestion text together decide whether
 * the button is enabled.
 */
#include "widgets/feedback/wordbook_feedback_bottom_sheet.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/feedback/feedback_palette.h"
#include "widgets/feedback/feedback_sender.h"
#include "widgets/feedback/feedback_submit_button.h"
#include "widgets/feedback/feedback_text_area.h"
#include "widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QLabel *wordbookFeedbackBottomSheetTextLabel(const QString &text, int size, const QColor &colour)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(size);
    l->setFont(f);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

} // namespace

WordbookFeedbackBottomSheet::WordbookFeedbackBottomSheet(QWidget *parent)
    : FeedbackSheetFrame(QColor::fromRgba(FeedbackPalette::wordbookAccent), Icons::lightbulb,
        QStringLiteral("词书建议"), QStringLiteral("告诉我们您需要的词书"), QStringLiteral("提交建议"), parent)
{
    const bool dark = DesignTokens::isDark();
    const QColor accent = this->accent();

    auto *card = new FeedbackAccentCard(accent);
    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(14, 12, 14, 12);
    cardLayout->setSpacing(10);
    // Top alignment keeps the icon beside the first line when the text wraps; the label's stretch
    // of 1 gives it the remaining width.
    cardLayout->addWidget(new GlyphIcon(Icons::info, 20, accent), 0, Qt::AlignTop);
    cardLayout->addWidget(wordbookFeedbackBottomSheetTextLabel(
                              QStringLiteral("请详细描述您需要的词书类型、主题或用途，我们会认真考虑您的建议！"), 13,
                              FeedbackPalette::heading(dark)),
        1);
    addBodyWidget(card, 4);

    addHeading(QStringLiteral("词书建议内容"), true);
    m_suggestion = new FeedbackTextArea(QStringLiteral("例如：\n• 商务俄语词汇\n• 旅游常用词汇\n• 医学专业词汇\n• "
                                                       "科技领域词汇\n\n请详细描述词书的主题、难度等级、适用场景等"),
        accent);
    addBodyWidget(m_suggestion);
    // The button depends on this text, so each edit checks it again. The contact field needs no
    // such connection because it is optional.
    connect(m_suggestion, &FeedbackTextArea::textChanged, this, [this] { updateSubmitEnabled(); });

    addHeading(QStringLiteral("联系方式（可选）"));
    addBodyWidget(wordbookFeedbackBottomSheetTextLabel(
                      QStringLiteral("如需我们联系您，请留下邮箱或微信号"), 12, FeedbackPalette::subtle(dark)),
        6);
    m_contact = new QLineEdit;
    m_contact->setPlaceholderText(QStringLiteral("邮箱或微信号（选填）"));
    m_contact->setStyleSheet(feedbackFieldStyle(QStringLiteral("QLineEdit"), accent));
    m_contact->setMinimumHeight(44);
    addBodyWidget(m_contact, 8);

    connect(submitButton(), &QAbstractButton::clicked, this,
        [this] { fw::fireAndForget(submit(), QStringLiteral("WordbookFeedbackBottomSheet.submit")); });
    updateSubmitEnabled();
}

void WordbookFeedbackBottomSheet::show()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // With no window or modal layer the call ends before a sheet is created, leaving only a log
    // line.
    if (!window || !window->modalLayer()) {
        LogUtils::printLog(tag, QStringLiteral("没有可用的窗口，无法打开反馈"), QStringLiteral("show"), LogLevel::warn);
        return;
    }
    auto *sheet = new WordbookFeedbackBottomSheet;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.85;
    fw::fireAndForget(
        window->modalLayer()->present(sheet, options), QStringLiteral("WordbookFeedbackBottomSheet.show"));
}

QString WordbookFeedbackBottomSheet::buildReport(const QString &suggestion)
{
    // Trims on its own, so raw and already trimmed text give the same report.
    return QStringLiteral("【词书建议反馈】\n\n【建议内容】\n") + suggestion.trimmed() + QLatin1Char('\n');
}

void WordbookFeedbackBottomSheet::updateSubmitEnabled()
{
    // Text made up only of spaces or line breaks counts as empty and keeps the button disabled.
    submitButton()->setEnabled(!m_submitting && !m_suggestion->text().trimmed().isEmpty());
}

void WordbookFeedbackBottomSheet::setSubmitting(bool submitting)
{
    // Stored before updateSubmitEnabled(), which reads it.
    m_submitting = submitting;
    submitButton()->setBusy(submitting);
    updateSubmitEnabled();
}

QCoro::Task<> WordbookFeedbackBottomSheet::submit()
{
    // The task runs at once up to its first suspension, and the flag is set before that point, so
    // a repeated click ends here.
    if (m_submitting)
        co_return;
    const QString suggestion = m_suggestion->text().trimmed();
    if (suggestion.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请填写词书建议内容"));
        co_return;
    }

    // Guards against the sheet being destroyed during the wait; after the co_await, members are
    // reached only once this pointer has been checked.
    QPointer<WordbookFeedbackBottomSheet> self(this);
    setSubmitting(true);
    LogUtils::printLog(tag, QStringLiteral("开始提交词书建议反馈"), QStringLiteral("submit"));
    FeedbackCreateRequest request;
    request.content = buildReport(suggestion);
    request.category = QStringLiteral("suggestion");
    const QString contact = m_contact->text().trimmed();
    // A contact that is blank after trimming leaves contactInfo as the request was created with
    // it.
    if (!contact.isEmpty())
        request.contactInfo = contact;
    auto sending = sendFeedback(std::move(request),
        { QStringLiteral("词书建议反馈提交成功"), QStringLiteral("词书建议反馈提交失败"),
            QStringLiteral("感谢您的建议，我们会认真考虑！") },
        tag);
    const bool sent = co_await std::move(sending);
    if (!self)
        co_return;
    if (sent) {
        // The fields are emptied while m_submitting is still set. When setSubmitting(false) runs
        // next it finds no suggestion, so the button stays disabled while the sheet closes; in the
        // reverse order it would be enabled for a moment with the sent text still there. After a
        // failure both fields keep their input and the button is enabled again.
        self->m_suggestion->clear();
        self->m_contact->clear();
    }
    self->setSubmitting(false);
    if (sent)
        self->closeSheet();
}
