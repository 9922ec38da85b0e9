/*
 * Helpers that flatten a quest level into a list of its texts and check the characters in them,
 * along with access to reference texts from an embedded JSON resource. questLevelTexts gives each
 * text a note of its place, and questCodePointFaults matches those notes against lists of
 * permitted exceptions, so the wording of the notes ties the two together.
 */
#pragma once

#include "base/json.h"
#include "modules/quest_learning/models/quest_level_model.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

/// The texts quoted whole for the built-in levels, kept apart from the level files.
inline const Json &questGolden()
{
    // Loaded once, on first use. A resource that can't be opened gives an empty object and
    // malformed JSON gives a discarded value, so neither throws here; the failure shows when a
    // caller looks up a key.
    static const Json golden = [] {
        QFile f(QStringLiteral(":/quest_golden/quest_golden_texts.json"));
        if (!f.open(QIODevice::ReadOnly))
            return Json::object();
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }();
    return golden;
}

inline QString goldenText(const Json &obj, const char *key)
{
    // at() throws when the key is missing, and get() throws when the value is not a string, so a
    // wrong key can't pass as an empty text.
    return toQString(obj.at(key).get<std::string>());
}

inline QStringList goldenList(const Json &arr)
{
    QStringList out;
    for (const Json &v : arr)
        out << toQString(v.get<std::string>());
    return out;
}

struct QuestLevelText {
    // For example "kp_30_1 title" or "q_0_5 option". Options and examples are not numbered, so an
    // exception listed for such a place covers all of its options or examples.
    QString where;
    QString text;
};

/// Every text a level shows, each with a short note of where it stands.
inline QList<QuestLevelText> questLevelTexts(const QuestLevelModel &level)
{
    QList<QuestLevelText> texts
        = { { QStringLiteral("levelName"), level.levelName }, { QStringLiteral("description"), level.description } };
    for (const KnowledgePointModel &p : level.knowledgePoints) {
        texts.append({ p.pointId + QStringLiteral(" title"), p.title });
        texts.append({ p.pointId + QStringLiteral(" content"), p.content });
        for (const ExampleModel &e : p.examples) {
            texts.append({ p.pointId + QStringLiteral(" reroror"), e.reroror });
            texts.append({ p.pointId + QStringLiteral(" chinese"), e.chinese });
        }
    }
    for (const QuestionModel &q : level.questions) {
        texts.append({ q.questionId + QStringLiteral(" question"), q.question });
        for (const QString &o : q.options)
            texts.append({ q.questionId + QStringLiteral(" option"), o });
    }
    return texts;
}

/// The code-point rules of the course texts, as faults "<level> <where>: <rule>: <text>".
/// `accentLevel`: the level marks stress with U+0301. `bareAccents`: the places where U+0301
/// stands without a vowel. `acuteO`: the places that write a stressed final o as U+00F3.
/// `ipaLevel`: the level writes the IPA letters U+0268 and U+025B.
inline QStringList questCodePointFaults(const QuestLevelModel &level, bool accentLevel, const QStringList &bareAccents,
    const QStringList &acuteO, bool ipaLevel)
{
    static const QString vowels = QStringLiteral("аеёиоуыэюяАЕЁИОУЫЭЮЯ");
    // The acute o and the combining accent count as word characters, so a stressed word is not cut
    // in two at its mark. Ё and ё are listed separately because they lie outside the ranges А-Я
    // and а-я.
    static const QRegularExpression word(QStringLiteral("[A-Za-zА-Яа-яЁё\\x{00F3}\\x{0301}]+"));
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    // The acute o counts as Latin, so a Cyrillic word that contains it is a fault unless its place
    // is listed in acuteO.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z\\x{00F3}]"));
    QStringList faults;
    auto fault = [&](const QuestLevelText &t, const QString &rule) {
        faults << QStringLiteral("%1 %2: %3: %4").arg(level.levelId, t.where, rule, t.text);
    };
    auto isHan = [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; };
    for (const QuestLevelText &t : questLevelTexts(level)) {
        const QString &s = t.text;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // Going through UTF-16 units is enough, as the characters tested here each fit in one
            // unit.
            const char16_t c = s[i].unicode();
            if (c == 0x0301) {
                // A mark at the very start of a text has nothing before it and counts as
                // misplaced. One mark can give two faults: for its position, and for standing in a
                // level that marks no stress.
                const bool afterVowel = i > 0 && vowels.contains(s[i - 1]);
                if (!afterVowel && !bareAccents.contains(t.where))
                    fault(t, QStringLiteral("U+0301 follows a vowel"));
                if (!accentLevel)
                    fault(t, QStringLiteral("stress is marked only where the course marks it"));
            }
            if (c == 0x00F3 && !acuteO.contains(t.where))
                fault(t, QStringLiteral("U+00F3 only in its places"));
            if ((c == 0x0268 || c == 0x025B) && !ipaLevel)
                fault(t, QStringLiteral("IPA letters only in the vowel level"));
            if (c == u'\u201C' || c == u'\u201D' || c == u'\u2018' || c == u'\u2019' || c == u'\u300C'
                || c == u'\u300D')
                fault(t, QStringLiteral("quotes are ASCII"));
            // Looks just at the character before: 是? is a fault, while the question mark in
            // "по-русски...?" follows a dot and passes.
            if ((c == u'?' || c == u',') && i > 0 && isHan(s[i - 1]))
                fault(t, QStringLiteral("no ASCII ? or , after a Han character"));
        }
        for (auto it = word.globalMatch(s); it.hasNext();) {
            const QString w = it.next().captured(0);
            // Catches look-alike letters, such as a Latin a typed inside мама. A mixed word gives
            // one fault, however many such letters it holds.
            if (cyrillic.match(w).hasMatch() && latin.match(w).hasMatch() && !acuteO.contains(t.where))
                fault(t, QStringLiteral("no Latin letter inside a Cyrillic word"));
        }
    }
    return faults;
}
