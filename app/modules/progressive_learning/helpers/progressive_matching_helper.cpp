/*
 * Runs a matching game over one stage's words: it shuffles two card columns, turns taps into
 * joins, and writes the outcome back to the group. Game state lives in an immutable record inside
 * an observable; a change copies the record, edits the copy and publishes it, so a snapshot taken
 * earlier keeps its old matches. Taps arrive as card positions, are translated through the
 * shuffled orders into pair indices, and joins are stored as pair indices. A game must be prepared
 * first; without one, taps and the final check do nothing. A wrong join schedules its own removal,
 * which looks at the state again when it fires.
 */
#include "modules/progressive_learning/helpers/progressive_matching_helper.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/platform/haptics.h"
#include "global/services/speech_playback.h"
#include "modules/learning_run/learning_shuffle.h"
#include "utils/log_utils.h"
#include "widgets/effects/effect_random.h"

namespace {

void matchingLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("MatchingHelper"), message);
}

// Catches standard exceptions and logs them, so a failed vibration cannot interrupt the join being
// processed by _performMatching.
void matchingHaptic(fw::Haptics::Kind kind)
{
    try {
        fw::Haptics::instance().perform(kind);
    } catch (const std::exception &e) {
        matchingLog(QStringLiteral("触感反馈失败: ") + QString::fromUtf8(e.what()));
    }
}

// Both parameters are taken by value because the coroutine may still be suspended after the caller
// has returned; its frame then keeps the service and the text alive. The bool result is dropped.
QCoro::Task<> matchingSpeak(std::shared_ptr<SpeechPlayback> speech, QString text)
{
    QCoro::Task<bool> speak = speech->speak(text, QStringLiteral("ru"), std::nullopt);
    co_await std::move(speak);
}

} // namespace

int MatchingGameData::matchOf(int r) const
{
    for (const auto &[key, value] : matches)
        if (key == r)
            return value;
    return -1;
}

// The range check also absorbs the -1 that matchOf returns for an unjoined pair. Example: if pairs
// 0 and 2 have the same translation, joining 0 to 2 is right although the indices differ.
bool MatchingGameData::isCorrectJoin(int r, int c) const
{
    if (r < 0 || c < 0 || r >= pairs.size() || c >= pairs.size())
        return false;
    return r == c || pairs.at(r).chinese == pairs.at(c).chinese;
}

bool MatchingGameData::isAllCorrectlyMatched() const
{
    if (matches.size() != pairs.size())
        return false;
    // Equal sizes alone would also accept wrong joins, so each pair is looked up; an unjoined one
    // yields -1 and fails.
    for (int i = 0; i < pairs.size(); ++i)
        if (!isCorrectJoin(i, matchOf(i)))
            return false;
    return true;
}

// A null `random` is replaced here because prepareGame dereferences m_random unchecked. A null
// `speech` is accepted: _performMatching then skips speaking.
ProgressiveMatchingHelper::ProgressiveMatchingHelper(
    std::shared_ptr<SpeechPlayback> speech, std::shared_ptr<EffectRandom> random, QObject *parent)
    : QObject(parent), m_speech(std::move(speech)),
      m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
}

ProgressiveMatchingHelper::~ProgressiveMatchingHelper() = default;

