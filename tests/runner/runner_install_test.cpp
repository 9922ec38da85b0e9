// `cmake --install build --prefix P`: velmora with its data folder, the link in bin, the desktop
// entry (checked by desktop-file-validate), the AppStream description (checked by appstreamcli)
// and the icon; the installed program starts the app. `cpack -G DEB` packs the same tree with the
// packages it needs, and the program unpacked from the package starts too.
#include "support/velmora_start.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

Ran runTool(const QString &program, const QStringList &args,
    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Ran r;
    r.finished = process.waitForFinished(120000);
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.output = QString::fromUtf8(process.readAll());
    return r;
}

/// The environment in which velmora starts offscreen, offline, and saves its first frame.
QProcessEnvironment offscreenStart(const QTemporaryDir &home)
{
    return testsupport::velmoraOffscreenEnvironment(home.path(), 300);
}

QString buildTree()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".."));
}

} // namespace

TEST(RunnerInstallTest, InstallsTheProgramWithItsDataFolderADesktopEntryAndTheIcon)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    ASSERT_FALSE(cmake.isEmpty());
    QTemporaryDir prefix;
    const QString build = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".."));
    const Ran install
        = runTool(cmake, { QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix.path() });
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    const QDir p(prefix.path());
    for (const char *file : { "lib/zorvik/velmora", "lib/zorvik/data/app.so", "lib/zorvik/data/webview.so",
             "lib/zorvik/data/media.so", "lib/zorvik/data/formats.so", "lib/zorvik/data/keyring.so",
             "share/icons/hicolor/128x128/apps/com.quillbyte.zorvik.png",
             "share/applications/com.quillbyte.zorvik.desktop" })
        EXPECT_TRUE(QFile::exists(p.filePath(QString::fromLatin1(file)))) << file;
    const QFileInfo link(p.filePath(QStringLiteral("bin/velmora")));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(
        link.canonicalFilePath(), QFileInfo(p.filePath(QStringLiteral("lib/zorvik/velmora"))).canonicalFilePath());

    QFile entry(p.filePath(QStringLiteral("share/applications/com.quillbyte.zorvik.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=%1\n").arg(p.filePath(QStringLiteral("bin/velmora")))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=com.quillbyte.zorvik\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nCategories=Education;Languages;\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Zorvik\n")));

    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty()) {
        ADD_FAILURE() << "desktop-file-validate is missing: scripts/setup installs desktop-file-utils";
    } else {
        const Ran valid = runTool(validate, { entry.fileName() });
        EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
        EXPECT_TRUE(valid.output.trimmed().isEmpty()) << valid.output.toStdString();
    }

    // Started through the link from elsewhere: the data folder is found beside the real program.
    QTemporaryDir home;
    const QProcessEnvironment env = offscreenStart(home);
    const Ran started = runTool(link.filePath(), {}, env);
    EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("shot.png"))));
}

