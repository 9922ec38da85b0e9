/*
 * Runs one text check from the input field to the observable result. Once onInit has connected the
 * field, text changes keep wordCount current; executeCheckText validates the input, raises
 * isChecking, awaits the service and publishes a result or a toast. The statistics and the score
 * colour are computed from checkResult on request. The controller may be closed or destroyed
 * during the await, so the code after it asks _gone before it publishes anything.
 */
#include "modules/text_check/text_check_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/text_check/text_check_palette.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "utils/whitespace_words.h"

#include <QPointer>

#include <exception>

namespace {

void textCheckControllerLog(const QString &message)
{
    LogUtils::printLog(TextCheckController::logTag, message, {}, LogLevel::info);
}

// Judges one UTF-16 unit, so a character outside the basic plane, such as most emoji, arrives as
// two surrogates and is refused. Digits are not in the list either: "5" fails.
bool textCheckAllowedUnit(char16_t u)
{
    // The range runs from А to я; Ё (0x0401) and ё (0x0451) lie outside it and need their own
    // tests.
    if ((u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451)
        return true;
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    switch (u) {
    case u' ':
    case u'\n':
    case u'\r':
    case u'\t':
    case u'.':
    case u',':
    case u'!':
    case u'?':
    case u';':
    case u':':
    case u'"':
    case u'\'':
    case u'(':
    case u')':
    case u'-':
    case 0x2014: // em dash
    case 0x2013: // en dash
    case 0x00AB: // «
    case 0x00BB: // »
        return true;
    default:
        return false;
    }
}

} // namespace

TextCheckController::TextCheckController(QObject *parent)
    : BaseController(parent), textCheckApiService(fw::Container::instance().find<TextCheckApiService>())
{
}

void TextCheckController::onInit()
{
    BaseController::onInit();
    textCheckControllerLog(QStringLiteral("onInit"));
    // Connected here and not in the constructor, so wordCount does not follow the field before
    // onInit has run.
    connect(&textController, &TextInputController::textChanged, this, [this] { updateWordCount(); });
}

void TextCheckController::onReady()
{
    BaseController::onReady();
    textCheckControllerLog(QStringLiteral("onReady"));
}

void TextCheckController::onClose()
{
    textController.disconnect(this);
    BaseController::onClose();
}

void TextCheckController::updateWordCount()
{
    wordCount.set(countWhitespaceWords(textController.text()));
}

// Stops at the first refused unit. An empty text passes, which is why executeCheckText tests for
// emptiness beforehand.
bool TextCheckController::_isValidRerororText(const QString &text)
{
    for (const QChar ch : text) {
        if (!textCheckAllowedUnit(ch.unicode()))
            return false;
    }
    return true;
}

QCoro::Task<> TextCheckController::executeCheckText()
{
    // The trimmed copy is what gets validated and sent; the field keeps its text as typed.
    const QString text = textController.text().trimmed();
    if (text.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入要检查的俄语文本"));
        co_return;
    }
    if (!_isValidRerororText(text)) {
        ToastUtils::showWarning(QStringLiteral("只能输入俄语文本和标点符号，不支持其他语言或表情符号"));
        co_return;
    }
    // The limit itself is allowed: 1000 words pass, 1001 are refused. The count comes from the
    // observable, not from a fresh count of text.
    if (wordCount() > maxWords) {
        ToastUtils::showWarning(
            QStringLiteral("输入文本超出字数限制（最多 ") + QString::number(maxWords) + QStringLiteral(" 个单词）"));
        co_return;
    }

    // Taken before the await, because a QPointer turns null when its object is destroyed.
    QPointer<TextCheckController> self(this);
    isChecking.set(true);
    showResult.set(false);
    // The previous result is dropped before the request, so a check that fails leaves no old
    // scores behind.
    checkResult.set(std::nullopt);
    QString failure;
    bool failed = false;
    try {
        auto call = textCheckApiService.checkText(TextCheckRequest{ text });
        const std::optional<TextCheckResponse> response = co_await std::move(call);
        if (_gone(self))
            co_return;
        if (!response) {
            // The service showed its own toast: one message per failure.
        } else if (!response->success || !response->data) {
            const QString message = response->message.value_or(QString());
            ToastUtils::showError(message.isEmpty() ? QStringLiteral("文本检查失败") : message);
        } else {
            // checkResult is set before showResult, so whoever reacts to showResult already finds
            // the data.
            const TextCheckData data = *response->data;
            checkResult.set(data);
            showResult.set(true);
            ToastUtils::showSuccess(QStringLiteral("文本检查完成"));
            LogUtils::printLog(logTag, QStringLiteral("检查完成，错误数量: ") + QString::number(data.errorCount()),
                QStringLiteral("result"), LogLevel::info);
        }
    } catch (...) {
        // The exception is only recorded here; its log line and toast wait for the _gone test
        // below, so a controller that has been left shows nothing.
        failed = true;
        failure = fw::describeException(std::current_exception());
    }
    if (_gone(self))
        co_return;
    if (failed) {
        LogUtils::printErrorStack(QStringLiteral("检查文本失败: ") + failure, QString(),
            QStringLiteral("TextCheckController.executeCheckText"));
        ToastUtils::showError(QStringLiteral("文本检查失败，请稍后重试"));
    }
    // Reached after a result, a refusal and an exception alike, so the flag does not stay raised
    // when a check fails.
    isChecking.set(false);
}

void TextCheckController::executeClearInput()
{
    textController.clear();
    checkResult.set(std::nullopt);
    showResult.set(false);
    wordCount.set(0);
    ToastUtils::showSuccess(QStringLiteral("已清空"));
}

// Both keys are present even without a result. Three grammar errors and one spelling error give
// {"grammar": 3, "spelling": 1}, whatever their errorType says.
QMap<QString, int> TextCheckController::getErrorStatistics() const
{
    const std::optional<TextCheckData> &result = checkResult();
    QMap<QString, int> statistics;
    statistics.insert(QStringLiteral("grammar"), result ? int(result->grammarErrors.size()) : 0);
    statistics.insert(QStringLiteral("spelling"), result ? int(result->spellingErrors.size()) : 0);
    return statistics;
}

QColor TextCheckController::getScoreColor() const
{
    const std::optional<TextCheckData> &result = checkResult();
    // Without a result the score is 0.0, which is below 60 and so falls into the red band.
    return TextCheckPalette::scoreBand(result ? result->overallScore : 0.0);
}
