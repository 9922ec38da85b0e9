#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

/// The end-of-run dialog "训练完成" with the run's summary lines and two buttons.
class ListeningSummaryDialog {
public:
    static inline const QString restart = QStringLiteral("restart");
    static inline const QString done = QStringLiteral("done");

    /// Completes with `restart` ("重新开始"), `done` ("完成") or nothing when tapped away.
    static QCoro::Task<std::optional<QString>> show(QStringList lines);
};
