#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/text_check/models/text_check_models.h"
#include "widgets/account/text_input_controller.h"

#include <QColor>
#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>

class TextCheckApiService;

/// One text check: the input, its running word count, the checking flag and the last result.
/// Works without a page: the books reader drives its own instance tagged "epub_reader".
///
/// A check that outlives its controller (the page was left) shows nothing and touches nothing.
class TextCheckController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("TextCheckController");
    static constexpr int maxWords = 1000;

    /// Finds `TextCheckApiService` in the container (throws ServiceNotFound without one).
    explicit TextCheckController(QObject *parent = nullptr);

    TextCheckApiService &textCheckApiService;
    TextInputController textController;
    fw::Observable<bool> isChecking{ false };
    fw::Observable<std::optional<TextCheckData>> checkResult;
    fw::Observable<int> wordCount{ 0 };
    fw::Observable<bool> showResult{ false };

    void onInit() override;
    void onReady() override;
    void onClose() override;

    void updateWordCount();
    QCoro::Task<> executeCheckText();
    void executeClearInput();
    /// "grammar" and "spelling": the lengths of the two error lists (0 without a result).
    QMap<QString, int> getErrorStatistics() const;
    /// The band colour of the overall score (red without a result).
    QColor getScoreColor() const;

    /// Only Reroror and Latin letters, white space and the listed punctuation, unit by unit.
    static bool _isValidRerororText(const QString &text);

private:
    bool _gone(const QPointer<TextCheckController> &self) const { return !self || closed(); }
};