TEST(RunnerInstallTest, InstallsAnAppStreamDescriptionOfTheDesktopEntryInBothLanguages)
{
    QTemporaryDir prefix;
    const Ran install = runTool(QStandardPaths::findExecutable(QStringLiteral("cmake")),
        { QStringLiteral("--install"), buildTree(), QStringLiteral("--prefix"), prefix.path() });
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    const QDir p(prefix.path());
    QFile file(p.filePath(QStringLiteral("share/metainfo/com.quillbyte.zorvik.metainfo.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    for (const char *part :
        { "<id>com.quillbyte.zorvik</id>", "<name>Zorvik</name>", "<name xml:lang=\"zh-CN\">Zorvik 学习</name>",
            "<summary xml:lang=\"zh-CN\">", "<p xml:lang=\"zh-CN\">", "<project_license>", "<metadata_license>" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // It launches the desktop entry that is installed beside it.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<launchable type=\"desktop-id\">com.quillbyte.zorvik.desktop</launchable>")));
    EXPECT_TRUE(QFile::exists(p.filePath(QStringLiteral("share/applications/com.quillbyte.zorvik.desktop"))));

    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstream.isEmpty()) {
        ADD_FAILURE() << "appstreamcli is missing: scripts/setup installs appstream";
        return;
    }
    const Ran valid = runTool(appstream, { QStringLiteral("validate"), QStringLiteral("--no-net"), file.fileName() });
    EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
    EXPECT_FALSE(valid.output.contains(QStringLiteral("E: "))) << valid.output.toStdString();
    EXPECT_FALSE(valid.output.contains(QStringLiteral("W: "))) << valid.output.toStdString();
}

TEST(RunnerInstallTest, TheDebianPackageNamesWhatItNeedsAndItsProgramStarts)
{
    const QString cpack = QStandardPaths::findExecutable(QStringLiteral("cpack"));
    const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    ASSERT_FALSE(cpack.isEmpty());
    ASSERT_FALSE(dpkgDeb.isEmpty());
    QTemporaryDir out;
    const Ran packed = runTool(cpack,
        { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
            QDir(buildTree()).filePath(QStringLiteral("CPackConfig.cmake")), QStringLiteral("-B"), out.path() });
    ASSERT_EQ(packed.exitCode, 0) << packed.output.toStdString();
    const QStringList debs = QDir(out.path()).entryList({ QStringLiteral("*.deb") }, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << packed.output.toStdString();
    const QString deb = QDir(out.path()).filePath(debs.first());

    const Ran info = runTool(dpkgDeb, { QStringLiteral("-I"), deb });
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    QString depends;
    for (const QString &line : info.output.split(u'\n'))
        if (line.trimmed().startsWith(QStringLiteral("Depends:")))
            depends = line;
    ASSERT_FALSE(depends.isEmpty()) << info.output.toStdString();
    const QStringList named = depends.mid(depends.indexOf(u':') + 1).split(u',');
    QStringList packages;
    for (const QString &entry : named)
        packages << entry.trimmed().section(u' ', 0, 0);
    // Linked (found by dpkg-shlibdeps) and loaded at run time (listed).
    for (const char *package : { "libqt6core6", "libqt6widgets6", "libqt6svg6", "libqt6multimedia6",
             "libqt6webenginewidgets6", "libqcoro6core0", "libqcoro6network0", "libqt6keychain1", "libespeak-ng1",
             "libarchive13", "libquazip1-qt6-1", "libqt6sql6-sqlite", "qt6-image-formats-plugins", "qt6-qpa-plugins",
             "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "gstreamer1.0-libav", "espeak-ng-data",
             "libsecret-1-0", "fonts-noto-cjk" })
        EXPECT_TRUE(packages.contains(QString::fromLatin1(package))) << package << " in " << depends.toStdString();

    QTemporaryDir root;
    const Ran unpacked = runTool(dpkgDeb, { QStringLiteral("-x"), deb, root.path() });
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output.toStdString();
    const QDir r(root.path());
    for (const char *file : { "usr/lib/zorvik/velmora", "usr/lib/zorvik/data/app.so", "usr/lib/zorvik/data/formats.so",
             "usr/lib/zorvik/data/keyring.so", "usr/share/applications/com.quillbyte.zorvik.desktop",
             "usr/share/metainfo/com.quillbyte.zorvik.metainfo.xml" })
        EXPECT_TRUE(QFile::exists(r.filePath(QString::fromLatin1(file)))) << file;
    QFile entry(r.filePath(QStringLiteral("usr/share/applications/com.quillbyte.zorvik.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(entry.readAll()).contains(QStringLiteral("\nExec=/usr/bin/velmora\n")));

    QTemporaryDir home;
    const Ran started = runTool(r.filePath(QStringLiteral("usr/bin/velmora")), {}, offscreenStart(home));
    EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("shot.png"))));
}
