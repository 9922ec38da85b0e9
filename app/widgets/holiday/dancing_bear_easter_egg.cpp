/*
 * Puts the dialog on the current window's modal layer through a coroutine handed to fireAndForget,
 * so show() has no result to wait for, and remembers the dialog for current().
 */
#include "widgets/holiday/dancing_bear_easter_egg.h"

#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "widgets/holiday/dancing_bear_dialog.h"

#include <QPointer>

namespace {
// QPointer turns null when the dialog is destroyed, so nothing has to reset it on close.
QPointer<DancingBearDialog> g_current;

QCoro::Task<> dancingBearEasterEggPresent(fw::ModalLayer *layer, DancingBearDialog *dialog)
{
    fw::ModalOptions options;
    options.barrierColor = Palette::withAlpha(Qt::black, int(0.8 * 255));
    options.barrierDismissible = true;
    co_await layer->present(dialog, options);
}
} // namespace

void DancingBearEasterEgg::show()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *dialog = new DancingBearDialog;
    g_current = dialog;
    fw::fireAndForget(
        dancingBearEasterEggPresent(window->modalLayer(), dialog), QStringLiteral("DancingBearEasterEgg.show"));
}

DancingBearDialog *DancingBearEasterEgg::current()
{
    return g_current.data();
}
