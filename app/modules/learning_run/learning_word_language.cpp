/*
 * Classifies a text by scanning its characters and reads a per-user flag from the preferences;
 * none of the functions keeps state.
 */
#include "modules/learning_run/learning_word_language.h"

#include "framework/container.h"
#include "global/user_manager.h"
#include "utils/sp_service.h"

#include <exception>

namespace LearningWordLanguage {

bool hasCyrillic(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ё and Ё lie outside the contiguous а–я and А–Я ranges in Unicode, so they are tested
        // separately.
        if ((u >= u'а' && u <= u'я') || (u >= u'А' && u <= u'Я') || u == u'ё' || u == u'Ё')
            return true;
    }
    return false;
}

QString languageOf(const QString &text)
{
    // One Russian letter is enough for "ru"; an empty text gives "zh".
    return hasCyrillic(text) ? QStringLiteral("ru") : QStringLiteral("zh");
}

bool userSwitch(const QString &name)
{
    try {
        SpService *prefs = fw::Container::instance().tryFind<SpService>();
        return prefs && prefs->getBool(UserManager::instance().getUserid() + name, false);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace LearningWordLanguage
