/*
 * Queues the callers of one key: each leaves its own completion as the key's newest and waits for
 * the one it replaced.
 */
#include "modules/epub_reader/services/epub_key_chain.h"

#include <QHash>

QCoro::Task<EpubKeyChain::Turn> EpubKeyChain::acquire(QString key)
{
    static QHash<QString, fw::Completion<bool>> last;
    const auto found = last.constFind(key);
    std::optional<fw::Completion<bool>> previous;
    if (found != last.constEnd())
        previous = *found;
    fw::Completion<bool> mine;
    // Stored before waiting, so a third caller queues behind the second instead of beside it.
    last.insert(key, mine);
    if (previous && !previous->isDone())
        co_await fw::Completion<bool>::wait(*previous);
    co_return Turn(mine);
}
