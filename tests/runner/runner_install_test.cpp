// `cmake --install build --prefix P`: velmora with its data folder, the link in bin, the desktop
// entry (checked by desktop-file-validate), the AppStream description (checked by appstreamcli)
// and the icon; the installed program starts the app. `cpack -G DEB` packs the same tree with the
// packages it needs, and the program unpacked from the package starts too.
#include "support/velmora_start.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// The outcome of one finished tool run. `exitCode` starts at -1 and keeps that value for a crashed
// or killed process, so such a run differs from an ordinary failure with a positive code.
struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs a tool synchronously and blocks the test until it ends. The arguments go over as a list
// without a shell, so a path with spaces needs no quoting and `$` or `*` stay literal. Without
// `env` the tool inherits the environment of the test process.
Ran runTool(const QString &program, const QStringList &args,
    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Standard error joins `output`: the callers print that text when a check fails, and checks
    // that want no output at all cover both channels.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Ran r;
    // The limit is in milliseconds, so a tool gets two minutes.
    r.finished = process.waitForFinished(120000);
    if (!r.finished) {
        // The second wait lets QProcess notice the end of the killed process. Only then does
        // `exitStatus()` report it as crashed, and the read below gets what it had written until
        // then.
        process.kill();
        process.waitForFinished();
    }
    // `exitCode()` means something only after a normal exit. A program ended by a signal gives -1
    // here and cannot pass for a successful one.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.output = QString::fromUtf8(process.readAll());
    return r;
}

/// The environment in which velmora starts offscreen, offline, and saves its first frame.
QProcessEnvironment offscreenStart(const QTemporaryDir &home)
{
    // The environment holds just the path of `home`, not the folder itself. The caller must keep
    // its QTemporaryDir alive until the program has ended and `shot.png` has been looked for,
    // since the destructor removes the folder.
    return testsupport::velmoraOffscreenEnvironment(home.path(), 300);
}

QString buildTree()
{
    // The test program sits one folder below the top of the build tree. The result keeps the `..`:
    // from `/b/tests` it is `/b/tests/..`, which opens well but is no text to compare or search
    // for; use `canonicalPath()` for that.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".."));
}

/// A setting of the build tree's CMake cache ("NAME:TYPE=value"), empty when it has none.
QString cachedSetting(const QByteArray &nameAndType)
{
    QFile cache(QDir(buildTree()).filePath(QStringLiteral("CMakeCache.txt")));
    // A cache that cannot be opened looks like a setting that is not there: both give an empty
    // string, which the caller has to check.
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    // The `=` belongs to the match, so a name that merely begins another one does not hit. For
    // "CMAKE_HOME_DIRECTORY:INTERNAL" (29 characters) the line
    // "CMAKE_HOME_DIRECTORY:INTERNAL=/src" is cut from position 30, which leaves "/src".
    for (const QByteArray &line : cache.readAll().split('\n'))
        if (line.startsWith(nameAndType + '='))
            return QString::fromUtf8(line.mid(nameAndType.size() + 1));
    return {};
}

/// The source folder the build tree was configured from.
QString sourceTree()
{
    // CMake writes this entry itself when it configures a tree, so the build needs no setting of
    // its own for it.
    return cachedSetting("CMAKE_HOME_DIRECTORY:INTERNAL");
}

} // namespace

