#pragma once

#include "modules/learning_run/completion/learning_completion_data.h"

#include <QCoroTask>

#include <functional>

/// Shares a finished run as an achievement poster. A failure is logged and told by a red
/// snackbar; nothing reaches the caller.
class LearningShareService {
public:
    static inline const QString tag = QStringLiteral("LearningShareService");

    static QCoro::Task<> shareAchievement(LearningCompletionData data);

    /// The poster road (correct count, review flag, title, total words, accuracy); tests replace
    /// it, an empty one restores the app's share poster.
    using PosterSharer = std::function<QCoro::Task<>(int, bool, QString, int, double)>;
    static void setPosterSharer(PosterSharer sharer);

private:
    static void _showShareError();
};
