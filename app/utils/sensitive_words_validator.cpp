/*
 * Checks a nickname for emptiness first, then against the word pool; the first failure decides the
 * message.
 */
#include "utils/sensitive_words_validator.h"

#include "utils/sensitive_words_pool.h"

ValidationResult SensitiveWordsValidator::validateNickname(const QString &nickname)
{
    if (nickname.isEmpty())
        return {false, QStringLiteral(u"昵称不能为空")};
    if (!SensitiveWordsPool::findSensitiveWords(nickname).isEmpty())
        return {false, QStringLiteral(u"昵称包含敏感词汇，请使用其他昵称")};
    return {true, std::nullopt};
}
