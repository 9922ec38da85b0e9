/*
 * Moves through the entries shown so far like a browser history. `currentIndex` points at the
 * shown slot: adding moves it to the end, and goBack and goForward shift it by one and return a
 * copy of the slot. Late results are matched by serial, because positions shift when old slots
 * drop out.
 */
#include "modules/dictionary/controllers/dictionary_query_stack_manager.h"

#include "utils/log_utils.h"

quint64 DictionaryQueryStackManager::addToStack(std::shared_ptr<const DictionaryData> entry)
{
    // Counts from 1, so the default serial 0 belongs to no added slot.
    const quint64 serial = ++m_serial;
    // Read now, because `entry` is moved into the slot below.
    const QString query = entry ? entry->query : QString();
    int index = currentIndex();
    queryStack.update([&](QList<DictionaryStackEntry> &list) {
        // With five slots and index 2, slots 3 and 4 are erased and the new one becomes slot 3. An
        // empty stack has index -1, and nothing is erased.
        if (index < list.size() - 1)
            list.erase(list.begin() + (index + 1), list.end());
        DictionaryStackEntry slot;
        slot.data = std::move(entry);
        slot.serial = serial;
        list.append(std::move(slot));
        while (list.size() > maxEntries)
            list.removeFirst();
        index = int(list.size()) - 1;
    });
    currentIndex.set(index);
    LogUtils::printLog(logTag, QStringLiteral(u"添加到历史栈: %1, 当前索引: %2").arg(query).arg(index));
    return serial;
}

std::optional<DictionaryStackEntry> DictionaryQueryStackManager::goBack()
{
    if (!canGoBack())
        return std::nullopt;
    currentIndex.set(currentIndex() - 1);
    const DictionaryStackEntry &slot = queryStack()[currentIndex()];
    LogUtils::printLog(logTag, QStringLiteral(u"返回到上一个查询: ") + (slot.data ? slot.data->query : QString()));
    return slot;
}

std::optional<DictionaryStackEntry> DictionaryQueryStackManager::goForward()
{
    if (!canGoForward())
        return std::nullopt;
    currentIndex.set(currentIndex() + 1);
    const DictionaryStackEntry &slot = queryStack()[currentIndex()];
    LogUtils::printLog(logTag, QStringLiteral(u"前进到下一个查询: ") + (slot.data ? slot.data->query : QString()));
    return slot;
}

void DictionaryQueryStackManager::keepMorphology(quint64 serial, std::shared_ptr<const SmartAnalysisResult> analysis,
    std::shared_ptr<const RootAspectAnalysisResult> rootAspect)
{
    const QList<DictionaryStackEntry> &list = queryStack();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].serial != serial)
            continue;
        queryStack.update([&](QList<DictionaryStackEntry> &items) {
            // Set even when both pointers are null, so a result that came back empty differs from
            // one still awaited.
            items[i].morphologyKept = true;
            items[i].morphology = std::move(analysis);
            items[i].rootAspect = std::move(rootAspect);
        });
        return;
    }
}

void DictionaryQueryStackManager::keepCaseRelation(quint64 serial, std::shared_ptr<const CaseRelationResult> result)
{
    const QList<DictionaryStackEntry> &list = queryStack();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].serial != serial)
            continue;
        queryStack.update([&](QList<DictionaryStackEntry> &items) {
            items[i].caseRelationKept = true;
            items[i].caseRelation = std::move(result);
        });
        return;
    }
}
