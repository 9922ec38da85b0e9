/*
 * Sends one check-in message three ways, in order: to the observer if one is set, to the log, then
 * to a snackbar. The shorter calls fill in the look or the text and end in the three-argument
 * `show`.
 */
#include "modules/check_in/check_in_messages.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "modules/check_in/check_in_palette.h"
#include "utils/log_utils.h"
#include "widgets/toasts/app_snackbar.h"

namespace {
CheckInMessages::Observer &observer()
{
    // Built on first use and returned by reference, so setting and showing share one observer.
    static CheckInMessages::Observer o;
    return o;
}
} // namespace

void CheckInMessages::setObserver(Observer o)
{
    observer() = std::move(o);
}

void CheckInMessages::show(const QString &title, const QString &message, const Look &look)
{
    if (observer())
        observer()(title, message, look);
    LogUtils::printLog(QStringLiteral("CheckInMessages"), title + QStringLiteral(": ") + message, title);
    SnackbarOptions options;
    options.title = title;
    options.message = message;
    options.colour = look.colour;
    options.edge = look.top ? fw::SnackbarEdge::Top : fw::SnackbarEdge::Bottom;
    options.durationMs = look.durationMs;
    AppSnackbar::show(options);
}

void CheckInMessages::show(const QString &title, const QString &message)
{
    show(title, message, Look{ CheckInPalette::defaultFill() });
}

void CheckInMessages::showFailure(const QString &what, std::exception_ptr error)
{
    // Logged here at warn level; `show` then logs the user's wording too.
    LogUtils::printLog(QStringLiteral("CheckInMessages"), what + fw::describeException(error), {}, LogLevel::warn);
    show(QStringLiteral("错误"), what + FailureText::forError(error));
}