// Installs into a temporary prefix, inspects the tree there, then runs the program from it. `cmake
// --install` copies what is already built and compiles nothing, so the build tree has to be
// complete before this test.
TEST(RunnerInstallTest, InstallsTheProgramWithItsDataFolderADesktopEntryAndTheIcon)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    ASSERT_FALSE(cmake.isEmpty());
    QTemporaryDir prefix;
    const QString build = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".."));
    const Ran install
        = runTool(cmake, { QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix.path() });
    // Fatal, because each check below reads the installed tree.
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    const QDir p(prefix.path());
    for (const char *file : { "lib/zorvik/velmora", "lib/zorvik/data/app.so", "lib/zorvik/data/webview.so",
             "lib/zorvik/data/media.so", "lib/zorvik/data/formats.so", "lib/zorvik/data/keyring.so",
             "share/icons/hicolor/128x128/apps/com.quillbyte.zorvik.png",
             "share/applications/com.quillbyte.zorvik.desktop" })
        EXPECT_TRUE(QFile::exists(p.filePath(QString::fromLatin1(file)))) << file;
    const QFileInfo link(p.filePath(QStringLiteral("bin/velmora")));
    EXPECT_TRUE(link.isSymLink());
    // Both sides are canonical since the temporary folder may itself lie behind a link. Two paths
    // that do not exist would compare equal as empty strings; the list above has already checked
    // the real program.
    EXPECT_EQ(
        link.canonicalFilePath(), QFileInfo(p.filePath(QStringLiteral("lib/zorvik/velmora"))).canonicalFilePath());

    QFile entry(p.filePath(QStringLiteral("share/applications/com.quillbyte.zorvik.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The entry carries the absolute path made from `--prefix`. The line breaks at both ends pin
    // the whole line: "TryExec=..." or an added argument does not match.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=%1\n").arg(p.filePath(QStringLiteral("bin/velmora")))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=com.quillbyte.zorvik\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nCategories=Education;Languages;\n")));
    // No line break at the end, unlike its neighbours: more keywords may follow the first.
    EXPECT_TRUE(text.contains(QStringLiteral("\nKeywords=dictionary;")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Zorvik\n")));

    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty()) {
        // Marks the test as failed but goes on, so the start of the program is still checked.
        ADD_FAILURE() << "desktop-file-validate is missing: scripts/setup installs desktop-file-utils";
    } else {
        const Ran valid = runTool(validate, { entry.fileName() });
        EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
        // The validator can print warnings and still exit with 0; any text at all fails here.
        EXPECT_TRUE(valid.output.trimmed().isEmpty()) << valid.output.toStdString();
    }

    // Started through the link from elsewhere: the data folder is found beside the real program.
    QTemporaryDir home;
    const QProcessEnvironment env = offscreenStart(home);
    const Ran started = runTool(link.filePath(), {}, env);
    EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
    // An exit code of 0 alone would also fit a program that quits before it draws; the saved frame
    // shows that it got that far.
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("shot.png"))));
}

// Installs into a prefix of its own, so it depends on no other test having run.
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
    // Elements with a fixed text are matched whole, the free texts by their opening tag alone, so
    // rewording a summary does not break the test.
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
    // `--no-net` keeps the validator from fetching the addresses in the file, so the result does
    // not hang on the network.
    const Ran valid = runTool(appstream, { QStringLiteral("validate"), QStringLiteral("--no-net"), file.fileName() });
    EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
    // Errors and warnings are also looked for in the text, so a warning fails the test whatever
    // the exit code; mere hints pass.
    EXPECT_FALSE(valid.output.contains(QStringLiteral("E: "))) << valid.output.toStdString();
    EXPECT_FALSE(valid.output.contains(QStringLiteral("W: "))) << valid.output.toStdString();
}

/// `cpack -G DEB` of the build tree, once for the suite, unpacked by `dpkg-deb -x`.
class DebianPackageTest : public ::testing::Test {
protected:
    // Both folders must exist before `pack()`, which writes the package into `out` and unpacks it
    // into `root`. The error is kept rather than asserted here, so that `SetUp()` can report it
    // for each test. The tests share the one unpacked tree and should only read it.
    static void SetUpTestSuite()
    {
        out = std::make_unique<QTemporaryDir>();
        root = std::make_unique<QTemporaryDir>();
        packError = pack();
    }
    static void TearDownTestSuite()
    {
        // Dropping the pointers deletes the folders from disk; `deb` then names a file that is
        // gone.
        root.reset();
        out.reset();
    }
    // A fatal failure in `SetUp()` makes GoogleTest skip the test body, so no test runs on a
    // half-made tree.
    void SetUp() override { ASSERT_TRUE(packError.isEmpty()) << packError.toStdString(); }

