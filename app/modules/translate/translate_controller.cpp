/*
 * Runs a translation from validation to a graded result and publishes each step through
 * observables that views bind to. executeTranslate checks the input, awaits the API service, fills
 * the result fields and, for a "ru" target, hands the translated text to executeGrammarCheck
 * without waiting for it. Both coroutines check after their await that the controller is still
 * open; the grammar one also compares its run number with m_grammarRun, which new translations and
 * executeClearInput raise to retire it.
 */
#include "modules/translate/translate_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/translate/models/supported_language.h"
#include "modules/translate/services/translate_api_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "utils/whitespace_words.h"

#include <QPointer>

#include <exception>
#include <stdexcept>

namespace {

void translateControllerLog(const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(TranslateController::logTag, message, {}, level);
}

/// The line that tells how an operation ended, under its own secondary tag so the throttle of
/// the lines logged a moment before cannot drop it.
void translateControllerOutcome(const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(TranslateController::logTag, message, QStringLiteral("result"), level);
}

} // namespace

// The service is bound by reference for the controller's whole life, so it must be registered
// before the controller is made and must outlive it.
TranslateController::TranslateController(QObject *parent)
    : BaseController(parent), translateApiService(fw::Container::instance().find<TranslateApiService>())
{
}

void TranslateController::onInit()
{
    BaseController::onInit();
    translateControllerLog(QStringLiteral("onInit"));
    // executeTranslate reads wordCount for its limit, and this connection is what keeps it
    // current, so onInit has to run before text is entered.
    connect(&sourceTextController, &TextInputController::textChanged, this, [this] {
        updateSourceTextStatus();
        updateWordCount();
    });
    connect(
        &translatedTextController, &TextInputController::textChanged, this, [this] { updateTranslatedTextStatus(); });
}

void TranslateController::onReady()
{
    BaseController::onReady();
    translateControllerLog(QStringLiteral("onReady"));
}

void TranslateController::onClose()
{
    sourceTextController.disconnect(this);
    translatedTextController.disconnect(this);
    BaseController::onClose();
}

void TranslateController::updateSourceTextStatus()
{
    isSourceTextEmpty.set(sourceTextController.text().trimmed().isEmpty());
}

void TranslateController::updateTranslatedTextStatus()
{
    isTranslatedTextEmpty.set(translatedTextController.text().trimmed().isEmpty());
}

void TranslateController::updateWordCount()
{
    wordCount.set(countWhitespaceWords(sourceTextController.text()));
}

// The checks come before any state changes, so a rejected call shows one warning and leaves the
// previous result on screen.
QCoro::Task<> TranslateController::executeTranslate()
{
    const QString text = sourceTextController.text().trimmed();
    if (text.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入要翻译的文本"));
        co_return;
    }
    if (!SupportedLanguage::isSupported(sourceLanguage())) {
        ToastUtils::showWarning(QStringLiteral("源语言代码不支持"));
        co_return;
    }
    if (!SupportedLanguage::isSupported(targetLanguage())) {
        ToastUtils::showWarning(QStringLiteral("目标语言代码不支持"));
        co_return;
    }
    if (sourceLanguage() == targetLanguage()) {
        ToastUtils::showWarning(QStringLiteral("源语言和目标语言不能相同"));
        co_return;
    }
    // The limit is inclusive: 500 words pass, 501 are refused.
    if (wordCount() > maxWords) {
        ToastUtils::showWarning(
            QStringLiteral("输入文本超出字数限制（最多 ") + QString::number(maxWords) + QStringLiteral(" 个单词）"));
        co_return;
    }

    // Becomes null if the controller is destroyed during the await, which _gone tests first.
    QPointer<TranslateController> self(this);
    isTranslating.set(true);
    // Lowered before the result is emptied, so a view reacting to showResult can drop its card
    // while the data is still there.
    showResult.set(false);
    translationResult.set(std::nullopt);
    // The grammar card belongs to the translation it graded: a new one starts without it.
    ++m_grammarRun;
    grammarCheckResult.set(std::nullopt);
    showGrammarResult.set(false);
    // A retired check returns without touching this flag, so it has to be lowered here or the
    // loading panel would stay.
    isGrammarChecking.set(false);

    const TranslationRequest request{ text, sourceLanguage(), targetLanguage() };
    std::optional<QString> gradeText;
    QString failure;
    bool failed = false;
    try {
        auto call = translateApiService.translate(request);
        const std::optional<TranslationResponse> response = co_await std::move(call);
        if (_gone(self))
            co_return;
        if (!response) {
            // The service showed its own toast: one message per failure.
        } else if (!response->success || !response->data) {
            const QString message = response->message;
            ToastUtils::showError(message.isEmpty() ? QStringLiteral("翻译失败") : message);
        } else {
            const TranslationData data = *response->data;
            // The data goes in before showResult is raised, because the page builds its result
            // card when that flag changes.
            translationResult.set(data);
            translatedTextController.setText(data.translatedText);
            isFromCache.set(data.fromCache);
            showResult.set(true);
            updateSourceTextStatus();
            updateTranslatedTextStatus();
            ToastUtils::showSuccess(QStringLiteral("翻译完成"));
            translateControllerOutcome(QStringLiteral("翻译完成，是否缓存: ")
                + (data.fromCache ? QStringLiteral("true") : QStringLiteral("false")));
            // Compares the language that was sent, since targetLanguage may have been changed
            // during the await.
            if (request.targetLanguage == QLatin1String("ru"))
                gradeText = data.translatedText;
        }
    } catch (...) {
        // Only noted here, so that the log and the toast wait for the _gone check below and a
        // closed page stays silent.
        failed = true;
        failure = fw::describeException(std::current_exception());
    }
    if (_gone(self))
        co_return;
    if (failed) {
        LogUtils::printErrorStack(
            QStringLiteral("翻译失败: ") + failure, QString(), QStringLiteral("TranslateController.executeTranslate"));
        ToastUtils::showError(QStringLiteral("翻译失败，请稍后重试"));
    }
    isTranslating.set(false);
    // Started once the translation is over, so the two never overlap; not awaited.
    if (gradeText)
        fw::fireAndForget(executeGrammarCheck(*gradeText), QStringLiteral("TranslateController.executeGrammarCheck"));
}

