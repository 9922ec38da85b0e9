#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/text_check/models/text_check_models.h"
#include "modules/translate/models/translation_models.h"
#include "widgets/account/text_input_controller.h"

#include <QCoroTask>

#include <optional>

class TranslateApiService;

/// One translation workspace: the source text and its translation, the two languages, the last
/// result with its word count, and the grammar check that follows a translation into Reroror.
/// Works without a page: the books reader drives its own instance tagged "epub_reader".
///
/// Every await is followed by a closed check, so an answer that outlives the page changes and
/// shows nothing. A new translation retires the grammar check of the earlier one (its result is
/// cleared and a late answer of it is dropped).
class TranslateController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("TranslateController");
    static constexpr int maxWords = 500;

    /// Finds `TranslateApiService` in the container (throws ServiceNotFound without one).
    explicit TranslateController(QObject *parent = nullptr);

    TranslateApiService &translateApiService;
    TextInputController sourceTextController;
    TextInputController translatedTextController;
    fw::Observable<bool> isTranslating{ false };
    fw::Observable<std::optional<TranslationData>> translationResult;
    fw::Observable<QString> sourceLanguage{ QStringLiteral("zh") };
    fw::Observable<QString> targetLanguage{ QStringLiteral("ru") };
    fw::Observable<bool> showResult{ false };
    fw::Observable<bool> isFromCache{ false };
    fw::Observable<bool> isGrammarChecking{ false };
    fw::Observable<std::optional<TextCheckData>> grammarCheckResult;
    fw::Observable<bool> showGrammarResult{ false };
    fw::Observable<bool> isSourceTextEmpty{ true };
    fw::Observable<bool> isTranslatedTextEmpty{ true };
    fw::Observable<int> wordCount{ 0 };

    void onInit() override;
    void onReady() override;
    void onClose() override;

    void updateSourceTextStatus();
    void updateTranslatedTextStatus();
    void updateWordCount();

    /// Validates, translates and applies; reports only through state and toasts.
    QCoro::Task<> executeTranslate();
    /// Grades `text` (untrimmed) through the text check; reports only through state and logs.
    QCoro::Task<> executeGrammarCheck(QString text);

    /// Sets one side; a clash with the other side moves that side to "zh" or "ru".
    void setSourceLanguage(const QString &code);
    void setTargetLanguage(const QString &code);
    /// Exchanges the languages and the two texts; the result fields stay.
    void swapLanguages();
    void executeClearInput();

private:
    bool _gone(const QPointer<TranslateController> &self) const { return !self || closed(); }

    /// Numbers the grammar checks; only the newest may apply its answer.
    quint64 m_grammarRun = 0;
};
