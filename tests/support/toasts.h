#pragma once

#include "framework/app_window.h"
#include "framework/toast_layer.h"
#include "widgets/toasts/toast_bar.h"

#include <QStringList>

namespace testsupport {

/// The toast bars on screen in `window`, oldest first.
inline QList<ToastBar *> toastBars(const fw::AppWindow *window)
{
    QList<ToastBar *> out;
    if (!window)
        return out;
    for (QWidget *w : window->toastLayer()->toasts())
        if (auto *bar = qobject_cast<ToastBar *>(w))
            out << bar;
    return out;
}

/// Their messages.
inline QStringList toastMessages(const fw::AppWindow *window)
{
    QStringList out;
    for (ToastBar *bar : toastBars(window))
        out << bar->message();
    return out;
}

/// "title: message" of each (or the message alone), then removes every toast of the window.
inline QStringList takeToasts(const fw::AppWindow *window, bool withTitles)
{
    QStringList out;
    for (ToastBar *bar : toastBars(window))
        out << (withTitles ? bar->title() + QStringLiteral(": ") + bar->message() : bar->message());
    if (window)
        for (QWidget *w : window->toastLayer()->toasts())
            delete w;
    return out;
}

} // namespace testsupport
