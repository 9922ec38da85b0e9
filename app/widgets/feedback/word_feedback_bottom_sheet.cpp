/*
 * Builds the word error form, keeps its submit button in step with its state and sends the input
 * as one text. show() hands a new sheet to the modal layer. Chip clicks go through selectErrorType
 * into m_selected; a submit click starts the submit() coroutine, which checks the input, builds
 * the report, awaits sendFeedback and closes the sheet on success. m_selected and m_submitting
 * together decide whether the button is enabled, so a change to either is followed by
 * updateSubmitEnabled().
 */
#include "widgets/feedback/word_feedback_bottom_sheet.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/feedback/feedback_choice_chip.h"
#include "widgets/feedback/feedback_palette.h"
#include "widgets/feedback/feedback_sender.h"
#include "widgets/feedback/feedback_submit_button.h"
#include "widgets/feedback/feedback_text_area.h"
#include "widgets/wrap_row.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QLabel *textLabel(const QString &text, int size, QFont::Weight weight, const QColor &colour)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(weight);
    l->setFont(f);
    l->setWordWrap(true);
    // HexArgb writes the alpha into the colour, so a translucent one stays translucent.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

} // namespace

const QStringList &WordFeedbackBottomSheet::errorTypes()
{
    // These strings serve as chip labels, as the values selectErrorType accepts and as the text in
    // the report, so editing one changes all three. The list is built on the first call and lives
    // until the program ends, which keeps the returned reference valid.
    static const QStringList types = { QStringLiteral("翻译错误"), QStringLiteral("读音错误"),
        QStringLiteral("词性错误"), QStringLiteral("例句错误"), QStringLiteral("重音标注错误"),
        QStringLiteral("变位错误"), QStringLiteral("其他错误") };
    return types;
}

