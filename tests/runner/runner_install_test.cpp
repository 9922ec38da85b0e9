// `cmake --install build --prefix P`: velmora with its data folder, the link in bin, the desktop
// entry (checked by desktop-file-validate) and the icon; the installed program starts the app.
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVIK_HOME"), home.path());
    env.insert(QStringLiteral("ZORVIK_TOKEN_STORE"), QStringLiteral("file"));
    env.insert(QStringLiteral("ZORVIK_API_BASE_URL"), QStringLiteral("http://127.0.0.1:1"));
    env.insert(QStringLiteral("ZORVIK_SCREENSHOT"), home.filePath(QStringLiteral("shot.png")));
    env.insert(QStringLiteral("ZORVIK_SCREENSHOT_DELAY_MS"), QStringLiteral("300"));
    const Ran started = runTool(link.filePath(), {}, env);
    EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("shot.png"))));
}
