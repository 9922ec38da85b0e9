#include "modules/home/home_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

/// The whole app over a fresh data folder, signed out, its servers a loopback fake.
class EpubAppStartTest : public HomeFixture {
protected:
    /// A file of the shelf's folders, dated `age` seconds back.
    QString leftover(const QString &relative, qint64 age)
    {
        const QString path = QDir(home).filePath(QStringLiteral("documents/") + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("PK");
            f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
        }
        return path;
    }
};

// What a crashed import left is swept by the start itself, once its first frame is up: no page
// has to be opened for it.
TEST_F(EpubAppStartTest, TheAppsStartSweepsWhatACrashedImportLeft)
{
    const QString copy = leftover(QStringLiteral("epub_books/.importing-big.epub"), 3600);
    const QString cover = leftover(QStringLiteral("epub_covers/12345.jpg"), 3600);
    ASSERT_TRUE(QFileInfo::exists(copy) && QFileInfo::exists(cover));
    app = std::make_unique<App>();
    app->start();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(copy) && !QFileInfo::exists(cover); }, 10000))
        << "the start left the crashed import's files";
}

} // namespace
