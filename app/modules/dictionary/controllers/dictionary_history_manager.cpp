/*
 * Holds the recent search words in memory and stores them as one whole list in the preferences.
 * Adding, removing and clearing change the observable list first and then start _save, which
 * writes the state it finds. When the preferences are not open, loading and saving only log, and
 * the list in memory goes on working.
 */
#include "modules/dictionary/controllers/dictionary_history_manager.h"

#include "framework/async.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

namespace {
void dictHistoryLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(DictionaryHistoryManager::logTag, message, {}, level);
}
} // namespace

QCoro::Task<> DictionaryHistoryManager::initialize(QStringList popular)
{
    popularQueries.set(std::move(popular));
    loadSearchHistory();
    co_return;
}

void DictionaryHistoryManager::loadSearchHistory()
{
    SpService *prefs = SpService::ready();
    if (!prefs) {
        dictHistoryLog(QStringLiteral(u"加载搜索历史失败: preferences not open"), LogLevel::warn);
        return;
    }
    try {
        QStringList stored = prefs->getList(prefKey);
        // A list written by another build may be longer or hold repeats; keep the rule here.
        stored.removeDuplicates();
        // Empty strings go before the length is cut, so they take no place from real words.
        stored.removeAll(QString());
        while (stored.size() > maxEntries)
            stored.removeLast();
        searchHistory.set(stored);
        dictHistoryLog(QStringLiteral(u"加载搜索历史: ") + stored.join(QStringLiteral(", ")));
    } catch (const std::exception &e) {
        dictHistoryLog(QStringLiteral(u"加载搜索历史失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

void DictionaryHistoryManager::addToSearchHistory(const QString &word)
{
    // Blankness is judged on the trimmed word, but the word is compared and stored as typed, so
    // `a` and `a ` are two entries.
    if (word.trimmed().isEmpty() || searchHistory().contains(word))
        return;
    searchHistory.update([&](QList<QString> &list) {
        list.prepend(word);
        while (list.size() > maxEntries)
            list.removeLast();
    });
    // Not a coroutine, so the save runs detached, and callers do not learn when it ends.
    fw::fireAndForget(_save(), QStringLiteral("DictionaryHistoryManager.addToSearchHistory"));
}

QCoro::Task<> DictionaryHistoryManager::removeSearchHistoryAt(int index)
{
    // An index out of range changes nothing and writes nothing.
    if (index < 0 || index >= searchHistory.size())
        co_return;
    searchHistory.removeAt(index);
    auto save = _save();
    co_await std::move(save);
}

QCoro::Task<> DictionaryHistoryManager::clearSearchHistory()
{
    searchHistory.clear();
    auto save = _save();
    co_await std::move(save);
}

QCoro::Task<> DictionaryHistoryManager::_save()
{
    // Copied before the wait, so later changes to the list do not reach this write.
    const QStringList list = searchHistory();
    SpService *prefs = SpService::ready();
    if (!prefs) {
        dictHistoryLog(QStringLiteral(u"保存搜索历史失败: preferences not open"), LogLevel::warn);
        co_return;
    }
    dictHistoryLog(QStringLiteral(u"保存搜索历史: ") + list.join(QStringLiteral(", ")));
    auto write = prefs->setList(prefKey, list);
    const bool ok = co_await std::move(write);
    if (!ok)
        dictHistoryLog(QStringLiteral(u"保存搜索历史失败: write failed"), LogLevel::warn);
}
