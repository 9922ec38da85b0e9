/*
 * Turns a syllable typed in Cyrillic into the candidate paths of its recording. The path lookup
 * first asks for the romanised name, which comes from a table of 130 syllables put together from
 * separate consonant and vowel tables. A text outside that table gets no name and therefore no
 * paths. For a known syllable, the consonant picks both the folder and the extension to try first,
 * with the other extension as fallback. The tables are function-local statics, built on first use
 * and only read afterwards.
 */
#include "modules/pronunciation/services/pronunciation_audio_mapper.h"

#include <QHash>

namespace {

// Returns a reference to a static table, so callers may hold it for the life of the program and no
// copy is made per lookup.
const QHash<QString, QString> &mapperConsonantNames()
{
    static const QHash<QString, QString> table = {
        { QStringLiteral("б"), QStringLiteral("b") },
        { QStringLiteral("д"), QStringLiteral("d") },
        { QStringLiteral("с"), QStringLiteral("s") },
        { QStringLiteral("к"), QStringLiteral("k") },
        { QStringLiteral("м"), QStringLiteral("m") },
        { QStringLiteral("н"), QStringLiteral("n") },
        { QStringLiteral("р"), QStringLiteral("r") },
        { QStringLiteral("л"), QStringLiteral("l") },
        { QStringLiteral("в"), QStringLiteral("v") },
        { QStringLiteral("п"), QStringLiteral("p") },
        { QStringLiteral("т"), QStringLiteral("t") },
        { QStringLiteral("г"), QStringLiteral("g") },
        { QStringLiteral("з"), QStringLiteral("z") },
        { QStringLiteral("ф"), QStringLiteral("f") },
        { QStringLiteral("х"), QStringLiteral("kh") },
        { QStringLiteral("ц"), QStringLiteral("ts") },
        { QStringLiteral("ж"), QStringLiteral("zh") },
        { QStringLiteral("ч"), QStringLiteral("ch") },
        { QStringLiteral("ш"), QStringLiteral("sh") },
        { QStringLiteral("щ"), QStringLiteral("shch") },
    };
    return table;
}

// Both э and е become "e". The names still don't clash, because no consonant is combined with
// both: щ takes е, the others take э.
const QHash<QString, QString> &mapperVowelNames()
{
    static const QHash<QString, QString> table = {
        { QStringLiteral("а"), QStringLiteral("a") },
        { QStringLiteral("о"), QStringLiteral("o") },
        { QStringLiteral("у"), QStringLiteral("u") },
        { QStringLiteral("ы"), QStringLiteral("y") },
        { QStringLiteral("э"), QStringLiteral("e") },
        { QStringLiteral("я"), QStringLiteral("ya") },
        { QStringLiteral("ё"), QStringLiteral("yo") },
        { QStringLiteral("и"), QStringLiteral("i") },
        { QStringLiteral("е"), QStringLiteral("e") },
    };
    return table;
}

// The syllables of the table: 15 consonants with seven vowels, ц ж ч ш with five, щ with its own five.
const QHash<QString, QString> &syllableAudioNames()
{
    // The lambda runs once, on the first call, and its result stays as the constant table: 15×7 +
    // 4×5 + 5 = 130 entries.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        const QString common = QStringLiteral("бдскмнрлвптгзфх");
        // Each name is the consonant's part followed by the vowel's, so "мя" gives "m" + "ya" =
        // "mya".
        for (const QChar c : common)
            for (const QChar v : QStringLiteral("аоуыэяё"))
                out.insert(
                    QString(c) + v, mapperConsonantNames().value(QString(c)) + mapperVowelNames().value(QString(v)));
        for (const QChar c : QStringLiteral("цжчш"))
            for (const QChar v : QStringLiteral("аоуыэ"))
                out.insert(
                    QString(c) + v, mapperConsonantNames().value(QString(c)) + mapperVowelNames().value(QString(v)));
        // щ is the one consonant here that pairs with и and е, so it can't share either loop
        // above.
        for (const QChar v : QStringLiteral("аоуие"))
            out.insert(QStringLiteral("щ") + v, QStringLiteral("shch") + mapperVowelNames().value(QString(v)));
        return out;
    }();
    return table;
}

// The extension tried first for a consonant's syllables; "mp3" for a consonant not listed.
QString consonantAudioFormat(const QString &consonant)
{
    static const QHash<QString, QString> table = {
        { QStringLiteral("б"), QStringLiteral("mp3") },
        { QStringLiteral("в"), QStringLiteral("wav") },
        { QStringLiteral("д"), QStringLiteral("mp3") },
        { QStringLiteral("ж"), QStringLiteral("wav") },
        { QStringLiteral("з"), QStringLiteral("mp3") },
        { QStringLiteral("к"), QStringLiteral("mp3") },
        { QStringLiteral("л"), QStringLiteral("wav") },
        { QStringLiteral("м"), QStringLiteral("wav") },
        { QStringLiteral("н"), QStringLiteral("wav") },
        { QStringLiteral("п"), QStringLiteral("mp3") },
        { QStringLiteral("р"), QStringLiteral("wav") },
        { QStringLiteral("с"), QStringLiteral("mp3") },
        { QStringLiteral("т"), QStringLiteral("mp3") },
        { QStringLiteral("ф"), QStringLiteral("wav") },
        { QStringLiteral("х"), QStringLiteral("wav") },
        { QStringLiteral("ц"), QStringLiteral("wav") },
        { QStringLiteral("ч"), QStringLiteral("wav") },
        { QStringLiteral("ш"), QStringLiteral("wav") },
        { QStringLiteral("щ"), QStringLiteral("wav") },
        { QStringLiteral("г"), QStringLiteral("mp3") },
    };
    return table.value(consonant, QStringLiteral("mp3"));
}

} // namespace

QString PronunciationAudioMapper::audioName(const QString &syllable)
{
    // Lower-casing lets "БА" and "Ба" find the entry for "ба". Nothing is trimmed, so a text with
    // a surrounding space gets the empty string.
    return syllableAudioNames().value(syllable.toLower());
}

QStringList PronunciationAudioMapper::getAudioPaths(const QString &text)
{
    const QString name = audioName(text);
    if (name.isEmpty())
        return {};
    // A non-empty name proves that the lower-cased text is one of the two-letter keys, so its
    // first character is the consonant. Taken before the check above, it could be empty or any
    // character.
    const QString consonant = text.left(1).toLower();
    const QString ext = consonantAudioFormat(consonant);
    const QString other = ext == QStringLiteral("mp3") ? QStringLiteral("wav") : QStringLiteral("mp3");
    // The folder keeps the Cyrillic letter while the file name is romanised: "Ша" gives the stem
    // "rupd/ш/sha.", then "wav" first and "mp3" second. Whether either file exists is not checked
    // here.
    const QString stem = QStringLiteral("rupd/") + consonant + QLatin1Char('/') + name + QLatin1Char('.');
    return { stem + ext, stem + other };
}