// Takes the text by value: the coroutine is not awaited, and its own copy outlives the caller's
// local.
QCoro::Task<> TranslateController::executeGrammarCheck(QString text)
{
    if (text.trimmed().isEmpty())
        co_return;
    QPointer<TranslateController> self(this);
    // On a fresh controller the first translation raises m_grammarRun to 1 and its check takes 2;
    // a second translation makes it 3, so the late answer of run 2 no longer matches and is
    // dropped.
    const quint64 run = ++m_grammarRun;
    isGrammarChecking.set(true);
    grammarCheckResult.set(std::nullopt);
    showGrammarResult.set(false);
    translateControllerLog(QStringLiteral("开始语法分析翻译结果"));
    QString failure;
    bool failed = false;
    try {
        TextCheckApiService *service = fw::Container::instance().tryFind<TextCheckApiService>();
        if (!service)
            throw std::runtime_error("TextCheckApiService is not registered");
        auto call = service->checkText(TextCheckRequest{ text });
        const std::optional<TextCheckResponse> response = co_await std::move(call);
        if (_gone(self) || run != m_grammarRun)
            co_return;
        if (!response || !response->success || !response->data) {
            const QString message = response ? response->message.value_or(QString()) : QString();
            translateControllerOutcome(
                QStringLiteral("语法分析失败: ") + (message.isEmpty() ? QStringLiteral("未知错误") : message),
                LogLevel::warn);
        } else {
            const TextCheckData data = *response->data;
            grammarCheckResult.set(data);
            showGrammarResult.set(true);
            translateControllerOutcome(QStringLiteral("语法分析完成，评分: ") + QString::number(data.overallScore)
                + QStringLiteral("，错误数: ") + QString::number(data.errorCount()));
        }
    } catch (...) {
        failed = true;
        failure = fw::describeException(std::current_exception());
    }
    // A stale run leaves isGrammarChecking alone, because the flag now belongs to whoever raised
    // the number.
    if (_gone(self) || run != m_grammarRun)
        co_return;
    if (failed)
        translateControllerOutcome(QStringLiteral("语法分析异常: ") + failure, LogLevel::error);
    // Lowered last: the grammar card keeps its loading panel while this is true, even with the
    // result already set.
    isGrammarChecking.set(false);
}

// A clash sends the target to "zh" or, when "zh" was just chosen, to "ru". From zh to ru, choosing
// "ru" as source gives ru to zh; choosing "en" with target "en" gives en to zh.
void TranslateController::setSourceLanguage(const QString &code)
{
    sourceLanguage.set(code);
    if (code == targetLanguage())
        targetLanguage.set(code == QLatin1String("zh") ? QStringLiteral("ru") : QStringLiteral("zh"));
}

// Mirror of setSourceLanguage with "ru" as the first fallback: with source and new target both
// "en", the source becomes "ru".
void TranslateController::setTargetLanguage(const QString &code)
{
    targetLanguage.set(code);
    if (code == sourceLanguage())
        sourceLanguage.set(code == QLatin1String("ru") ? QStringLiteral("zh") : QStringLiteral("ru"));
}

void TranslateController::swapLanguages()
{
    const QString source = sourceLanguage();
    sourceLanguage.set(targetLanguage());
    targetLanguage.set(source);
    const QString sourceText = sourceTextController.text();
    sourceTextController.setText(translatedTextController.text());
    translatedTextController.setText(sourceText);
}

void TranslateController::executeClearInput()
{
    sourceTextController.clear();
    translatedTextController.clear();
    translationResult.set(std::nullopt);
    showResult.set(false);
    isFromCache.set(false);
    isSourceTextEmpty.set(true);
    isTranslatedTextEmpty.set(true);
    // A check still running would bring back a card for the text just cleared.
    ++m_grammarRun;
    grammarCheckResult.set(std::nullopt);
    showGrammarResult.set(false);
    isGrammarChecking.set(false);
    ToastUtils::showSuccess(QStringLiteral("已清空"));
}
