/*
 * Keeps the current locale and the notifier of its changes in one static state, and passes text
 * lookups on to the tables with that locale. A switch stores the locale, then updates Qt's default
 * and Qt's catalogues, and notifies last, so a listener that reads texts in its callback already
 * gets the new language.
 */
#include "translations/translations.h"

#include "translations/app_translations.h"
#include "translations/qt_translations.h"

namespace {

struct TranslationsState {
    // Chinese until the app applies the learner's choice, whatever the system's locale.
    QLocale locale = QLocale(QLocale::Chinese, QLocale::China);
    fw::ObservableNotifier notifier;
};

TranslationsState &translationsState()
{
    static TranslationsState s;
    return s;
}

} // namespace

QLocale Translations::locale()
{
    return translationsState().locale;
}

void Translations::updateLocale(const QLocale &locale)
{
    TranslationsState &s = translationsState();
    s.locale = locale;
    QLocale::setDefault(locale);
    QtTranslations::install(locale);
    s.notifier.notify();
}

QString Translations::tr(const QString &key)
{
    return AppTranslations::translate(key, translationsState().locale);
}

fw::Worker Translations::onLocaleChanged(QObject *context, std::function<void()> fn)
{
    return fw::detail::listen(&translationsState().notifier, context, std::move(fn));
}

const fw::ObservableNotifier *Translations::localeNotifier()
{
    return &translationsState().notifier;
}
