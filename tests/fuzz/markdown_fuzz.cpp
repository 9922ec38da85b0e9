// Any announcement body through the bounds and Qt's Markdown reader and layout.
#include "modules/announcement/detail/markdown_bounds.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt makes one in the temporary folder and leaves it there.
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markdown = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const MarkdownBounds::Prepared prepared = MarkdownBounds::apply(markdown);
    if (prepared.text.size() > MarkdownBounds::maxChars + 1)
        __builtin_trap();
    QTextDocument doc;
    if (prepared.markdown)
        doc.setMarkdown(prepared.text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                                                       | QTextDocument::MarkdownNoHTML));
    else
        doc.setPlainText(prepared.text);
    doc.setTextWidth(600);
    (void)doc.size();
    return 0;
}
