#pragma once

#include <QCoroTask>

class QWidget;

/// The speech card's confirmation dialog.
class TtsDialogs {
public:
    /// "确认重置"; true when confirmed, false when cancelled or dismissed.
    static QCoro::Task<bool> showResetConfirmationDialog();

private:
    static QWidget *_buildResetItem(const QString &text, bool dark);
};
