#pragma once

#include <QString>

/// OpenCorpora tags to the Chinese names shown to learners; pure static lookups.
class MorphologyTranslator {
public:
    /// 1..6 for nomn, gent, datv, accs, ablt, loct (any letter case); 99 otherwise, so others sort last.
    static int getCaseOrder(const QString &tag);
    /// Name of the upper-cased tag, or the tag unchanged.
    static QString translatePos(const QString &tag);
    /// Exact key first, then the lower-cased key ("Supr" and "supr" differ), else the tag unchanged.
    static QString translateGrammeme(const QString &tag);
    static QString translateCase(const QString &tag);
    static QString translateGender(const QString &tag);
    static QString translateTense(const QString &tag);
    static QString translatePerson(const QString &tag);
};
