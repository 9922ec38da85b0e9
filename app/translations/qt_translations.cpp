/*
 * Loads Qt's own message catalogues for a locale and installs them in the application, remembering
 * them so that the next switch can take them out first. The list holds guarded pointers because
 * the translators are children of the application object and may be destroyed along with it.
 */
#include "translations/qt_translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QPointer>
#include <QTranslator>

namespace {

// The modules whose widgets the app shows: the base (dialogs, menus, buttons), multimedia's
// errors, the web view's menus.
const char *const kCatalogues[] = { "qtbase", "qtmultimedia", "qtwebengine" };

QList<QPointer<QTranslator>> &installedTranslators()
{
    static QList<QPointer<QTranslator>> translators;
    return translators;
}

} // namespace

void QtTranslations::install(const QLocale &locale)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The old translators go first; otherwise a text missing from the new language's catalogues
    // would still be found in the previous language.
    for (const QPointer<QTranslator> &old : std::as_const(installedTranslators())) {
        if (old) {
            QCoreApplication::removeTranslator(old);
            delete old.data();
        }
    }
    installedTranslators().clear();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : kCatalogues) {
        auto *translator = new QTranslator(app);
        // A catalogue that loads but holds no texts is treated like a missing one, so it is
        // neither installed nor reported by installed().
        if (!translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)
            || translator->isEmpty()) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        installedTranslators().append(translator);
    }
}

QStringList QtTranslations::installed()
{
    QStringList names;
    for (const QPointer<QTranslator> &translator : std::as_const(installedTranslators())) {
        if (translator)
            names.append(QFileInfo(translator->filePath()).completeBaseName());
    }
    return names;
}
