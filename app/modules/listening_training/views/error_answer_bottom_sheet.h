#pragma once

#include <QCoroTask>

#include <functional>

class ListeningTrainingController;

/// The sheet after a wrong answer: the answer beside the right text, the translation, and
/// "重新填写" or "下一题".
class ErrorAnswerBottomSheet {
public:
    /// Completes when the sheet closes, whichever way; at once, opening nothing, without a current
    /// question or a window. `onNext` runs after "下一题" closed it.
    static QCoro::Task<> show(ListeningTrainingController *controller, std::function<void()> onNext);
};
