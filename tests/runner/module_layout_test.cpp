// The functions app.so runs from the start to the home lie together in its code (the link orders
// them by app/startup_order.txt): spread out, nearly each cost a page fault and kept 64 KB of
// code resident.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Placed {
    qulonglong address = 0;
    qulonglong size = 0;
};

/// Every function of the module's symbol table with its address and size (`nm -S`).
QHash<QString, Placed> functionsOf(const QString &module)
{
    QHash<QString, Placed> out;
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        return out;
    QProcess process;
    process.start(nm, { QStringLiteral("--defined-only"), QStringLiteral("-S"), module });
    if (!process.waitForFinished(60000))
        return out;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 4 || !QByteArrayList{ "t", "T", "W" }.contains(parts[2]))
            continue;
        bool addressOk = false, sizeOk = false;
        const Placed placed{ parts[0].toULongLong(&addressOk, 16), parts[1].toULongLong(&sizeOk, 16) };
        if (addressOk && sizeOk)
            out.insert(QString::fromLatin1(parts[3]), placed);
    }
    return out;
}

/// The libraries `module` names as DT_NEEDED (`readelf -d`).
QStringList neededBy(const QString &module)
{
    QStringList out;
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        return out;
    QProcess process;
    process.start(readelf, { QStringLiteral("-d"), QStringLiteral("-W"), module });
    if (!process.waitForFinished(60000))
        return out;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype open = line.indexOf("Shared library: [");
        if (line.contains("(NEEDED)") && open >= 0)
            out << QString::fromLatin1(line.mid(open + 17, line.lastIndexOf(']') - open - 17));
    }
    return out;
}

/// The most of `placed` (sorted by address) that fit in one stretch of `window` bytes.
std::size_t mostWithin(const std::vector<Placed> &placed, qulonglong window)
{
    std::size_t best = 0;
    std::size_t first = 0;
    for (std::size_t last = 0; last < placed.size(); ++last) {
        while (placed[last].address + placed[last].size - placed[first].address > window)
            ++first;
        best = std::max(best, last - first + 1);
    }
    return best;
}

} // namespace

TEST(ModuleLayoutTest, TheStartUpFunctionsLieTogether)
{
    QFile order(QStringLiteral(ZORVIK_STARTUP_ORDER));
    ASSERT_TRUE(order.open(QIODevice::ReadOnly)) << ZORVIK_STARTUP_ORDER;
    const QList<QByteArray> names = order.readAll().split('\n');
    const QString module
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../data/app.so"));
    const QHash<QString, Placed> functions = functionsOf(module);
    ASSERT_GT(functions.size(), 10000) << "no symbol table read from " << module.toStdString();

    std::vector<Placed> listed;
    qulonglong total = 0;
    std::size_t named = 0;
    for (const QByteArray &name : names) {
        if (name.isEmpty())
            continue;
        ++named;
        const auto found = functions.constFind(QString::fromLatin1(name));
        if (found == functions.constEnd() || found->size == 0)
            continue;
        listed.push_back(*found);
        total += found->size;
    }
    ASSERT_GT(named, 1000u);
    // Most names still exist: a list left far behind the code gives little.
    EXPECT_GT(listed.size(), named * 8 / 10) << listed.size() << " of " << named << " listed functions found";
    std::sort(listed.begin(), listed.end(), [](const Placed &a, const Placed &b) { return a.address < b.address; });
    // Cold parts and the static initialisers keep sections of their own; the rest sit side by side.
    const std::size_t together = mostWithin(listed, total * 3 / 2);
    EXPECT_GT(together, listed.size() * 8 / 10) << together << " of " << listed.size() << " functions (" << total
                                                << " bytes) lie within " << total * 3 / 2 << " bytes";
}

// Every library app.so names is loaded and relocated before the first frame: the archive and ZIP
// libraries belong to the formats module, QtKeychain to the keyring module, each loaded on first use.
TEST(ModuleLayoutTest, OnlyTheirModulesNeedTheArchiveZipAndKeyringLibraries)
{
    const QDir data(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../data")));
    const QStringList app = neededBy(data.filePath(QStringLiteral("app.so")));
    const QStringList formats = neededBy(data.filePath(QStringLiteral("formats.so")));
    const QStringList keyring = neededBy(data.filePath(QStringLiteral("keyring.so")));
    ASSERT_TRUE(app.contains(QStringLiteral("libQt6Core.so.6"))) << app.join(u' ').toStdString();
    ASSERT_FALSE(formats.isEmpty()) << "no dynamic section read from formats.so";
    ASSERT_FALSE(keyring.isEmpty()) << "no dynamic section read from keyring.so";
    struct Case {
        const char *library;
        const QStringList *owner; // null: comes with another library of its module
    };
    const Case cases[] = {
        { "libarchive.so", &formats },
        { "libquazip1-qt6.so", &formats },
        { "libQt6Core5Compat.so", nullptr },
        { "libqt6keychain.so", &keyring },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.library);
        const auto named = [&c](const QStringList &needed) {
            return std::any_of(needed.begin(), needed.end(),
                [&c](const QString &name) { return name.startsWith(QString::fromLatin1(c.library)); });
        };
        EXPECT_FALSE(named(app)) << app.join(u' ').toStdString();
        if (c.owner)
            EXPECT_TRUE(named(*c.owner));
        // The keyring's start must not bring the archive libraries, nor the other way round.
        if (c.owner != &keyring)
            EXPECT_FALSE(named(keyring)) << keyring.join(u' ').toStdString();
        if (c.owner == &keyring)
            EXPECT_FALSE(named(formats)) << formats.join(u' ').toStdString();
    }
}
