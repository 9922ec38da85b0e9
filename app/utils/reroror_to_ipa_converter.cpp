/*
 * Turns Cyrillic text into bracketed IPA in two passes. The first lower-cases the text, takes out
 * stress marks and settles the indexes of the stressed vowel and the vowel before it. The second
 * picks each sound from the letter, its neighbours and those two indexes. The indexes refer to the
 * mark-free copy, so the first pass must be complete before the second starts.
 */
#include "utils/reroror_to_ipa_converter.h"

#include <QHash>

namespace {

const QString kVowels = QStringLiteral(u"аоуыэяёюие");
const QString kSoftVowels = QStringLiteral(u"яёюие");
const QString kAlwaysHard = QStringLiteral(u"жшц");
const QString kAlwaysSoft = QStringLiteral(u"чщй");
constexpr char16_t kHardSign = u'ъ';
constexpr char16_t kSoftSign = u'ь';
constexpr char16_t kCombiningAcute = 0x0301;
constexpr char16_t kApostrophe = u'\'';

const QHash<QChar, QString> &consonants()
{
    static const QHash<QChar, QString> table{
        {u'б', QStringLiteral("b")},  {u'п', QStringLiteral("p")},       {u'в', QStringLiteral("v")},
        {u'ф', QStringLiteral("f")},  {u'г', QStringLiteral("g")},       {u'к', QStringLiteral("k")},
        {u'д', QStringLiteral("d")},  {u'т', QStringLiteral("t")},       {u'ж', QStringLiteral(u"ʐ")},
        {u'ш', QStringLiteral(u"ʂ")}, {u'з', QStringLiteral("z")},
        {u'с', QStringLiteral("s")},  {u'л', QStringLiteral("l")},       {u'м', QStringLiteral("m")},
        {u'н', QStringLiteral("n")},  {u'р', QStringLiteral("r")},       {u'х', QStringLiteral("x")},
        {u'ц', QStringLiteral("ts")}, {u'ч', QStringLiteral(u"tɕ")},     {u'щ', QStringLiteral(u"ɕː")},
        {u'й', QStringLiteral("j")},
    };
    return table;
}

// Sounds for a consonant that ends the text; one without an entry here keeps its usual sound.
const QHash<QChar, QString> &devoiced()
{
    static const QHash<QChar, QString> table{
        {u'б', QStringLiteral("p")}, {u'в', QStringLiteral("f")},      {u'г', QStringLiteral("k")},
        {u'д', QStringLiteral("t")}, {u'ж', QStringLiteral(u"ʂ")}, {u'з', QStringLiteral("s")},
    };
    return table;
}

bool isVowel(QChar c) { return kVowels.contains(c); }
bool isConsonant(QChar c) { return consonants().contains(c); }
bool isSign(QChar c) { return c == kHardSign || c == kSoftSign; }

// Gives the sound of one vowel. Unstressed а and о become ɐ just before the stressed vowel and ə
// elsewhere.
QString vowelPiece(QChar v, bool stressed, bool pretonic, bool afterConsonant, bool afterHard)
{
    switch (v.unicode()) {
    case u'а':
        return stressed ? QStringLiteral("a") : pretonic ? QStringLiteral(u"ɐ") : QStringLiteral(u"ə");
    case u'о':
        return stressed ? QStringLiteral("o") : pretonic ? QStringLiteral(u"ɐ") : QStringLiteral(u"ə");
    case u'у':
        return QStringLiteral("u");
    case u'ы':
        return QStringLiteral(u"ɨ");
    case u'э':
        return QStringLiteral(u"ɛ");
    case u'и':
        return afterHard ? QStringLiteral(u"ɨ") : QStringLiteral("i");
    case u'я':
        if (afterConsonant)
            return stressed ? QStringLiteral("a") : QStringLiteral(u"ɪ");
        return stressed ? QStringLiteral("ja") : QStringLiteral(u"jɪ");
    case u'е':
        // Tested before afterConsonant, which also holds after ж, ш and ц: unstressed е gives ɨ
        // here, not ɪ.
        if (afterHard)
            return stressed ? QStringLiteral("e") : QStringLiteral(u"ɨ");
        if (afterConsonant)
            return stressed ? QStringLiteral("e") : QStringLiteral(u"ɪ");
        return stressed ? QStringLiteral("je") : QStringLiteral(u"jɪ");
    case u'ё':
        return afterConsonant ? QStringLiteral("o") : QStringLiteral("jo");
    case u'ю':
        return afterConsonant ? QStringLiteral("u") : QStringLiteral("ju");
    default:
        return QString(v);
    }
}

} // namespace

