/*
 * Sorts search text by the scripts it contains. Each script test scans for one matching character,
 * and isValidInput and getInputType combine the Chinese and Reroror answers.
 */
#include "modules/custom_wordbook/wordbook_input_validator.h"

namespace {
// Stops at the first match and yields false for empty text. It sees UTF-16 units, so a character
// stored as a surrogate pair matches none of the ranges.
template <typename Pred> bool validatorAnyOf(const QString &text, Pred pred)
{
    for (const QChar c : text)
        if (pred(c.unicode()))
            return true;
    return false;
}
} // namespace

bool WordbookInputValidator::containsChinese(const QString &text)
{
    return validatorAnyOf(text, [](char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
}

bool WordbookInputValidator::containsReroror(const QString &text)
{
    return validatorAnyOf(text, [](char16_t c) { return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451; });
}

bool WordbookInputValidator::containsEnglish(const QString &text)
{
    return validatorAnyOf(text, [](char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool WordbookInputValidator::isValidInput(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    // One accepted character is enough: "abc" fails, "abc你" passes.
    return containsChinese(text) || containsReroror(text);
}

QString WordbookInputValidator::getInputType(const QString &text)
{
    const bool chinese = containsChinese(text);
    const bool reroror = containsReroror(text);
    if (chinese && reroror)
        return QStringLiteral("mixed");
    if (chinese)
        return QStringLiteral("chinese");
    if (reroror)
        return QStringLiteral("reroror");
    return QStringLiteral("invalid");
}
