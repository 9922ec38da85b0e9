/*
 * Chooses wrong options that resemble the right answer in part of speech, layout, number of senses
 * and length. Candidates are first reduced to distinct texts of a matching part of speech, then
 * sorted by closeness in length, and finally taken in that order if their layout fits and they are
 * neither blocked nor used before. Each pick is added to usedDistractors, so calls on one object
 * depend on earlier ones, and a later call may find fewer texts. Nothing is random: equal inputs
 * and an equal used set give equal results.
 */
#include "modules/learning_run/services/part_of_speech_distractor_generator.h"

#include "utils/log_utils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

void posDistractorLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("PartOfSpeechDistractorGenerator"), message);
}

// Matches a text that opens with a numbered sense, such as "1.苹果" or "1、苹果". A marker further in
// does not count, and something must follow the marker.
const QRegularExpression &posNumberedPattern()
{
    static const QRegularExpression re(QStringLiteral(u"^\\s*[1-9][\\.、]\\s*.+"));
    return re;
}

// Needs text after the separator, so "苹果，" does not match. Only the full-width comma and "、"
// separate; an ASCII comma does not.
const QRegularExpression &posSeparatedPattern()
{
    static const QRegularExpression re(QStringLiteral(u"[，、]\\s*.+"));
    return re;
}

const QRegularExpression &posSenseMarkerPattern()
{
    static const QRegularExpression re(QStringLiteral(u"[1-9][\\.、]"));
    return re;
}

const QRegularExpression &posSeparatorPattern()
{
    static const QRegularExpression re(QStringLiteral(u"[，、]"));
    return re;
}

// Each row holds the names of one part of speech in Chinese, English and tag form. Two labels are
// treated as alike when both hit the same row, so a new alias belongs in the row of its synonyms.
// Aliases are lower case because the labels are lower-cased before the lookup.
const QList<QStringList> &posCategories()
{
    static const QList<QStringList> categories = {
        { QStringLiteral("名词"), QStringLiteral("noun"), QStringLiteral("n.") },
        { QStringLiteral("动词"), QStringLiteral("verb"), QStringLiteral("v."), QStringLiteral("vi."),
            QStringLiteral("vt."), QStringLiteral("infn") },
        { QStringLiteral("形容词"), QStringLiteral("adjective"), QStringLiteral("adj."), QStringLiteral("a."),
            QStringLiteral("adjf"), QStringLiteral("adjs") },
        { QStringLiteral("副词"), QStringLiteral("adverb"), QStringLiteral("adv."), QStringLiteral("ad."),
            QStringLiteral("advb") },
        { QStringLiteral("代词"), QStringLiteral("pronoun"), QStringLiteral("pron"), QStringLiteral("npro") },
        { QStringLiteral("数词"), QStringLiteral("numeral"), QStringLiteral("num"), QStringLiteral("numr") },
        { QStringLiteral("介词"), QStringLiteral("preposition"), QStringLiteral("prep") },
        { QStringLiteral("连词"), QStringLiteral("conjunction"), QStringLiteral("conj") },
        { QStringLiteral("感叹词"), QStringLiteral("interjection"), QStringLiteral("intj") },
        { QStringLiteral("语气词"), QStringLiteral("particle"), QStringLiteral("prcl") },
    };
    return categories;
}

// Looks for the alias anywhere in the label, so a combined label such as "n. / adj." matches both
// the noun and the adjective row.
bool posContainsAlias(const QString &text, const QStringList &aliases)
{
    return std::any_of(aliases.begin(), aliases.end(), [&](const QString &alias) { return text.contains(alias); });
}

// A candidate with its sort keys worked out once, ahead of the sort. The distance is the absolute
// difference in length from the answer.
struct PosCandidate {
    QString text;
    bool exactLength = false;
    bool inWindow = false;
    int distance = 0;
};

} // namespace

bool PartOfSpeechDistractorGenerator::_hasNumberedFormat(const QString &text)
{
    return posNumberedPattern().match(text).hasMatch();
}

bool PartOfSpeechDistractorGenerator::_hasMultipleOptions(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    return _hasNumberedFormat(text) || posSeparatedPattern().match(text).hasMatch();
}

// Numbered texts are counted by their markers, and separators inside a sense are ignored: "1.红，红色
// 2.美丽" gives 2. Other texts are counted by their non-blank pieces: "苹果，梨" gives 2. Blank text
// gives 0, and a text of separators alone gives 1.
int PartOfSpeechDistractorGenerator::_getOptionCount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    if (_hasNumberedFormat(text)) {
        int markers = 0;
        auto it = posSenseMarkerPattern().globalMatch(text);
        while (it.hasNext()) {
            it.next();
            ++markers;
        }
        if (markers > 0)
            return markers;
    }
    int pieces = 0;
    for (const QString &piece : text.split(posSeparatorPattern()))
        if (!piece.trimmed().isEmpty())
            ++pieces;
    return pieces > 0 ? pieces : 1;
}

bool PartOfSpeechDistractorGenerator::_isSamePartOfSpeech(const QString &a, const QString &b)
{
    const QString left = a.toLower().trimmed();
    const QString right = b.toLower().trimmed();
    if (left == right)
        return true;
    for (const QStringList &aliases : posCategories())
        if (posContainsAlias(right, aliases) && posContainsAlias(left, aliases))
            return true;
    return false;
}