QString RerororToIpaConverter::convertToIpa(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Bracketed text passes through, so converting a result again changes nothing.
    if (text.startsWith(u'[') && text.endsWith(u']'))
        return text;

    const QString lower = text.toLower();
    QString letters;
    letters.reserve(lower.size());
    qsizetype stress = -1;
    for (const QChar c : lower) {
        if (c == kCombiningAcute || c == kApostrophe) {
            // A mark only counts right after a vowel; elsewhere it is dropped.
            if (!letters.isEmpty() && isVowel(letters.back()))
                stress = letters.size() - 1;
            continue;
        }
        // ё counts as stressed unless a stress is already known; size() is the index it is about
        // to take. A mark on a later vowel still replaces it.
        if (c == u'ё' && stress < 0)
            stress = letters.size();
        letters.append(c);
    }
    // A lone vowel needs no mark. With several and none marked, stress stays -1 and they are all
    // treated as unstressed.
    if (stress < 0) {
        qsizetype vowelCount = 0;
        qsizetype lastVowel = -1;
        for (qsizetype i = 0; i < letters.size(); ++i) {
            if (isVowel(letters[i])) {
                ++vowelCount;
                lastVowel = i;
            }
        }
        if (vowelCount == 1)
            stress = lastVowel;
    }
    // Without a stress the loop starts at -2 and never runs. "вода'" gives stress 3 and pretonic
    // 1, hence [vɐda]; without the mark the result is [vədə].
    qsizetype pretonic = -1;
    for (qsizetype i = stress - 1; i >= 0; --i) {
        if (isVowel(letters[i])) {
            pretonic = i;
            break;
        }
    }

    const qsizetype n = letters.size();
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = letters[i];
        const QChar prev = i > 0 ? letters[i - 1] : QChar();
        const QChar next = i + 1 < n ? letters[i + 1] : QChar();
        // Signs are silent but must stay in the letters: ь softens the consonant before it, and
        // after either sign я reads as ja or jɪ, not as after a consonant.
        if (isSign(c))
            continue;
        if (isConsonant(c)) {
            QString piece = consonants().value(c);
            // Only the end of the whole text counts, not the end of each word in it; one closing
            // sign is looked past.
            const bool final = i == n - 1 || (i == n - 2 && isSign(letters[n - 1]));
            if (final && devoiced().contains(c))
                piece = devoiced().value(c);
            // Tests the original letter, so a devoiced one is softened too: in "кровь" the в
            // becomes f, then fʲ, giving [krofʲ].
            if (!kAlwaysHard.contains(c) && !kAlwaysSoft.contains(c)
                && (next == kSoftSign || (!next.isNull() && kSoftVowels.contains(next))))
                piece.append(QChar(0x02B2));
            out.append(piece);
            continue;
        }
        if (isVowel(c)) {
            const bool afterConsonant = i > 0 && isConsonant(prev);
            const bool afterHard = i > 0 && kAlwaysHard.contains(prev);
            out.append(vowelPiece(c, i == stress, stress >= 0 && i == pretonic, afterConsonant, afterHard));
            continue;
        }
        out.append(c);
    }
    out.append(u']');
    return out;
}
