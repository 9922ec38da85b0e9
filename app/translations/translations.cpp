#include "translations/translations.h"

#include "translations/app_translations.h"

namespace {

struct State {
    QLocale locale = QLocale::system();
    fw::ObservableNotifier notifier;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

QLocale Translations::locale()
{
    return state().locale;
}

void Translations::updateLocale(const QLocale &locale)
{
    State &s = state();
    s.locale = locale;
    QLocale::setDefault(locale);
    s.notifier.notify();
}

QString Translations::tr(const QString &key)
{
    return AppTranslations::translate(key, state().locale);
}

fw::Worker Translations::onLocaleChanged(QObject *context, std::function<void()> fn)
{
    return fw::detail::listen(&state().notifier, context, std::move(fn));
}

const fw::ObservableNotifier *Translations::localeNotifier()
{
    return &state().notifier;
}
