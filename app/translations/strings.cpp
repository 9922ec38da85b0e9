/*
 * Keeps one set of translated texts, built through Translations::tr on the first call of s() and
 * built anew after drop(). A reference obtained from s() dangles once drop() has run, so fetch it
 * again after a language switch instead of storing it.
 */
#include "translations/strings.h"

#include "translations/translations.h"

#include <memory>

namespace {
std::unique_ptr<Strings> &cached()
{
    static std::unique_ptr<Strings> instance;
    return instance;
}
} // namespace

Strings::Strings()
    : editProfile(Translations::tr(QStringLiteral("edit profile"))),
      logOut(Translations::tr(QStringLiteral("log out"))),
      search(Translations::tr(QStringLiteral("search"))),
      setting(Translations::tr(QStringLiteral("setting"))),
      signIn(Translations::tr(QStringLiteral("sign in"))),
      switchLanguage(Translations::tr(QStringLiteral("switchLanguage")))
{
}

const Strings &Strings::s()
{
    auto &instance = cached();
    if (!instance)
        instance.reset(new Strings);
    return *instance;
}

void Strings::drop()
{
    cached().reset();
}
