// The exported entry routine the desktop runner calls with the arguments after the program name.
#include "main.h"

#include "framework/platform/web_view.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

extern "C" __attribute__((visibility("default"))) int zorvik_main(int argc, char **argv)
{
    // QApplication wants the program name first and keeps argc/argv for its whole life.
    static QByteArray programName("velmora");
    static std::vector<char *> args;
    args.clear();
    args.push_back(programName.data());
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    static int qtArgc;
    qtArgc = int(args.size()) - 1;
    // The web engine reads these when it first starts, which is long after QApplication exists.
    fw::prepareWebEngineEnvironment();
    return appMain(qtArgc, args.data());
}
