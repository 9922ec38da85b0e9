/*
 * Builds the listening, multiple-choice and sentence-ordering questions for one word, and speaks a
 * listening question's text after a short delay. Each builder gathers its material, shuffles it
 * with the shared random source and returns a new question object. Where the answer is an index,
 * it is looked up after the shuffle. A null result means the word lacks the needed data or an
 * exception was logged, so callers must test for it. Wrong listening options are computed from
 * fixed tables, so only their order is random.
 */
#include "modules/progressive_learning/services/progressive_learning_question_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/speech_playback.h"
#include "modules/learning_run/learning_shuffle.h"
#include "modules/learning_run/services/distractor_generator_service.h"
#include "modules/progressive_learning/services/progressive_learning_audio_service.h"
#include "utils/log_utils.h"
#include "widgets/effects/effect_random.h"

#include <QHash>
#include <QSet>

namespace {

void progressiveQuestionLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningQuestionService"), message);
}

void progressiveQuestionError(const QString &message, const char *where)
{
    LogUtils::printErrorStack(
        message, QString(), QStringLiteral("ProgressiveLearningQuestionService.") + QLatin1String(where));
}

// Maps a lowercase letter to the letters that may replace it. No row may be empty, because its
// size is used as a divisor, and no row holds its own key, so a replacement always changes the
// letter. Letters without a row, such as ж or ь, stay as they are.
const QHash<char16_t, QString> &progressiveConfusionTable()
{
    static const QHash<char16_t, QString> table = {
        { u'а', QStringLiteral(u"оея") },
        { u'о', QStringLiteral(u"аеё") },
        { u'е', QStringLiteral(u"иаэ") },
        { u'и', QStringLiteral(u"еый") },
        { u'у', QStringLiteral(u"юо") },
        { u'ы', QStringLiteral(u"ие") },
        { u'э', QStringLiteral(u"еа") },
        { u'я', QStringLiteral(u"ае") },
        { u'ё', QStringLiteral(u"ое") },
        { u'ю', QStringLiteral(u"уя") },
        { u'н', QStringLiteral(u"мт") },
        { u'м', QStringLiteral(u"нл") },
        { u'т', QStringLiteral(u"дп") },
        { u'д', QStringLiteral(u"тб") },
        { u'п', QStringLiteral(u"бт") },
        { u'б', QStringLiteral(u"пд") },
        { u'в', QStringLiteral(u"фб") },
        { u'ф', QStringLiteral(u"вп") },
        { u'г', QStringLiteral(u"кх") },
        { u'к', QStringLiteral(u"гх") },
        { u'х', QStringLiteral(u"кг") },
    };
    return table;
}

// Used in this order to fill up listening options when letter changes give too few. The entries
// differ from each other, so each one makes a different candidate for the same word.
const QStringList &progressiveListeningEndings()
{
    static const QStringList endings = { QStringLiteral(u"а"), QStringLiteral(u"о"), QStringLiteral(u"у"),
        QStringLiteral(u"ы"), QStringLiteral(u"и"), QStringLiteral(u"е"), QStringLiteral(u"ь"), QStringLiteral(u"я"),
        QStringLiteral(u"ам"), QStringLiteral(u"ами"), QStringLiteral(u"ах"), QStringLiteral(u"ей"),
        QStringLiteral(u"ем"), QStringLiteral(u"ов") };
    return endings;
}

bool progressiveContainsIgnoringCase(const QStringList &options, const QString &text)
{
    // Comparing in lower case keeps out options that differ only in capitals, such as "Дом" beside
    // "дом".
    const QString lower = text.toLower();
    for (const QString &o : options)
        if (o.toLower() == lower)
            return true;
    return false;
}

// A fixed number sequence, so equal seeds give equal variants. Starting from 1 it runs 48, 1505,
// 46672. The remainder keeps values below 1000000, so the product stays far inside qint64, and
// non-negative input stays non-negative, as the index arithmetic needs.
qint64 progressiveVariantStep(qint64 r)
{
    return (r * 31 + 17) % 1000000;
}

// Takes both arguments by value because the task outlives the timer callback that starts it. There
// is no handler here, so an exception from speak() leaves through the task to fireAndForget.
QCoro::Task<> progressiveSpeakLater(std::shared_ptr<SpeechPlayback> speech, QString text)
{
    QCoro::Task<bool> speak = speech->speak(text, ProgressiveLearningAudioService::languageOf(text), std::nullopt);
    co_await std::move(speak);
}

} // namespace

