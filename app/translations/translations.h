#pragma once

#include "framework/observable.h"

#include <QLocale>
#include <QString>

#include <functional>

/// The interface language of the running application and the lookup of translated texts.
/// Pages that show translated texts re-read them on `onLocaleChanged`.
class Translations {
public:
    /// The application's locale; the system locale until `updateLocale` is called.
    static QLocale locale();
    /// Switches the interface language at once (also QLocale's default) and notifies the pages.
    static void updateLocale(const QLocale &locale);

    /// `key` translated with the current locale (AppTranslations' lookup rule).
    static QString tr(const QString &key);

    /// Calls `fn` after every locale change while `context` lives.
    static fw::Worker onLocaleChanged(QObject *context, std::function<void()> fn);
    static const fw::ObservableNotifier *localeNotifier();
};
