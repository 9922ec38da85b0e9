// Any question-bank file: the list parser with its rules, then the manifest checks with the shape
// the file carries under "shape" (the seeds take one from the real manifest).
#include "fuzz_entry.h"
#include "modules/grammar/services/grammar_bank_validator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const Json doc = fuzzentry::parsed(data, size);
    const Json *named = doc.is_object() ? jsonread::member(doc, "list") : nullptr;
    const QString list = named && named->is_string() ? jsonread::textForm(*named) : QStringLiteral("a");
    const GrammarBankValidator::ParsedList parsed
        = GrammarBankValidator::parseList(QStringLiteral("fuzz.json"), list, bytes);
    if (doc.is_discarded())
        return 0;
    const Json *carried = doc.is_object() ? jsonread::member(doc, "shape") : nullptr;
    const Json &shape = carried ? *carried : doc;
    fuzzentry::tryDecode([&] { (void)GrammarBankValidator::checkManifestEntry(list, shape); });
    fuzzentry::tryDecode([&] {
        const auto lookup = [&parsed](const QString &) { return &parsed.questions; };
        (void)GrammarBankValidator::checkShape(QStringLiteral("fuzz.json"), list, parsed.questions, shape, lookup);
    });
    return 0;
}