// A default generator receives the same `random` as this object. One initializer copies `random`
// and the other moves from it, so m_distractorGenerator must be declared before m_random: members
// are initialised in declaration order, not in the order written here. When `random` is null, this
// object makes its own source.
ProgressiveLearningQuestionService::ProgressiveLearningQuestionService(std::shared_ptr<SpeechPlayback> speech,
    std::shared_ptr<DistractorGeneratorService> distractorGenerator, std::shared_ptr<EffectRandom> random,
    QObject *parent)
    : QObject(parent), m_speech(std::move(speech)),
      m_distractorGenerator(
          distractorGenerator ? std::move(distractorGenerator) : std::make_shared<DistractorGeneratorService>(random)),
      m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
}

ProgressiveLearningQuestionService::~ProgressiveLearningQuestionService() = default;

// Replaces one or two letters of `text`, chosen by `seed`. For "дом" and seed 1, positions 1 and 2
// are picked, о becomes а and м becomes л, giving "дал"; seed 2 changes only the last letter and
// gives "дол". Seeds are expected to be non-negative.
QString ProgressiveLearningQuestionService::_generateWordVariant(const QString &text, int seed)
{
    const qsizetype n = text.size();
    // Texts under three characters yield no variant. The test also protects the remainder below,
    // whose divisor n - 1 would be zero for a single character.
    if (n < 3)
        return QString();
    // Even seeds ask for one change and odd seeds for two.
    const int changes = ((seed % 100) % 2) + 1;
    QList<qsizetype> positions;
    qint64 r = seed;
    // The sequence cycles; the cap keeps a short word whose positions repeat from looping for ever.
    for (int guard = 0; positions.size() < changes && positions.size() < n - 1 && guard < 10000; ++guard) {
        r = progressiveVariantStep(r);
        // The result lies between 1 and n - 1, so the first letter is never altered.
        const qsizetype position = (r % (n - 1)) + 1;
        if (!positions.contains(position))
            positions.append(position);
    }
    QString out = text;
    // The letter choice restarts from the seed, apart from the position sequence, and advances
    // only for letters that have a row.
    qint64 r2 = seed;
    const QHash<char16_t, QString> &table = progressiveConfusionTable();
    for (qsizetype position : positions) {
        const QChar original = text.at(position);
        const auto row = table.constFind(original.toLower().unicode());
        // A skipped letter can leave the variant equal to the original text. The caller's
        // duplicate test then discards it.
        if (row == table.constEnd())
            continue;
        r2 = progressiveVariantStep(r2);
        QChar replacement = row->at(r2 % row->size());
        // Rows hold lowercase letters only, so a capital in the original has to be restored on the
        // replacement.
        if (original == original.toUpper())
            replacement = replacement.toUpper();
        out[position] = replacement;
    }
    return out;
}

// `word` must not be null: it is dereferenced at once, and the handler below covers only thrown
// exceptions.
ListeningQuestionPtr ProgressiveLearningQuestionService::prepareListeningQuestion(const ProgressiveWordPtr &word) const
{
    try {
        const QString target = word->text();
        QStringList options{ target };
        // The attempt number serves as the seed, so a word gets the same variants every time. The
        // attempt limit matters because short words, or words with few replaceable letters, may
        // never produce enough different ones.
        for (int attempt = 1; options.size() < listeningOptionCount && attempt <= variantAttempts; ++attempt) {
            const QString variant = _generateWordVariant(target, attempt);
            if (!variant.isEmpty() && !progressiveContainsIgnoringCase(options, variant))
                options.append(variant);
        }
        // A two-letter word has no variants at all, so "он" is filled from here with "она", "оно"
        // and so on. These candidates are longer than the target, while variants keep its length.
        for (const QString &ending : progressiveListeningEndings()) {
            if (options.size() >= listeningOptionCount)
                break;
            const QString candidate = target + ending;
            if (!progressiveContainsIgnoringCase(options, candidate))
                options.append(candidate);
        }
        learningShuffle(options, *m_random);
        auto question = std::make_shared<ProgressiveListeningQuestion>();
        question->word = word;
        question->options = options;
        // The index is taken after the shuffle, which moves the target from the front. The search
        // is unambiguous because the other options differ from the target even when case is
        // ignored.
        question->correctIndex = int(options.indexOf(target));
        progressiveQuestionLog(QStringLiteral("听音选词题目准备完成: 目标单词=") + target + QStringLiteral(", 选项=[")
            + options.join(QStringLiteral(", ")) + QStringLiteral("] (字母变形)"));
        return question;
    } catch (const std::exception &e) {
        progressiveQuestionError(
            QStringLiteral("准备听音选词题目异常: ") + QString::fromUtf8(e.what()), "prepareListeningQuestion");
    }
    return nullptr;
}

