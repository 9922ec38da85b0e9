#pragma once

#include <QString>

/// The translated texts the pages read, translated once with the locale current at first use.
/// The language switch drops the cached instance, so the next read translates again.
class Strings {
public:
    QString editProfile;
    QString logOut;
    QString search;
    QString setting;
    QString signIn;
    QString switchLanguage;

    static const Strings &s();
    static void drop();

private:
    Strings();
};
