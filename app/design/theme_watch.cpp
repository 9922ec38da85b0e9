#include "design/theme_watch.h"

namespace {

// Process-wide and never deleted: widgets subscribe before the services exist and may outlive
// a service that tests replace.
fw::ObservableNotifier *themeSignal()
{
    static auto *notifier = new fw::ObservableNotifier;
    return notifier;
}

fw::ObservableNotifier *textScaleSignal()
{
    static auto *notifier = new fw::ObservableNotifier;
    return notifier;
}

} // namespace

fw::Worker ThemeWatch::onThemeChanged(QObject *context, std::function<void()> fn)
{
    return fw::detail::listen(themeSignal(), context, std::move(fn));
}

fw::Worker ThemeWatch::onTextScaleChanged(QObject *context, std::function<void()> fn)
{
    return fw::detail::listen(textScaleSignal(), context, std::move(fn));
}

const fw::ObservableNotifier *ThemeWatch::themeNotifier()
{
    return themeSignal();
}

const fw::ObservableNotifier *ThemeWatch::textScaleNotifier()
{
    return textScaleSignal();
}

void ThemeWatch::notifyThemeChanged()
{
    themeSignal()->notify();
}

void ThemeWatch::notifyTextScaleChanged()
{
    textScaleSignal()->notify();
}