void ProgressiveLearningQuestionService::autoPlayListeningQuestion(
    const QString &text, std::function<bool()> stillWanted)
{
    if (!m_speech || text.isEmpty())
        return;
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    // The callback holds copies of the speech object, the text and the predicate, so it does not
    // depend on the caller's reference to `text`.
    fw::Clock::instance().singleShot(300, this, [speech, text, stillWanted] {
        // Asked when the timer fires and not when it is set, so a learner who has moved on in the
        // meantime hears nothing. An empty predicate means the text is always spoken.
        if (stillWanted && !stillWanted())
            return;
        fw::fireAndForget(progressiveSpeakLater(speech, text),
            QStringLiteral("ProgressiveLearningQuestionService.autoPlayListeningQuestion"));
    });
}

// Takes wrong answers from the word's own distractors first and uses translations of the other
// words in `groups` only when fewer than three remain. Without a translation there is no correct
// answer to offer, so the result is null.
MultipleChoiceQuestionPtr ProgressiveLearningQuestionService::prepareMultipleChoiceQuestion(
    const ProgressiveWordPtr &word, const QList<ProgressiveGroupPtr> &groups) const
{
    try {
        const LearningWordData &data = *word->wordData;
        const QString translation = data.translation();
        progressiveQuestionLog(
            QStringLiteral("准备四选一题目，单词: ") + data.word() + QStringLiteral(", 翻译: ") + translation);
        if (translation.isEmpty()) {
            progressiveQuestionLog(QStringLiteral("准备四选一题目失败：翻译为空"));
            return nullptr;
        }
        QStringList options{ translation };
        QSet<QString> used{ translation };
        progressiveQuestionLog(QStringLiteral(" 为\"") + translation
            + QStringLiteral("\"构建选项，优先使用数据库干扰项，否则从词书翻译中生成"));
        QStringList distractors;
        if (data.distractors() && !data.distractors()->isEmpty()) {
            progressiveQuestionLog(
                QStringLiteral("✓ 使用数据库干扰项: ") + data.distractors()->join(QStringLiteral(", ")));
            // `used` holds only the translation at this point, so this filter removes matches with
            // the correct answer. Repeats among the distractors themselves are dropped later, when
            // the options are put together.
            for (const QString &d : *data.distractors())
                if (d != translation && !used.contains(d.toLower()))
                    distractors.append(d);
            progressiveQuestionLog(
                QStringLiteral("去重后剩余 ") + QString::number(distractors.size()) + QStringLiteral(" 个干扰项"));
        }
        if (distractors.size() < 3) {
            QStringList candidates;
            for (const ProgressiveGroupPtr &group : groups) {
                if (!group)
                    continue;
                for (const ProgressiveWordPtr &other : group->words) {
                    // Compared by text and not by pointer, so the same word appearing again in
                    // another group cannot offer its own translation as a wrong answer.
                    if (other->text() == data.word())
                        continue;
                    // trimmed() serves only to detect blank translations; the candidate keeps its
                    // original spacing.
                    if (!other->wordData->translation().trimmed().isEmpty())
                        candidates.append(other->wordData->translation());
                }
            }
            progressiveQuestionLog(QStringLiteral("数据库干扰项不足(") + QString::number(distractors.size())
                + QStringLiteral("/3)，使用fallback方式补充"));
            progressiveQuestionLog(QStringLiteral("准备兜底方案：从词书中收集到 ") + QString::number(candidates.size())
                + QStringLiteral(" 个翻译作为备选干扰项"));
            if (!candidates.isEmpty()) {
                // Asks only for the shortfall: with one distractor left from the word's own data,
                // it requests two.
                distractors
                    += m_distractorGenerator->generateDistractors(used, candidates, 3 - int(distractors.size()), data);
                progressiveQuestionLog(
                    QStringLiteral("补充后共有 ") + QString::number(distractors.size()) + QStringLiteral(" 个干扰项"));
            } else {
                progressiveQuestionLog(
                    QStringLiteral("⚠️ 词书中没有其他单词，无法使用兜底方案生成干扰项"));
            }
        }
        for (const QString &d : distractors) {
            if (d == translation) {
                progressiveQuestionLog(
                    QStringLiteral(" 警告：发现干扰项与正确答案重复: \"") + d + QStringLiteral("\"，已跳过"));
                continue;
            }
            // Catches exact repeats from both sources, including a generated distractor that
            // equals one of the word's own.
            if (!options.contains(d)) {
                options.append(d);
                used.insert(d);
            }
        }
        if (options.size() < 4) {
            progressiveQuestionLog(
                QStringLiteral(" 警告：无法找到足够的干扰项，当前选项数: ") + QString::number(options.size()));
            // Placeholders guarantee at least four options even when the session has no other
            // words. The number is the current size, so a list of two gains "选项2" and then "选项3".
            while (options.size() < 4)
                options.append(QStringLiteral("选项") + QString::number(options.size()));
        }
        learningShuffle(options, *m_random);
        auto question = std::make_shared<MultipleChoiceQuestion>();
        question->word = word;
        question->options = options;
        // The translation occurs only once in the list, because equal distractors were skipped
        // above, so this finds the one right position.
        question->correctIndex = int(options.indexOf(translation));
        progressiveQuestionLog(QStringLiteral("四选一选项: [") + options.join(QStringLiteral(", "))
            + QStringLiteral("], 正确答案索引: ") + QString::number(question->correctIndex));
        return question;
    } catch (const std::exception &e) {
        progressiveQuestionError(
            QStringLiteral("准备四选一题目异常: ") + QString::fromUtf8(e.what()), "prepareMultipleChoiceQuestion");
    }
    return nullptr;
}

