#pragma once

#include "framework/lifecycle.h"
#include "global/services/brainwash_loop.h"
#include "modules/favorites/models/favorite_word_models.h"

/// The favourites route's loop playback: each chosen favourite in Reroror, then its translation,
/// `repeatCount` times, on the app's background queue (it plays on when the dialog closes).
class FavoriteWordsBrainwashService : public BrainwashLoop, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("FavoriteWordsBrainwashService");

    explicit FavoriteWordsBrainwashService(QObject *parent = nullptr);

    static BrainwashLoopWord toLoopWord(const FavoriteWordResponse &favorite);
    using BrainwashLoop::startBrainwash;
    QCoro::Task<> startBrainwash(QList<FavoriteWordResponse> favorites, QSet<int> set);

    /// The route's close: watchers go, a running playback plays on.
    void onClose() override { close(); }
};
