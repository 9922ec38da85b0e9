#pragma once

#include <QLocale>
#include <QStringList>

/// Qt's own texts (file dialogs, standard buttons, the text fields' context menus) in the
/// interface language, from the catalogues Qt installs beside itself.
class QtTranslations {
public:
    /// Replaces the catalogues of the language before with those of `locale`; a language Qt has no
    /// catalogue for leaves Qt's English. Needs the application object (does nothing without one).
    static void install(const QLocale &locale);
    /// The catalogues installed now, by file name without the suffix ("qtbase_zh_CN").
    static QStringList installed();
};