    static QString dpkgDeb() { return QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")); }
    static QString field(const QString &name)
    {
        // Asked for a single field, `dpkg-deb -f` prints its value without the name: "1.2-1", not
        // "Version: 1.2-1". A field of several lines keeps its inner line breaks.
        return runTool(dpkgDeb(), { QStringLiteral("-f"), deb, name }).output.trimmed();
    }
    // `path` must be relative, as in "usr/bin/velmora". `QDir::filePath` returns an absolute path
    // unchanged, and the test would then look at the machine's own files.
    static QString installed(const QString &path) { return QDir(root->path()).filePath(path); }

    static inline std::unique_ptr<QTemporaryDir> out;
    static inline std::unique_ptr<QTemporaryDir> root;
    static inline QString deb;
    // Empty means that packing and unpacking worked.
    static inline QString packError;

private:
    static QString pack()
    {
        const QString cpack = QStandardPaths::findExecutable(QStringLiteral("cpack"));
        if (cpack.isEmpty() || dpkgDeb().isEmpty())
            return QStringLiteral("cpack or dpkg-deb is missing");
        // `-B` sends the package to `out` instead of the working folder.
        const Ran packed = runTool(cpack,
            { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                QDir(buildTree()).filePath(QStringLiteral("CPackConfig.cmake")), QStringLiteral("-B"), out->path() });
        if (packed.exitCode != 0)
            return packed.output;
        const QStringList debs = QDir(out->path()).entryList({ QStringLiteral("*.deb") }, QDir::Files);
        // `out` starts empty, so whatever lies there comes from this run. With none there is
        // nothing to unpack, and with several `first()` would pick one by name.
        if (debs.size() != 1)
            return QStringLiteral("%1 packages made: ").arg(debs.size()) + packed.output;
        deb = QDir(out->path()).filePath(debs.first());
        // `-x` only extracts the files: it needs no root rights, runs no maintainer scripts and
        // does not check dependencies.
        const Ran unpacked = runTool(dpkgDeb(), { QStringLiteral("-x"), deb, root->path() });
        return unpacked.exitCode == 0 ? QString() : unpacked.output;
    }
};

TEST_F(DebianPackageTest, TheDebianPackageNamesWhatItNeedsAndItsProgramStarts)
{
    const Ran info = runTool(dpkgDeb(), { QStringLiteral("-I"), deb });
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    QString depends;
    // `-I` indents the control fields, hence the trim. "Pre-Depends:" does not count, as the line
    // must start with the name.
    for (const QString &line : info.output.split(u'\n'))
        if (line.trimmed().startsWith(QStringLiteral("Depends:")))
            depends = line;
    ASSERT_FALSE(depends.isEmpty()) << info.output.toStdString();
    const QStringList named = depends.mid(depends.indexOf(u':') + 1).split(u',');
    QStringList packages;
    // " libqt6core6 (>= 6.4)" becomes "libqt6core6": the trim removes the space after the comma,
    // and the first word leaves out the version. Of alternatives such as "a | b" only "a" is kept.
    for (const QString &entry : named)
        packages << entry.trimmed().section(u' ', 0, 0);
    // Linked (found by dpkg-shlibdeps) and loaded at run time (listed).
    for (const char *package : { "libqt6core6", "libqt6widgets6", "libqt6network6", "libqt6multimedia6",
             "libqt6webenginewidgets6", "libqcoro6core0", "libqt6keychain1", "libespeak-ng1",
             "libarchive13", "libquazip1-qt6-1", "libqt6sql6-sqlite", "qt6-image-formats-plugins", "qt6-qpa-plugins",
             "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "gstreamer1.0-libav", "espeak-ng-data",
             "libsecret-1-0", "fonts-noto-cjk" })
        EXPECT_TRUE(packages.contains(QString::fromLatin1(package))) << package << " in " << depends.toStdString();

    for (const char *file : { "usr/lib/zorvik/velmora", "usr/lib/zorvik/data/app.so", "usr/lib/zorvik/data/formats.so",
             "usr/lib/zorvik/data/keyring.so", "usr/share/applications/com.quillbyte.zorvik.desktop",
             "usr/share/metainfo/com.quillbyte.zorvik.metainfo.xml" })
        EXPECT_TRUE(QFile::exists(installed(QString::fromLatin1(file)))) << file;
    QFile entry(installed(QStringLiteral("usr/share/applications/com.quillbyte.zorvik.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The package is made for `/usr`, so the entry names the final path although the tree is
    // unpacked elsewhere.
    EXPECT_TRUE(QString::fromUtf8(entry.readAll()).contains(QStringLiteral("\nExec=/usr/bin/velmora\n")));

    QTemporaryDir home;
    // Runs inside the unpacked tree, so the link in `bin` has to be relative: one to
    // `/usr/lib/...` would lead out of it.
    const Ran started = runTool(installed(QStringLiteral("usr/bin/velmora")), {}, offscreenStart(home));
    EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("shot.png"))));
}

// An installed file that names the build machine's folders works only beside that build: a run
// path into the build tree loads the build's libraries, or none on another machine.
TEST_F(DebianPackageTest, NoInstalledFileNamesTheBuildOrSourceFolder)
{
    // Canonical, because the plain `buildTree()` ends in `/..`, a text no file would hold, and the
    // search would then prove nothing.
    const QString build = QDir(buildTree()).canonicalPath();
    const QString source = sourceTree();
    const QString fontCache = cachedSetting("ZORVIK_FONT_CACHE:PATH");
    // `contains()` finds an empty text in any file, so an unset folder would blame them all.
    ASSERT_FALSE(source.isEmpty());
    ASSERT_FALSE(fontCache.isEmpty());

    int files = 0;
    // Links are left out, so a linked file is read once, under its real name.
    QDirIterator it(root->path(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // Searched as raw bytes, which treats binaries and text files alike.
        const QByteArray bytes = file.readAll();
        ++files;
        for (const QString &folder : { build, source, fontCache })
            EXPECT_FALSE(bytes.contains(folder.toUtf8()))
                << QDir(root->path()).relativeFilePath(file.fileName()).toStdString() << " names "
                << folder.toStdString();
    }
    // The loop passes when it meets no files; this makes sure that it had something to read.
    EXPECT_GE(files, 10);

    // The modules find app.so and each other beside them, and only there.
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    ASSERT_FALSE(readelf.isEmpty());
    // The loader replaces `$ORIGIN` with the folder of the library that carries it, so the entry
    // holds wherever the tree is placed.
    const struct {
        const char *file;
        const char *runPath; // nullptr: none
    } binaries[] = {
        { "usr/lib/zorvik/velmora", nullptr },
        { "usr/lib/zorvik/data/app.so", nullptr },
        { "usr/lib/zorvik/data/webview.so", "$ORIGIN" },
        { "usr/lib/zorvik/data/media.so", "$ORIGIN" },
        { "usr/lib/zorvik/data/formats.so", "$ORIGIN" },
        { "usr/lib/zorvik/data/keyring.so", "$ORIGIN" },
    };
    for (const auto &b : binaries) {
        SCOPED_TRACE(b.file);
        const Ran dynamic = runTool(readelf, { QStringLiteral("-d"), installed(QString::fromLatin1(b.file)) });
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output.toStdString();
        QStringList paths;
        // "(RUNPATH) Library runpath: [$ORIGIN]" yields "$ORIGIN"; `r\w*path` covers both
        // spellings. Several folders in one entry stay one string, such as "/b/lib:$ORIGIN".
        static const QRegularExpression pathLine(
            QStringLiteral(R"(\((?:RPATH|RUNPATH)\)\s+Library r\w*path: \[(.*)\])"));
        for (auto match = pathLine.globalMatch(dynamic.output); match.hasNext();)
            paths << match.next().captured(1);
        // Compares the whole list, so an extra folder or a second entry fails, and a null
        // `runPath` demands that there is no entry.
        EXPECT_EQ(paths, b.runPath ? QStringList{ QString::fromLatin1(b.runPath) } : QStringList{});
        // Stripped, as Debian ships binaries: no symbol table, no debug sections, no tool stamps.
        const Ran sections = runTool(readelf, { QStringLiteral("-SW"), installed(QString::fromLatin1(b.file)) });
        ASSERT_EQ(sections.exitCode, 0) << sections.output.toStdString();
        // The spaces make it match a full section name; ".debug_" is left open at the end to cover
        // the whole family.
        EXPECT_FALSE(sections.output.contains(QStringLiteral(" .symtab ")));
        EXPECT_FALSE(sections.output.contains(QStringLiteral(" .debug_")));
        EXPECT_FALSE(sections.output.contains(QStringLiteral(" .comment ")));
    }
}

TEST_F(DebianPackageTest, ShipsTheLicencesAChangelogADescriptionAndAManualPage)
{
    QFile copyright(installed(QStringLiteral("usr/share/doc/zorvik/copyright")));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(copyright.readAll());
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    // Every font the app embeds, under its licence, and each licence's text.
    for (const char *part : { "\nFiles: *\nCopyright: 2026 Quillbyte\nLicense: LicenseRef-proprietary\n",
             "\nFiles: app/resources/lib/assets/fonts/MarckScript-Regular.ttf\n",
             "\nFiles: app/resources/lib/assets/fonts/GreatVibes-Regular.ttf\n",
             "\nFiles: */material-icons-round.woff\n", "\nFiles: */materialdesignicons-webfont.woff\n",
             "\nLicense: OFL-1.1\n -----------------------------------------------------------\n"
             " SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007\n",
             "\n OTHER DEALINGS IN THE FONT SOFTWARE.\n", "\n Pictogrammers Free License\n", "\nLicense: Apache-2.0\n",
             "\"/usr/share/common-licenses/Apache-2.0\"" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;

    const QString version = field(QStringLiteral("Version"));
    ASSERT_FALSE(version.isEmpty());
    EXPECT_TRUE(version.contains(u'-')) << version.toStdString(); // a Debian revision after the upstream one
    const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    ASSERT_FALSE(gzip.isEmpty());
    // `-dc` unpacks to standard output, so the file in the shared tree stays as it is.
    const Ran changelog = runTool(
        gzip, { QStringLiteral("-dc"), installed(QStringLiteral("usr/share/doc/zorvik/changelog.Debian.gz")) });
    ASSERT_EQ(changelog.exitCode, 0) << changelog.output.toStdString();
    // A Debian changelog has its newest entry on top; its version must be that of the package.
    EXPECT_TRUE(changelog.output.startsWith(QStringLiteral("zorvik (%1) ").arg(version)))
        << changelog.output.toStdString();

    const QStringList description = field(QStringLiteral("Description")).split(u'\n');
    // The first line is the synopsis, so at least three lines of longer text must follow.
    EXPECT_GE(description.size(), 4) << description.join(u'\n').toStdString();

    // The manual page tells every setting the README lists.
    const Ran manual
        = runTool(gzip, { QStringLiteral("-dc"), installed(QStringLiteral("usr/share/man/man1/velmora.1.gz")) });
    ASSERT_EQ(manual.exitCode, 0) << manual.output.toStdString();
    EXPECT_TRUE(manual.output.contains(QStringLiteral(".TH VELMORA 1 ")));
    QFile readme(QDir(sourceTree()).filePath(QStringLiteral("README.md")));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString readmeText = QString::fromUtf8(readme.readAll());
    // Takes the text after the heading, then cuts it at the next "## " heading. A "### " heading
    // does not end it, because a third `#` stands where the separator has a space. Without a
    // Settings heading the result is empty.
    const QString settings
        = readmeText.section(QStringLiteral("\n## Settings\n"), 1).section(QStringLiteral("\n## "), 0, 0);
    ASSERT_FALSE(settings.isEmpty());
    QStringList listed;
    static const QRegularExpression variable(QStringLiteral(R"(\b(?:ZORVIK|QT)_[A-Z0-9_]+\b)"));
    for (auto match = variable.globalMatch(settings); match.hasNext();)
        listed << match.next().captured(0);
    listed.removeDuplicates();
    // Guards the loop below, which would pass on an empty list if the README changed its form.
    EXPECT_GE(listed.size(), 30);
    for (const QString &name : listed) {
        // The lookarounds demand the whole name: QT_A is not taken as found in QT_A_B. The names
        // hold only capitals, digits and underscores, so they need no escaping in the pattern.
        const QRegularExpression word(QStringLiteral("(?<![A-Z0-9_])%1(?![A-Z0-9_])").arg(name));
        EXPECT_TRUE(word.match(manual.output).hasMatch()) << name.toStdString() << " is not in the manual page";
    }
}
