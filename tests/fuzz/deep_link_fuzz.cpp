// Any text as a link: parsing never crashes and never hands on more than a field takes.
#include "global/services/deep_link_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Returning -1 tells libFuzzer to keep the input out of its corpus.
    if (size > 4096)
        return -1;
    const QString link = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The input is parsed bare and behind two prefixes, so the code past the scheme is reached
    // without the fuzzer having to find a prefix by mutation.
    for (const QString &candidate :
        { link, QStringLiteral("zorvik://") + link, QStringLiteral("reroror://invite/") + link }) {
        const ParsedDeepLink parsed = ParsedDeepLink::parse(candidate);
        if (parsed.word.size() > ParsedDeepLink::maxQueryLength
            || parsed.code.size() > ParsedDeepLink::maxInviteCodeLength
            || parsed.makeUpDate.size() > ParsedDeepLink::maxInviteExtraLength
            || parsed.challengeId.size() > ParsedDeepLink::maxInviteExtraLength)
            __builtin_trap();
        // An invite without a code must come out as some other kind.
        if (parsed.kind == ParsedDeepLink::Kind::invite && parsed.code.isEmpty())
            __builtin_trap();
    }
    return 0;
}
