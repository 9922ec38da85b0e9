/*
 * Searches text for pool words by case-insensitive substring match. The pool is the replacement
 * list if one is set, otherwise the built-in list, which is read from the resource on first need
 * and then kept.
 */
#include "utils/sensitive_words_pool.h"

#include "utils/log_utils.h"

#include <QFile>

namespace {

QStringList loadBuiltIn()
{
    QStringList pool;
    QFile file(QStringLiteral(":/sensitive_words.txt"));
    // An unreadable list is logged and gives an empty pool, which matches nothing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LogUtils::printLog(QStringLiteral("SensitiveWordsPool"), QStringLiteral("word list missing"), {},
                           LogLevel::error);
        return pool;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const QString word = line.trimmed();
        // A blank entry would match every text.
        if (!word.isEmpty() && !word.startsWith(u'#'))
            pool.append(word);
    }
    return pool;
}

std::optional<QStringList> &overridden()
{
    static std::optional<QStringList> pool;
    return pool;
}

} // namespace

const QStringList &SensitiveWordsPool::entries()
{
    if (overridden())
        return *overridden();
    static const QStringList builtIn = loadBuiltIn();
    return builtIn;
}

void SensitiveWordsPool::setEntries(std::optional<QStringList> entries)
{
    // A reference got earlier from entries() may point into this slot, so don't keep one across
    // this call.
    overridden() = std::move(entries);
}

QStringList SensitiveWordsPool::findSensitiveWords(const QString &text)
{
    return findSensitiveWords(text, entries());
}

QStringList SensitiveWordsPool::findSensitiveWords(const QString &text, const QStringList &pool)
{
    QStringList found;
    if (text.isEmpty())
        return found;
    const QString lower = text.toLower();
    for (const QString &entry : pool) {
        // The blank check is repeated because a caller's pool or a replacement has not passed
        // through loadBuiltIn.
        if (!entry.isEmpty() && lower.contains(entry.toLower()))
            found.append(entry);
    }
    return found;
}
