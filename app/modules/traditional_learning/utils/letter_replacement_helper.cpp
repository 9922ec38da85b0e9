/*
 * Makes the answer options for a spelling question from one word. generateOptionsWithVariants
 * collects up to four different spellings: first the word, then letter swaps from
 * generateWordVariant, and, if those run short, the word with an ending added. The swaps depend
 * only on the word and the attempt number, so a word yields the same set of forms each time; only
 * the closing shuffle varies their order.
 */
#include "modules/traditional_learning/utils/letter_replacement_helper.h"

#include "modules/learning_run/learning_shuffle.h"
#include "widgets/effects/effect_random.h"

#include <QList>

#include <random>

namespace {

constexpr int kLetterVariantAttempts = 50;
constexpr int kLetterOptionCount = 4;

// Our own index draw, so one word and one seed give the same form with any standard library.
int letterDraw(std::mt19937 &generator, int bound)
{
    // The bound must be above zero; the result lies between 0 and bound - 1. The number sequence
    // of mt19937 is fixed by the C++ standard, while that of its distributions is not.
    return int(generator() % quint32(bound));
}

// Ignores case, so two options never differ merely in capitals.
bool letterListHolds(const QStringList &list, const QString &text)
{
    for (const QString &entry : list)
        if (entry.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

const QHash<QChar, QString> &LetterReplacementHelper::confusionTable()
{
    static const QHash<QChar, QString> table = [] {
        const QList<QPair<QChar, QString>> rows = {
            { u'а', QStringLiteral("оея") },
            { u'о', QStringLiteral("аеё") },
            { u'е', QStringLiteral("иаэ") },
            { u'и', QStringLiteral("еый") },
            { u'у', QStringLiteral("юо") },
            { u'ы', QStringLiteral("ие") },
            { u'э', QStringLiteral("еа") },
            { u'я', QStringLiteral("ае") },
            { u'ё', QStringLiteral("ое") },
            { u'ю', QStringLiteral("уя") },
            { u'н', QStringLiteral("мт") },
            { u'м', QStringLiteral("нл") },
            { u'т', QStringLiteral("дп") },
            { u'д', QStringLiteral("тб") },
            { u'п', QStringLiteral("бт") },
            { u'б', QStringLiteral("пд") },
            { u'в', QStringLiteral("фб") },
            { u'ф', QStringLiteral("вп") },
            { u'г', QStringLiteral("кх") },
            { u'к', QStringLiteral("гх") },
            { u'х', QStringLiteral("кг") },
            { u'л', QStringLiteral("мн") },
            { u'р', QStringLiteral("лп") },
            { u'с', QStringLiteral("зц") },
            { u'з', QStringLiteral("сж") },
            { u'ж', QStringLiteral("шз") },
            { u'ш', QStringLiteral("щж") },
            { u'щ', QStringLiteral("шч") },
            { u'ч', QStringLiteral("щц") },
            { u'ц', QStringLiteral("сч") },
            { u'й', QStringLiteral("иь") },
            { u'ь', QStringLiteral("ъй") },
            { u'ъ', QStringLiteral("ь") },
        };
        QHash<QChar, QString> out;
        for (const auto &[letter, replacements] : rows)
            out.insert(letter, replacements);
        return out;
    }();
    return table;
}

const QStringList &LetterReplacementHelper::endings()
{
    static const QStringList list = { "а", "о", "у", "ы", "и", "е", "ь", "я", "ам", "ами", "ах", "ей", "ем", "ов" };
    return list;
}

// Draws one or two positions, then a replacement for each, all from one seeded generator. The
// order of the draws is part of the result: changing it changes the forms for a given seed.
QString LetterReplacementHelper::generateWordVariant(const QString &word, int seed)
{
    const qsizetype length = word.size();
    if (length < 3)
        return QString();
    QString out = word;
    std::mt19937 generator{ static_cast<std::mt19937::result_type>(seed) };
    const int changes = letterDraw(generator, 2) + 1;
    // The first letter is left out. For five letters this is 4, and 1 plus a draw of 0 to 3 gives
    // positions 1 to 4.
    const int positionsAvailable = int(length - 1);
    QList<int> positions;
    // Repeated positions are drawn again. From three letters up there are at least two positions,
    // so the loop can reach either count.
    while (positions.size() < changes && positions.size() < positionsAvailable) {
        const int position = 1 + letterDraw(generator, positionsAvailable);
        if (!positions.contains(position))
            positions.append(position);
    }
    const QHash<QChar, QString> &table = confusionTable();
    for (int position : positions) {
        const QChar original = out.at(position);
        const auto found = table.constFind(original.toLower());
        // A character without a row stays as it is, so the result may equal the word; the caller
        // filters that out.
        if (found == table.constEnd())
            continue;
        const QChar replacement = found->at(letterDraw(generator, int(found->size())));
        // Keeps the case of the letter replaced: "дом" with position 1 and draw 0 becomes "дам",
        // and "дОм" becomes "дАм".
        out[position] = original == original.toUpper() ? replacement.toUpper() : replacement;
    }
    return out;
}

QStringList LetterReplacementHelper::generateOptionsWithVariants(const QString &word, EffectRandom *random)
{
    QStringList options{ word };
    // The attempt number is the seed, so each try gives its own form. The limit ends the search
    // for words with few swappable letters.
    for (int attempt = 1; attempt <= kLetterVariantAttempts && options.size() < kLetterOptionCount; ++attempt) {
        const QString variant = generateWordVariant(word, attempt);
        if (variant.isEmpty() || variant.compare(word, Qt::CaseInsensitive) == 0 || letterListHolds(options, variant))
            continue;
        options.append(variant);
    }
    // For "он" each attempt returns "", being too short, and the endings fill up to "он", "она",
    // "оно", "ону".
    for (const QString &ending : endings()) {
        if (options.size() >= kLetterOptionCount)
            break;
        const QString form = word + ending;
        if (!letterListHolds(options, form))
            options.append(form);
    }
    // A generator passed in makes the order repeatable. Callers must find the right answer by its
    // text, as its place is no longer known.
    if (random) {
        learningShuffle(options, *random);
    } else {
        EffectRandom own;
        learningShuffle(options, own);
    }
    return options;
}