// Splits at every character that is not a letter and drops the separators, so spaces, digits,
// punctuation and hyphens all end a word. "Он кто-то, да?" gives Он, кто, то, да, with capitals
// kept. Runs of separators produce no empty entries, because an empty `current` is not appended.
QStringList ProgressiveLearningQuestionService::_extractWordsFromSentence(const QString &sentence)
{
    QStringList words;
    QString current;
    for (const QChar c : sentence) {
        if (c.isLetter()) {
            current.append(c);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    // Inside the loop a word is stored only when a separator follows, so a sentence ending in a
    // letter needs this last step.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

SentenceQuestionPtr ProgressiveLearningQuestionService::prepareSentenceReconstructionQuestion(
    const ProgressiveWordPtr &word) const
{
    try {
        const QString sentence = word->wordData->exampleSentence().value_or(QString());
        if (sentence.isEmpty()) {
            progressiveQuestionLog(QStringLiteral("例句为空，跳过例句重组"));
            return nullptr;
        }
        const QStringList words = _extractWordsFromSentence(sentence);
        // A single word has only one possible order, and a sentence without letters has no words
        // at all.
        if (words.size() < 2) {
            progressiveQuestionLog(QStringLiteral("例句单词数量不足（") + QString::number(words.size())
                + QStringLiteral("个），跳过例句重组"));
            return nullptr;
        }
        // The shuffle works on a copy because `words` stays behind as the correct order.
        QStringList shuffled = words;
        learningShuffle(shuffled, *m_random);
        // A shuffle can return the original order, which would show the solved sentence. The limit
        // is needed because a sentence like "да, да" has no different order; after the last
        // attempt the list is accepted as it is.
        for (int reshuffles = 0; _isSameOrder(words, shuffled) && reshuffles < sentenceReshuffles; ++reshuffles)
            learningShuffle(shuffled, *m_random);
        progressiveQuestionLog(QStringLiteral("========== 例句重组题目准备完成 ==========\n目标单词: ") + word->text()
            + QStringLiteral("\n例句: ") + sentence + QStringLiteral("\n单词数量: ") + QString::number(words.size())
            + QStringLiteral("\n正确顺序: ") + words.join(QLatin1Char(' ')) + QStringLiteral("\n打乱顺序: ")
            + shuffled.join(QLatin1Char(' ')));
        auto question = std::make_shared<SentenceReconstructionQuestion>();
        question->word = word;
        question->correctOrder = words;
        question->shuffledWords = shuffled;
        return question;
    } catch (const std::exception &e) {
        progressiveQuestionError(QStringLiteral("准备例句重组题目异常: ") + QString::fromUtf8(e.what()),
            "prepareSentenceReconstructionQuestion");
    }
    return nullptr;
}
