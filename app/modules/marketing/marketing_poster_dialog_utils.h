#pragma once

#include "modules/marketing/marketing_poster_model.h"

#include <QCoroTask>

/// Puts the poster on screen as a dialog: its picture, closed by a tap or by back input.
class MarketingPosterDialogUtils {
public:
    static constexpr qint64 notReadyRetryMs = 500;

    /// Shows `poster` unless another dialog is open or the service says no; completes when the
    /// dialog has closed or was not shown. Waits (500 ms at a time) while there is no window.
    static QCoro::Task<> showPosterDialog(MarketingPosterModel poster);
};