void ProgressiveMatchingHelper::prepareGame(ProgressiveLearningGroup &group)
{
    try {
        const QList<ProgressiveWordPtr> words = group.getWordsForCurrentStage();
        if (words.isEmpty()) {
            matchingLog(QStringLiteral("当前阶段没有单词，跳过对对碰"));
            return;
        }
        // Built aside and published only when complete, so an exception while filling or shuffling
        // leaves the previous game in place.
        auto game = std::make_shared<MatchingGameData>();
        for (const ProgressiveWordPtr &w : words)
            game->pairs.append({ w->text(), w->wordData->translation() });
        // Both orders start as 0..n-1 and are shuffled separately. With rerororOrder {2, 0, 1},
        // left card 0 shows pairs[2].
        for (int i = 0; i < words.size(); ++i) {
            game->rerororOrder.append(i);
            game->chineseOrder.append(i);
        }
        learningShuffle(game->rerororOrder, *m_random);
        learningShuffle(game->chineseOrder, *m_random);
        gameData.set(game);
        // Selected positions refer to the previous game's orders and mean nothing in the new one.
        _clearSelection();
        matchingLog(QStringLiteral("对对碰游戏准备完成: ") + QString::number(words.size()) + QStringLiteral(" 对单词"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("准备对对碰游戏异常: ") + QString::fromUtf8(e.what()), QString(),
            QStringLiteral("MatchingHelper.prepareGame"));
    }
}

// `position` is a card's place in its column, not a pair index. The first tap only selects and
// returns false; a join is made once both sides hold a selection.
bool ProgressiveMatchingHelper::handleSelection(int position, bool isReroror)
{
    const MatchingGamePtr game = gameData.value();
    if (!game || position < 0)
        return false;
    if (isReroror) {
        if (position >= game->rerororOrder.size())
            return false;
        _handleRerororWordSelection(position);
    } else {
        if (position >= game->chineseOrder.size())
            return false;
        _handleChineseWordSelection(position);
    }
    if (selectedRerororIndex.value() < 0 || selectedChineseIndex.value() < 0)
        return false;
    _performMatching();
    // Read again because _performMatching publishes a new record; `game` still holds the matches
    // from before the tap.
    const MatchingGamePtr after = gameData.value();
    return after && after->isAllCorrectlyMatched();
}

void ProgressiveMatchingHelper::_handleRerororWordSelection(int position)
{
    const MatchingGamePtr game = gameData.value();
    const int p = game->rerororOrder.at(position);
    const int joined = game->matchOf(p);
    // Only a join to a different pair index is taken off when its left card is tapped again; a
    // join to its own index stays.
    if (joined >= 0 && joined != p) {
        QList<QPair<int, int>> matches = game->matches;
        matches.removeIf([p](const QPair<int, int> &m) { return m.first == p; });
        matchingLog(QStringLiteral("清除俄语卡片的错误匹配: pair[") + QString::number(p) + QLatin1Char(']'));
        _triggerGameRefresh(matches);
    }
    const QString text = game->pairs.at(p).reroror;
    selectedRerororWord.set(text);
    selectedRerororIndex.set(position);
    // The position keeps keys distinct when two cards carry the same text.
    selectedRerororKey.set(text + QLatin1Char('|') + QString::number(position));
    matchingLog(QStringLiteral("选择俄语单词: ") + text + QStringLiteral(", 卡片索引: ") + QString::number(position)
        + QStringLiteral(", pair索引: ") + QString::number(p));
}

void ProgressiveMatchingHelper::_handleChineseWordSelection(int position)
{
    const MatchingGamePtr game = gameData.value();
    const int p = game->chineseOrder.at(position);
    QList<QPair<int, int>> matches = game->matches;
    bool cleared = false;
    // Walks backwards so that removeAt does not shift entries still to be visited.
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        if (matches.at(i).second == p && matches.at(i).first != p) {
            matchingLog(QStringLiteral("清除错误匹配: 俄语pair[") + QString::number(matches.at(i).first)
                + QStringLiteral("] -> 中文pair[") + QString::number(p) + QLatin1Char(']'));
            matches.removeAt(i);
            cleared = true;
        }
    }
    if (cleared)
        _triggerGameRefresh(matches);
    const QString text = game->pairs.at(p).chinese;
    selectedChineseWord.set(text);
    selectedChineseIndex.set(position);
    selectedChineseKey.set(text + QLatin1Char('|') + QString::number(position));
    matchingLog(QStringLiteral("选择中文翻译: ") + text + QStringLiteral(", 卡片索引: ") + QString::number(position)
        + QStringLiteral(", pair索引: ") + QString::number(p));
}

