#pragma once

#include <QColor>
#include <QString>

#include <exception>
#include <functional>

/// The check-in screens tell the user through snackbars: a title over a message, white on a
/// colour. Each one is also logged, so a snackbar without a window still leaves a trace.
namespace CheckInMessages {

struct Look {
    QColor colour;
    bool top = false;
    int durationMs = 3000;
};

void show(const QString &title, const QString &message, const Look &look);

/// Told of every message as it is shown (tests; empty removes it).
using Observer = std::function<void(const QString &title, const QString &message, const Look &look)>;
void setObserver(Observer observer);
/// The toolkit's default look (dark grey, bottom, 3 s).
void show(const QString &title, const QString &message);
/// "错误" over `what` followed by the app's text for `error`; the log keeps the error's own words.
void showFailure(const QString &what, std::exception_ptr error);

} // namespace CheckInMessages
