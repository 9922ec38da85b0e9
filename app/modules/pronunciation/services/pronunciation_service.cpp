/*
 * Builds the hub's three content lists from two sources. The syllable combinations are computed
 * from a compiled-in table of consonant rows plus a vowel-to-IPA lookup. Rules and questions are
 * read from a JSON resource, which is opened and parsed again on each call. When that resource
 * can't be opened or parsed, both lists come back empty instead of raising an error.
 */
#include "modules/pronunciation/services/pronunciation_service.h"

#include "utils/log_utils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString pronunciationContentResource = QStringLiteral(":/phonetics/pronunciation_content.json");

// The strings are UTF-8 literals, so they need QString::fromUtf8 before being split into letters:
// a Cyrillic letter takes two bytes here but a single QChar.
struct SyllableRow {
    const char *consonant;
    const char *ipa;
    const char *vowels;
};

// Consonants in table order, each with its IPA and the vowels it is combined with.
const SyllableRow pronunciationSyllableRows[] = {
    { "б", "b", "аоуыэяё" },
    { "д", "d", "аоуыэяё" },
    { "с", "s", "аоуыэяё" },
    { "к", "k", "аоуыэяё" },
    { "м", "m", "аоуыэяё" },
    { "н", "n", "аоуыэяё" },
    { "р", "r", "аоуыэяё" },
    { "л", "l", "аоуыэяё" },
    { "в", "v", "аоуыэяё" },
    { "п", "p", "аоуыэяё" },
    { "т", "t", "аоуыэяё" },
    { "г", "g", "аоуыэяё" },
    { "з", "z", "аоуыэяё" },
    { "ф", "f", "аоуыэяё" },
    { "х", "x", "аоуыэяё" },
    { "ц", "ts", "аоуыэ" },
    { "ж", "ʐ", "аоуыэ" },
    { "ч", "ʨ", "аоуыэ" },
    { "ш", "ʂ", "аоуыэ" },
    { "щ", "ɕː", "аоуие" },
};

// я and ё carry the softness mark ʲ in their own IPA, so it lands right after the consonant when
// the two are joined: "b" + "ʲa" for "бя". A vowel not listed gives an empty string.
QString pronunciationVowelIpa(const QString &vowel)
{
    static const QHash<QString, QString> table = {
        { QStringLiteral("а"), QStringLiteral("a") },
        { QStringLiteral("о"), QStringLiteral("o") },
        { QStringLiteral("у"), QStringLiteral("u") },
        { QStringLiteral("ы"), QStringLiteral("y") },
        { QStringLiteral("э"), QStringLiteral("e") },
        { QStringLiteral("я"), QStringLiteral("ʲa") },
        { QStringLiteral("ё"), QStringLiteral("ʲo") },
        { QStringLiteral("и"), QStringLiteral("i") },
        { QStringLiteral("е"), QStringLiteral("e") },
    };
    return table.value(vowel);
}

// Failure to open is logged and gives an empty object. Text that isn't valid JSON also ends as an
// empty object, but without a log line. In both cases the callers' loops simply run zero times.
QJsonObject pronunciationContent()
{
    QFile file(pronunciationContentResource);
    if (!file.open(QIODevice::ReadOnly)) {
        LogUtils::printLog(QStringLiteral("PronunciationService"), QStringLiteral("内置发音内容缺失"));
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Any name other than the two tested, including an empty one from a missing key, falls back to
// basic.
RuleCategory pronunciationCategory(const QString &name)
{
    if (name == QLatin1String("advanced"))
        return RuleCategory::advanced;
    if (name == QLatin1String("special"))
        return RuleCategory::special;
    return RuleCategory::basic;
}

} // namespace

QList<PronunciationCombination> PronunciationService::getPronunciationCombinations() const
{
    QList<PronunciationCombination> out;
    // The row table yields 15×7 + 5×5 = 130 syllables; a changed row only makes this hint less
    // exact.
    out.reserve(130);
    for (const SyllableRow &row : pronunciationSyllableRows) {
        const QString consonant = QString::fromUtf8(row.consonant);
        // ч and щ count as soft before any vowel, the other consonants only before я and ё. So
        // "ча" is soft, "ша" is not, and "бя" is.
        const bool alwaysSoft = consonant == QStringLiteral("ч") || consonant == QStringLiteral("щ");
        for (const QChar v : QString::fromUtf8(row.vowels)) {
            const QString vowel(v);
            PronunciationCombination c;
            c.syllable = consonant + vowel;
            // For "шу" this joins "ʂ" and "u" into "[ʂu]".
            c.ipa = QLatin1Char('[') + QString::fromUtf8(row.ipa) + pronunciationVowelIpa(vowel) + QLatin1Char(']');
            c.isSoft = alwaysSoft || vowel == QStringLiteral("я") || vowel == QStringLiteral("ё");
            c.consonant = consonant;
            c.vowel = vowel;
            out.append(c);
        }
    }
    return out;
}

QList<PronunciationRule> PronunciationService::getPronunciationRules() const
{
    QList<PronunciationRule> out;
    // The loop keeps the array returned by toArray() alive, and that array shares ownership of its
    // data, so the temporary root object may go away before the first pass.
    for (const QJsonValue &value : pronunciationContent().value(QLatin1String("rules")).toArray()) {
        const QJsonObject o = value.toObject();
        // Fields are read leniently: a missing key or wrong kind becomes an empty string or 0, and
        // the record is still appended. Array order is kept.
        PronunciationRule r;
        r.id = o.value(QLatin1String("id")).toString();
        r.title = o.value(QLatin1String("title")).toString();
        r.categoryLabel = o.value(QLatin1String("categoryLabel")).toString();
        r.description = o.value(QLatin1String("description")).toString();
        r.category = pronunciationCategory(o.value(QLatin1String("category")).toString());
        r.level = o.value(QLatin1String("level")).toInt();
        r.content = o.value(QLatin1String("content")).toString();
        for (const QJsonValue &e : o.value(QLatin1String("examples")).toArray()) {
            const QJsonObject x = e.toObject();
            // The values are matched to the example's fields by position, so this order must stay
            // in step with the struct's declaration.
            r.examples.append({ x.value(QLatin1String("label")).toString(), x.value(QLatin1String("text")).toString(),
                x.value(QLatin1String("ipa")).toString(), x.value(QLatin1String("translation")).toString() });
        }
        out.append(r);
    }
    return out;
}

QList<PronunciationQuestion> PronunciationService::getPracticeQuestions() const
{
    QList<PronunciationQuestion> out;
    for (const QJsonValue &value : pronunciationContent().value(QLatin1String("questions")).toArray()) {
        const QJsonObject o = value.toObject();
        PronunciationQuestion q;
        q.id = o.value(QLatin1String("id")).toString();
        q.question = o.value(QLatin1String("question")).toString();
        q.difficulty = o.value(QLatin1String("difficulty")).toInt();
        for (const QJsonValue &e : o.value(QLatin1String("options")).toArray()) {
            const QJsonObject x = e.toObject();
            // An isCorrect that is missing or not a boolean reads as false, and these values are
            // positional too.
            q.options.append({ x.value(QLatin1String("id")).toString(), x.value(QLatin1String("text")).toString(),
                x.value(QLatin1String("isCorrect")).toBool() });
        }
        out.append(q);
    }
    return out;
}