void ProgressiveMatchingHelper::_performMatching()
{
    const MatchingGamePtr game = gameData.value();
    const int rPos = selectedRerororIndex.value();
    const int cPos = selectedChineseIndex.value();
    if (!game || rPos < 0 || cPos < 0 || rPos >= game->rerororOrder.size() || cPos >= game->chineseOrder.size())
        return;
    // Example: with rerororOrder {2, 0, 1} and chineseOrder {1, 2, 0}, left card 0 and right card
    // 1 both give pair 2, a right join.
    const int r = game->rerororOrder.at(rPos);
    const int c = game->chineseOrder.at(cPos);
    QList<QPair<int, int>> matches = game->matches;
    // Keeps at most one entry per left pair, which matchOf and the size comparison in
    // isAllCorrectlyMatched rely on.
    matches.removeIf([r](const QPair<int, int> &m) { return m.first == r; });
    matches.append({ r, c });
    const QString rerorText = game->pairs.at(r).reroror;
    const QString chineseText = game->pairs.at(c).chinese;
    if (game->isCorrectJoin(r, c)) {
        matchingHaptic(fw::Haptics::Kind::mediumImpact);
        if (m_speech)
            fw::fireAndForget(matchingSpeak(m_speech, rerorText), QStringLiteral("MatchingHelper.speak"));
        matchingLog(QStringLiteral(" 配对成功: ") + rerorText + QStringLiteral(" ↔ ") + chineseText
            + QStringLiteral(" (pair[") + QString::number(r) + QStringLiteral("])"));
    } else {
        matchingHaptic(fw::Haptics::Kind::heavyImpact);
        // Receives card positions rather than pair indices, and runs before the selection is reset
        // and the wrong join is published.
        if (onWrongMatchCallback)
            onWrongMatchCallback(rPos, cPos);
        matchingLog(QStringLiteral(" 配对错误: ") + rerorText + QStringLiteral(" (pair[") + QString::number(r)
            + QStringLiteral("]) -> ") + chineseText + QStringLiteral(" (pair[") + QString::number(c)
            + QStringLiteral("])，1.2秒后自动清除"));
        // The learner may rejoin the card before the delay ends, so the current game is read
        // afresh and the join removed only if it is still r to c. Example: 0 joined to 2, then to
        // 0 within 1200 ms: matchOf(0) is 0, not 2, and the new join stays.
        fw::Clock::instance().singleShot(wrongClearMs, this, [this, r, c] {
            const MatchingGamePtr now = gameData.value();
            if (!now || now->matchOf(r) != c)
                return;
            QList<QPair<int, int>> left = now->matches;
            left.removeIf([r](const QPair<int, int> &m) { return m.first == r; });
            _triggerGameRefresh(left);
            matchingLog(QStringLiteral(" 已清除错误匹配: pair[") + QString::number(r) + QStringLiteral("] -> pair[")
                + QString::number(c) + QLatin1Char(']'));
        });
    }
    _clearSelection();
    _triggerGameRefresh(matches);
}

// An index of -1 is what handleSelection and _performMatching read as "nothing selected on this
// side".
void ProgressiveMatchingHelper::_clearSelection()
{
    selectedRerororWord.set(QString());
    selectedChineseWord.set(QString());
    selectedRerororIndex.set(-1);
    selectedChineseIndex.set(-1);
    selectedRerororKey.set(QString());
    selectedChineseKey.set(QString());
}

void ProgressiveMatchingHelper::_triggerGameRefresh(QList<QPair<int, int>> matches)
{
    const MatchingGamePtr game = gameData.value();
    if (!game)
        return;
    // Pairs and both orders are copied unchanged, so card positions stay valid across refreshes;
    // only the matches differ.
    auto next = std::make_shared<MatchingGameData>(*game);
    next->matches = std::move(matches);
    gameData.set(next);
}

int ProgressiveMatchingHelper::checkResults(ProgressiveLearningGroup &group)
{
    const MatchingGamePtr game = gameData.value();
    if (!game)
        return 0;
    matchingLog(QStringLiteral("检查对对碰结果: ") + QString::number(game->matches.size()) + QStringLiteral(" 个匹配"));
    int right = 0;
    for (int i = 0; i < game->pairs.size(); ++i) {
        const int joined = game->matchOf(i);
        // A pair never joined is recorded as false, not left unjudged.
        const bool ok = joined >= 0 && game->isCorrectJoin(i, joined);
        if (ok)
            ++right;
        const QString &text = game->pairs.at(i).reroror;
        qsizetype at = -1;
        // The pair index is a place in the shuffled stage list, not in group.words, so the word is
        // found by its text; the first equal text is used.
        for (qsizetype k = 0; k < group.words.size(); ++k) {
            if (group.words.at(k)->text() == text) {
                at = k;
                break;
            }
        }
        // A word no longer in the group is skipped, though a right pair has already been counted
        // in the returned total.
        if (at < 0) {
            matchingLog(QStringLiteral(" 找不到对应的单词: ") + text + QStringLiteral("，跳过更新"));
            continue;
        }
        ProgressiveLearningWord::Changes changes;
        changes.matchingCorrect = ok;
        // Words are shared and constant, so the result goes into a copy that takes the old one's
        // place; pointers obtained earlier still refer to the word without this result. Fields
        // left empty in `changes` keep their values.
        group.words[at] = group.words.at(at)->copyWith(changes);
    }
    matchingLog(QStringLiteral("对对碰结果: ") + QString::number(right) + QStringLiteral("/")
        + QString::number(game->pairs.size()) + QStringLiteral(" 正确"));
    return right;
}

void ProgressiveMatchingHelper::clearGame()
{
    selectedRerororWord.set(QString());
    selectedChineseWord.set(QString());
    // With no game, a removal still pending from a wrong join returns without doing anything.
    gameData.set(nullptr);
}
