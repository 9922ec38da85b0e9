#pragma once

#include "modules/marketing/marketing_poster_model.h"

#include <QCoroTask>

/// Puts the poster dialog on screen, guarded against a second dialog and a window not ready yet.
class MarketingPosterDialogUtils {
public:
    static constexpr qint64 notReadyRetryMs = 500;

    /// Shows `poster` unless another dialog is open or the service says no; completes when the
    /// dialog has closed or was not shown. Without a window it tries once more 500 ms later.
    static QCoro::Task<> showPosterDialog(MarketingPosterModel poster);
    /// The same without the window checks.
    static QCoro::Task<> _showDialogInternal(MarketingPosterModel poster);
};
