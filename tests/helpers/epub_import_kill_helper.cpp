// Imports one EPUB into the shelf of ZORVIK_HOME as the app's shelf does, and prints "imported
// <file>" once its record is stored; a test kills it before that.
// Usage: epub_import_kill_helper <book>
#include "framework/container.h"
#include "modules/epub_reader/services/epub_import_service.h"
#include "utils/sp_service.h"

#include <QCoroTask>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: epub_import_kill_helper <book>\n");
        return 2;
    }
    auto prefs = std::make_unique<SpService>();
    QCoro::waitFor(prefs->init());
    if (!prefs->isPersistent())
        return 3;
    fw::Container::instance().put<SpService>(std::move(prefs));
    const EpubImportService::Outcome out
        = QCoro::waitFor(EpubImportService::importFile(QString::fromLocal8Bit(argv[1])));
    int code = 0;
    if (out.book) {
        std::printf("imported %s\n", qPrintable(out.book->filePath));
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(out.error));
        code = 4;
    }
    fw::Container::instance().reset();
    return code;
}