// Repeats the blank and answer checks that the selection loop has already made, so it stays a last
// guard if that loop is changed.
QStringList PartOfSpeechDistractorGenerator::_finalValidate(const QStringList &list, const QString &answer)
{
    QStringList out;
    const QString answerLower = answer.toLower();
    for (const QString &text : list)
        if (!text.trimmed().isEmpty() && text.toLower() != answerLower && text != answer)
            out.append(text);
    return out;
}

// Texts are stored exactly as given and looked up the same way, so a variant in other letter case
// is not held back by this set.
void PartOfSpeechDistractorGenerator::registerUsedDistractors(const QStringList &texts)
{
    for (const QString &text : texts)
        usedDistractors.insert(text);
}

QStringList PartOfSpeechDistractorGenerator::generateDistractors(
    const QList<LearningWordData> &candidates, const QSet<QString> &excluded, int count, const LearningWordData &word)
{
    const QString answer = word.translation();
    const QString answerLower = answer.toLower();
    const QString pos = word.partOfSpeech().value_or(QString()).toLower();
    const bool hasPos = !pos.isEmpty();
    const int length = int(answer.size());

    const bool answerNumbered = _hasNumberedFormat(answer);
    const bool answerMultiple = _hasMultipleOptions(answer);
    const int answerSenses = _getOptionCount(answer);

    QSet<QString> blocked = excluded;
    blocked.insert(answer);
    QSet<QString> blockedLower;
    for (const QString &text : blocked)
        blockedLower.insert(text.toLower());

    // With a known part of speech and an answer of one or two characters, the window is that exact
    // length. Otherwise it runs from 70% to 130%, both rounded up: length 5 gives 3.5 and 6.5, so
    // 4 to 7. The window only ranks candidates; texts outside it can still be chosen.
    const bool exactWindow = hasPos && length <= 2;
    const int low = exactWindow ? length : int(std::ceil(0.7 * length));
    const int high = exactWindow ? length : int(std::ceil(1.3 * length));

    QStringList texts;
    QSet<QString> seen;
    if (hasPos)
        posDistractorLog(QStringLiteral(" 为\"") + answer + QStringLiteral("\"(词性:") + pos
            + QStringLiteral(")从学习单词列表中生成干扰项"));
    for (const LearningWordData &candidate : candidates) {
        const QString t = candidate.translation();
        if (t.isEmpty() || t == answer || t.toLower() == answerLower)
            continue;
        // A word without a part of speech accepts candidates of every kind. Once it has one,
        // candidates that carry none are dropped.
        if (hasPos) {
            if (!candidate.partOfSpeech() || !_isSamePartOfSpeech(pos, candidate.partOfSpeech()->toLower()))
                continue;
        }
        if (seen.contains(t))
            continue;
        seen.insert(t);
        texts.append(t);
    }

    QList<PosCandidate> sorted;
    sorted.reserve(texts.size());
    for (const QString &t : texts) {
        const int l = int(t.size());
        sorted.append({ t, l == length, l >= low && l <= high, std::abs(l - length) });
    }
    // Texts inside the window come first, then the smaller distance. For an answer of length 5,
    // lengths 3 and 7 are both 2 away, but 7 lies in the window and precedes 3. The stable sort
    // leaves ties in candidate order, which keeps the result repeatable.
    std::stable_sort(sorted.begin(), sorted.end(), [exactWindow](const PosCandidate &a, const PosCandidate &b) {
        if (exactWindow && a.exactLength != b.exactLength)
            return a.exactLength;
        if (a.inWindow != b.inWindow)
            return a.inWindow;
        return a.distance < b.distance;
    });

    QStringList result;
    QSet<QString> chosenLower;
    for (const PosCandidate &c : sorted) {
        // Checked before each pick, so a count of 0 or less returns nothing and marks nothing as
        // used.
        if (result.size() >= count)
            break;
        const QString &t = c.text;
        // The layout must match in full: for "苹果，梨" only unnumbered texts with exactly two pieces
        // pass, even if that leaves the result short.
        if (_hasNumberedFormat(t) != answerNumbered || _hasMultipleOptions(t) != answerMultiple)
            continue;
        if (answerMultiple && _getOptionCount(t) != answerSenses)
            continue;
        const QString lower = t.toLower();
        if (t.trimmed().isEmpty() || lower == answerLower || t == answer)
            continue;
        if (blockedLower.contains(lower) || blocked.contains(t))
            continue;
        if (usedDistractors.contains(t))
            continue;
        // Catches texts that differ only in letter case, which the exact comparison during
        // collection lets through.
        if (chosenLower.contains(lower))
            continue;
        result.append(t);
        usedDistractors.insert(t);
        chosenLower.insert(lower);
    }

    if (hasPos && result.size() < count)
        posDistractorLog(QStringLiteral(" 警告：无法找到足够的同词性干扰项 (") + word.partOfSpeech().value_or(QString())
            + QStringLiteral(")，已找到 ") + QString::number(result.size()) + QStringLiteral(" 个，需要 ")
            + QString::number(count) + QStringLiteral(" 个"));

    const QStringList validated = _finalValidate(result, answer);
    if (!validated.isEmpty()) {
        QStringList lengths;
        for (const QString &t : validated)
            lengths.append(QString::number(t.size()));
        posDistractorLog(QStringLiteral(" 最终选择的干扰项长度: 正确答案\"") + answer + QStringLiteral("\"(")
            + QString::number(length) + QStringLiteral(") -> 干扰项长度: ") + lengths.join(QStringLiteral(", ")));
    }
    return validated;
}
