// Any announcement body through the bounds and Qt's Markdown reader and layout.
#include "modules/announcement/detail/markdown_bounds.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markdown = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString bounded = MarkdownBounds::apply(markdown);
    if (bounded.size() > 2 * MarkdownBounds::maxChars + 1)
        __builtin_trap();
    QTextDocument doc;
    doc.setMarkdown(
        bounded, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    doc.setTextWidth(600);
    (void)doc.size();
    return 0;
}