WordFeedbackBottomSheet::WordFeedbackBottomSheet(QString word, std::optional<QVariant> wordId,
    std::optional<QString> translation, std::optional<QString> pronunciation, AdditionalInfo additionalInfo,
    QWidget *parent)
    : FeedbackSheetFrame(QColor::fromRgba(FeedbackPalette::wordAccent), Icons::warning, QStringLiteral("反馈错误"), {},
        QStringLiteral("提交反馈"), parent),
      m_word(std::move(word)), m_wordId(std::move(wordId)), m_translation(std::move(translation)),
      m_pronunciation(std::move(pronunciation)), m_additionalInfo(std::move(additionalInfo))
{
    const bool dark = DesignTokens::isDark();
    const QColor accent = this->accent();

    auto *card = new FeedbackAccentCard(accent);
    card->setObjectName(QStringLiteral("wordFeedbackCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 14, 16, 14);
    cardLayout->setSpacing(4);
    cardLayout->addWidget(textLabel(m_word, 18, QFont::Bold, FeedbackPalette::heading(dark)));
    if (m_translation)
        cardLayout->addWidget(textLabel(*m_translation, 14, QFont::Normal, FeedbackPalette::subtle(dark)));
    if (m_pronunciation)
        cardLayout->addWidget(textLabel(*m_pronunciation, 13, QFont::Medium, accent));
    addBodyWidget(card, 4);

    addHeading(QStringLiteral("错误类型"));
    auto *chipRow = new WrapRow(8, 8);
    for (const QString &type : errorTypes()) {
        auto *chip = new FeedbackChoiceChip(type, accent);
        // On a checkable button clicked carries the new state, so clicking the selected chip again
        // arrives as false and clears the selection. The type is captured by value because the
        // lambda outlives the loop variable.
        connect(chip, &QAbstractButton::clicked, this,
            [this, type](bool checked) { selectErrorType(checked ? std::optional<QString>(type) : std::nullopt); });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    addBodyWidget(chipRow);

    addHeading(QStringLiteral("详细说明"));
    m_description = new FeedbackTextArea(QStringLiteral("请描述错误（如正确的翻译、读音等）"), accent);
    addBodyWidget(m_description);

    connect(submitButton(), &QAbstractButton::clicked, this,
        [this] { fw::fireAndForget(submit(), QStringLiteral("WordFeedbackBottomSheet.submit")); });
    // Nothing is selected yet, so the button starts out disabled.
    updateSubmitEnabled();
}

void WordFeedbackBottomSheet::show(QString word, std::optional<QVariant> wordId, std::optional<QString> translation,
    std::optional<QString> pronunciation, AdditionalInfo additionalInfo)
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Checked before the sheet is created, so nothing is left to clean up on this path. The caller
    // gets no result; the log line is the only sign.
    if (!window || !window->modalLayer()) {
        LogUtils::printLog(tag, QStringLiteral("没有可用的窗口，无法打开反馈"), QStringLiteral("show"), LogLevel::warn);
        return;
    }
    auto *sheet = new WordFeedbackBottomSheet(std::move(word), std::move(wordId), std::move(translation),
        std::move(pronunciation), std::move(additionalInfo));
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.85;
    options.barrierColor = Palette::withAlpha(Qt::black, 138);
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("WordFeedbackBottomSheet.show"));
}

// An absent optional drops its whole line, while a present but empty one still writes its label.
// For the word "дом" without an ID and with the translation "house", the report starts with
// 【单词数据错误反馈】, 单词：дом, 翻译：house. The additional section, heading included, appears only when the
// list has entries.
QString WordFeedbackBottomSheet::buildReport(const QString &word, const std::optional<QVariant> &wordId,
    const std::optional<QString> &translation, const std::optional<QString> &pronunciation, const QString &errorType,
    const QString &description, const AdditionalInfo &additionalInfo)
{
    QString report;
    const auto line = [&report](const QString &text) { report += text + QLatin1Char('\n'); };
    line(QStringLiteral("【单词数据错误反馈】"));
    line(QStringLiteral("单词：") + word);
    if (wordId)
        line(QStringLiteral("单词ID：") + wordId->toString());
    if (translation)
        line(QStringLiteral("翻译：") + *translation);
    if (pronunciation)
        line(QStringLiteral("读音：") + *pronunciation);
    line({});
    line(QStringLiteral("【错误类型】"));
    line(errorType);
    line({});
    line(QStringLiteral("【详细说明】"));
    line(description.trimmed());
    if (!additionalInfo.isEmpty()) {
        line({});
        line(QStringLiteral("【附加信息】"));
        for (const auto &[key, value] : additionalInfo)
            line(key + QStringLiteral(": ") + value.toString());
    }
    return report;
}

void WordFeedbackBottomSheet::selectErrorType(std::optional<QString> type)
{
    // An unknown type counts as no selection, so m_selected holds either nothing or an entry of
    // errorTypes().
    if (type && !errorTypes().contains(*type))
        type.reset();
    m_selected = type;
    // Setting each chip again from m_selected makes the choice exclusive: picking 读音错误 after 翻译错误
    // unchecks the latter. The blocker keeps setChecked from emitting toggled while the chips are
    // brought in line.
    for (FeedbackChoiceChip *chip : m_chips) {
        const QSignalBlocker block(chip);
        chip->setChecked(m_selected && chip->text() == *m_selected);
    }
    updateSubmitEnabled();
}

void WordFeedbackBottomSheet::updateSubmitEnabled()
{
    // The description plays no part here: with a type chosen and no description the button is
    // enabled, and submit() answers the click with a warning.
    submitButton()->setEnabled(!m_submitting && m_selected.has_value());
}

void WordFeedbackBottomSheet::setSubmitting(bool submitting)
{
    // The flag must be stored first, because updateSubmitEnabled() reads it.
    m_submitting = submitting;
    submitButton()->setBusy(submitting);
    updateSubmitEnabled();
}

QCoro::Task<> WordFeedbackBottomSheet::submit()
{
    // A QCoro task runs at once up to its first suspension, and setSubmitting(true) comes before
    // the co_await, so a second click already finds the flag set.
    if (m_submitting)
        co_return;
    // The button is disabled while no type is selected; this check covers direct calls of the
    // public method.
    if (!m_selected) {
        ToastUtils::showWarning(QStringLiteral("请选择错误类型"));
        co_return;
    }
    const QString description = m_description->text().trimmed();
    if (description.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请填写详细说明"));
        co_return;
    }

    // The sheet may be destroyed while the request is running. The guarded pointer then turns
    // null, and the coroutine must leave without touching a member.
    QPointer<WordFeedbackBottomSheet> self(this);
    setSubmitting(true);
    const QString type = *m_selected;
    LogUtils::printLog(tag, QStringLiteral("开始提交单词反馈: ") + type, QStringLiteral("submit"));
    FeedbackCreateRequest request;
    request.content
        = buildReport(m_word, m_wordId, m_translation, m_pronunciation, type, description, m_additionalInfo);
    request.category = QStringLiteral("word_error");
    auto sending = sendFeedback(std::move(request),
        { QStringLiteral("单词反馈提交成功"), QStringLiteral("单词反馈提交失败"),
            QStringLiteral("感谢您的反馈，我们会尽快处理") },
        tag);
    const bool sent = co_await std::move(sending);
    if (!self)
        co_return;
    // Runs on both outcomes. After a failure the type and description are still in place, so the
    // button is enabled again for another try.
    self->setSubmitting(false);
    if (sent)
        self->closeSheet();
}
