#include "widgets/feedback/wordbook_feedback_bottom_sheet.h"

#include "base/api/feedback_api_service.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/feedback/feedback_palette.h"
#include "widgets/feedback/feedback_submit_button.h"
#include "widgets/feedback/feedback_text_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

void bulbIcon(QPainter &p, const QRectF &box, const QColor &colour)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal s = box.width();
    p.drawEllipse(QRectF(box.left() + s * 0.2, box.top(), s * 0.6, s * 0.6));
    p.drawRect(QRectF(box.left() + s * 0.36, box.top() + s * 0.5, s * 0.28, s * 0.22));
    p.drawRoundedRect(QRectF(box.left() + s * 0.36, box.top() + s * 0.76, s * 0.28, s * 0.1), 1, 1);
    p.drawRoundedRect(QRectF(box.left() + s * 0.4, box.top() + s * 0.9, s * 0.2, s * 0.08), 1, 1);
    p.restore();
}

void infoIcon(QPainter &p, const QRectF &box, const QColor &colour)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(box);
    p.setBrush(Qt::white);
    const qreal x = box.center().x(), s = box.width();
    p.drawEllipse(QPointF(x, box.top() + s * 0.28), s * 0.07, s * 0.07);
    p.drawRoundedRect(QRectF(x - s * 0.06, box.top() + s * 0.42, s * 0.12, s * 0.36), 1, 1);
    p.restore();
}

/// A small widget showing `infoIcon`.
class InfoGlyph : public QWidget {
public:
    explicit InfoGlyph(QColor colour) : m_colour(colour) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        infoIcon(p, QRectF(1, 1, 18, 18), m_colour);
    }

private:
    QColor m_colour;
};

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
    : FeedbackSheetFrame(QColor::fromRgba(FeedbackPalette::wordbookAccent), &bulbIcon, QStringLiteral("词书建议"),
                         QStringLiteral("告诉我们您需要的词书"), QStringLiteral("提交建议"), parent)
{
    const bool dark = DesignTokens::isDark();
    const QColor accent = this->accent();

    auto *card = new FeedbackAccentCard(accent);
    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(14, 12, 14, 12);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(new InfoGlyph(accent), 0, Qt::AlignTop);
    cardLayout->addWidget(wordbookFeedbackBottomSheetTextLabel(
                              QStringLiteral("请详细描述您需要的词书类型、主题或用途，我们会认真考虑您的建议！"), 13,
                              FeedbackPalette::heading(dark)),
        1);
    addBodyWidget(card, 4);

    addHeading(QStringLiteral("词书建议内容"), true);
    m_suggestion = new FeedbackTextArea(
        QStringLiteral("例如：\n• 商务俄语词汇\n• 旅游常用词汇\n• 医学专业词汇\n• 科技领域词汇\n\n请详细描述词书的主题、难度等级、适用场景等"),
        accent);
    addBodyWidget(m_suggestion);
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
    if (!window || !window->modalLayer()) {
        LogUtils::printLog(tag, QStringLiteral("没有可用的窗口，无法打开反馈"), QStringLiteral("show"), LogLevel::warn);
        return;
    }
    auto *sheet = new WordbookFeedbackBottomSheet;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.85;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("WordbookFeedbackBottomSheet.show"));
}

QString WordbookFeedbackBottomSheet::buildReport(const QString &suggestion)
{
    return QStringLiteral("【词书建议反馈】\n\n【建议内容】\n") + suggestion.trimmed() + QLatin1Char('\n');
}

void WordbookFeedbackBottomSheet::updateSubmitEnabled()
{
    submitButton()->setEnabled(!m_submitting && !m_suggestion->text().trimmed().isEmpty());
}

void WordbookFeedbackBottomSheet::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    submitButton()->setBusy(submitting);
    updateSubmitEnabled();
}

QCoro::Task<> WordbookFeedbackBottomSheet::submit()
{
    if (m_submitting)
        co_return;
    const QString suggestion = m_suggestion->text().trimmed();
    if (suggestion.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请填写词书建议内容"));
        co_return;
    }

    QPointer<WordbookFeedbackBottomSheet> self(this);
    std::exception_ptr failure;
    try {
        setSubmitting(true);
        LogUtils::printLog(tag, QStringLiteral("开始提交词书建议反馈"), QStringLiteral("submit"));
        FeedbackCreateRequest request;
        request.content = buildReport(suggestion);
        request.category = QStringLiteral("suggestion");
        const QString contact = m_contact->text().trimmed();
        if (!contact.isEmpty())
            request.contactInfo = contact;
        FeedbackApiService &api = FeedbackApiService::findOrRegister();
        auto sending = api.createFeedback(request);
        const std::optional<ResultResponseUserFeedback> response = co_await sending;
        if (response && response->isSuccess()) {
            LogUtils::printLog(tag, QStringLiteral("词书建议反馈提交成功"), QStringLiteral("submitDone"));
            ToastUtils::showSuccess(QStringLiteral("感谢您的建议，我们会认真考虑！"));
            if (self) {
                self->m_suggestion->clear();
                self->m_contact->clear();
                self->setSubmitting(false);
                self->closeSheet();
            }
            co_return;
        }
        LogUtils::printLog(tag, QStringLiteral("词书建议反馈提交失败"), QStringLiteral("submitFailed"), LogLevel::warn);
        ToastUtils::showError(QStringLiteral("提交失败，请稍后重试"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogUtils::printErrorStack(fw::describeException(failure), QStringLiteral("(无)"), tag);
        ToastUtils::showError(QStringLiteral("提交反馈失败，请稍后重试"));
    }
    if (self)
        self->setSubmitting(false);
}
