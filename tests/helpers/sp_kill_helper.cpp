// Writes preferences one by one and prints each key once its write is acknowledged, until killed.
// Usage: sp_kill_helper <store file> <count>
#include "utils/sp_service.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>
#include <cstdlib>

namespace {
// The kind cycles so that every stored representation is exercised; the test decodes it the same way.
QCoro::Task<bool> writeOne(SpService &sp, int i)
{
    const QString key = QStringLiteral("k%1").arg(i);
    switch (i % 3) {
    case 0:
        return sp.setString(key, QStringLiteral("v%1").arg(i));
    case 1:
        return sp.setInt(key, i);
    default:
        return sp.setList(key, QStringList{QStringLiteral("a%1").arg(i), QStringLiteral("b")});
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sp_kill_helper <file> <count>\n");
        return 2;
    }
    SpService sp(QString::fromLocal8Bit(argv[1]));
    QCoro::waitFor(sp.init());
    if (!sp.isPersistent())
        return 3;
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        if (!QCoro::waitFor(writeOne(sp, i)))
            return 4;
        std::printf("k%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
