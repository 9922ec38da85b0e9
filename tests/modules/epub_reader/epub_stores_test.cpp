/*
 * Exercises the shelf, note and settings stores of the reader against a real SpService in a data
 * root of the test's own. Each test runs service coroutines to their end with runTask, then
 * compares what the services return with the raw lists in sp, the files on disk or the captured
 * log lines. The store may be damaged, stopped or replaced underneath the services between two
 * calls, and the tests state what must survive that. Time in the stores comes from a manual clock,
 * while file ages use the system clock. One test starts a helper process and kills it in the
 * middle of an import.
 */
#include "epub_fixture.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/epub_reader/services/epub_import_service.h"
#include "modules/epub_reader/services/epub_note_service.h"
#include "modules/epub_reader/services/epub_reader_settings_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "modules/epub_reader/services/epub_stored_list.h"
#include "support/app_harness.h"
#include "support/log_capture.h"
#include "utils/sp_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using testsupport::runTask;

namespace {

// The two services are members, so they are constructed before SetUp starts the store and outlive
// stopServices. Tests rely on this: they stop or swap the store and go on calling the same
// objects, which must work with whatever store is present at the time of the call.
class EpubStoresTest : public testsupport::AppHarness {
protected:
    // The data root and the clock are set up before the store starts, so that the store opens on
    // this test's own folder and time. The teardown hook also runs after tests that have already
    // called stopServices themselves, so that call must bear being repeated.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startPrefs();
        atTearDown([this] { stopServices(); });
    }

    // The import time equals the last read time, and the path is built from the id, so books with
    // different ids never share a file name. Nothing is created at that path.
    EpubBookModel book(const QString &id, qint64 lastReadMs)
    {
        EpubBookModel b;
        b.id = id;
        b.title = QStringLiteral("Книга ") + id;
        b.filePath = QStringLiteral("/books/") + id + QStringLiteral(".epub");
        b.lastReadTime = QDateTime::fromMSecsSinceEpoch(lastReadMs);
        b.importTime = b.lastReadTime;
        return b;
    }

    // Notes belong to book "b" unless told otherwise, which is the id the queries in the ordering
    // test ask for. The update time starts equal to the creation time.
    EpubNoteModel note(const QString &id, qint64 chapter, qint64 start, qint64 createdMs, const QString &bookId = "b")
    {
        EpubNoteModel n;
        n.id = id;
        n.bookId = bookId;
        n.chapterIndex = chapter;
        n.startPosition = start;
        n.createTime = QDateTime::fromMSecsSinceEpoch(createdMs);
        n.updateTime = n.createTime;
        return n;
    }

    EpubStorageService storage;
    EpubNoteService notes;
};

TEST_F(EpubStoresTest, ShelfIsNewestFirstAndUnreadableElementsAreKeptAsStored)
{
    runTask(storage.saveBook(book("a", 1000)));
    runTask(storage.saveBook(book("b", 3000)));
    // Two readable records come first, so the elements appended below land at indexes 2 and 3. One
    // is not JSON at all, the other is valid JSON without the times a book needs; the reader has
    // to skip both kinds.
    QStringList stored = sp->getList(EpubStorageService::booksKey);
    stored.append(QStringLiteral("{not json"));
    stored.append(QStringLiteral(R"({"id":"x","title":"no time","filePath":"/x"})"));
    runTask(sp->setList(EpubStorageService::booksKey, stored));

    const QList<EpubBookModel> books = runTask(storage.getAllBooks());
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[0].id, QStringLiteral("b"));
    EXPECT_EQ(sp->getList(EpubStorageService::booksKey).size(), 4) << "reading leaves the store alone";

    // Book a was last read at 1000 and b at 3000, so b leads the shelf. Saving a position stamps a
    // with the clock's present time, which is later than 3000, and that alone puts a first.
    EXPECT_TRUE(runTask(storage.updateReadingProgress(QStringLiteral("a"), 2, 5)));
    const QStringList written = sp->getList(EpubStorageService::booksKey);
    EXPECT_EQ(written.size(), 4) << "a write keeps what it could not read";
    EXPECT_TRUE(written.contains(stored[2]));
    EXPECT_TRUE(written.contains(stored[3]));
    const std::optional<EpubBookModel> a = runTask(storage.getBookById(QStringLiteral("a")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->currentChapterIndex, 2);
    EXPECT_EQ(a->currentPosition, 5);
    EXPECT_EQ(a->lastReadTime, clock->clock.now());
    EXPECT_EQ(runTask(storage.getAllBooks()).first().id, QStringLiteral("a")) << "a saved position moves it first";

    // An id that is not on the shelf must give false and leave the list exactly as it was,
    // including order and unreadable elements.
    const QStringList before = sp->getList(EpubStorageService::booksKey);
    EXPECT_FALSE(runTask(storage.updateReadingProgress(QStringLiteral("nobody"), 1, 1)));
    EXPECT_EQ(sp->getList(EpubStorageService::booksKey), before);
}

/// The keys of the store that begin with `prefix`.
QStringList keysStartingWith(const SpService &store, const QString &prefix)
{
    QStringList out;
    for (const QString &key : store.getKeys())
        if (key.startsWith(prefix))
            out.append(key);
    return out;
}

TEST_F(EpubStoresTest, AValueThatIsNotAListIsKeptAsideOnceAndTheListStartsEmpty)
{
    // A text or a number where a list belongs (another version's, a hand edit): it must not block
    // every later change, and it must not be lost.
    struct Bad {
        // Used only in the trace, so a failure says which type of value was in the way.
        const char *kind;
        std::function<QCoro::Task<bool>(QString)> store;
        // Reads the value back through the getter of its own type, so a value turned into text on
        // its way aside would fail.
        std::function<bool(const QString &)> keptAt;
    };
    // The fallbacks handed to getDouble and getBool, 0 and false, differ from the stored 2.5 and
    // true, so an absent key cannot pass as a kept value.
    const Bad values[] = {
        { "text", [&](QString key) { return sp->setString(key, QStringLiteral("shelf of another version")); },
            [&](const QString &key) { return sp->getString(key) == QStringLiteral("shelf of another version"); } },
        { "integer", [&](QString key) { return sp->setInt(key, 42); },
            [&](const QString &key) { return sp->getInt(key) == 42; } },
        { "real", [&](QString key) { return sp->setDouble(key, 2.5); },
            [&](const QString &key) { return sp->getDouble(key, 0) == 2.5; } },
        { "boolean", [&](QString key) { return sp->setBool(key, true); },
            [&](const QString &key) { return sp->getBool(key, false); } },
    };
    struct Change {
        const char *what;
        QString key;
        std::function<QCoro::Task<bool>()> run;
        // Counts through the service and not through the raw key, so it is itself a read that
        // meets the bad value.
        std::function<qsizetype()> count;
    };
    const Change changes[] = {
        { "saveBook", EpubStorageService::booksKey, [&] { return storage.saveBook(book("a", 1)); },
            [&] { return runTask(storage.getAllBooks()).size(); } },
        { "saveNote", EpubNoteService::notesKey, [&] { return notes.saveNote(note("1", 0, 0, 1)); },
            [&] { return runTask(notes.getAllNotes()).size(); } },
    };
    // Numbers the passes: four values times two changes makes eight.
    int round = 0;
    for (const Bad &bad : values) {
        for (const Change &c : changes) {
            SCOPED_TRACE(std::string(c.what) + " over a " + bad.kind);
            // Each pass starts with neither the list nor the set-aside values of the pass before.
            // Without this the count of one key below would grow with every value tried on the
            // same store.
            runTask(sp->remove(c.key));
            for (const QString &key : keysStartingWith(*sp, c.key + QStringLiteral(".bad-")))
                runTask(sp->remove(key));
            ASSERT_TRUE(runTask(bad.store(c.key)));
            // Capturing starts after the bad value is in place and before the first read, so the
            // count below covers the read, the change and the second read together.
            LogCapture log;
            // The first access to the damaged key is a read. It must already answer with an empty
            // list instead of failing.
            EXPECT_EQ(c.count(), 0) << "an empty list";
            EXPECT_TRUE(runTask(c.run())) << "the change is stored";
            EXPECT_EQ(c.count(), 1);
            const QStringList aside = keysStartingWith(*sp, c.key + QStringLiteral(".bad-"));
            ASSERT_EQ(aside.size(), 1);
            EXPECT_TRUE(bad.keptAt(aside.first())) << "the value is kept as it was";
            // The log line is found by the full name of the key the value was moved to, so it has
            // to tell where the value went. Three accesses may produce only one such line.
            EXPECT_EQ(log.countContaining(aside.first()), 1) << "said once";
            // The clock moves on by 1000, then 2000, and so on to 8000, so no two passes run at
            // the same time of the clock.
            clock->clock.advance(1000 * ++round);
        }
    }
    // Kept in the file too, not only in memory.
    reopenPrefs();
    // Every pass cleared the one before it, so only the last value tried on the shelf, the
    // boolean, is still set aside, beside the one book saved in that pass.
    EXPECT_EQ(keysStartingWith(*sp, EpubStorageService::booksKey + QStringLiteral(".bad-")).size(), 1);
    EXPECT_EQ(runTask(storage.getAllBooks()).size(), 1);
}

TEST_F(EpubStoresTest, DeepOrOversizeStoredValuesAreNeitherWalkedNorRead)
{
    // A damaged or foreign store is outside input: a record with a value nested 100,000 deep or far
    // longer than any record is refused before it is parsed, said once, and the others still read.
    ASSERT_TRUE(runTask(storage.saveBook(book("a", 1))));
    ASSERT_TRUE(runTask(notes.saveNote(note("1", 0, 0, 1))));
    // The records are taken as the services wrote them, so the altered copies below differ from a
    // readable record only in the id and the added member.
    const QString goodBook = sp->getList(EpubStorageService::booksKey).first();
    const QString goodNote = sp->getList(EpubNoteService::notesKey).first();
    // The good record under another id, with one more member its reader passes over.
    const auto withExtra = [](QString record, const QString &id, const QString &newId, const std::string &extra) {
        // The quote in front of id is part of the pattern, so the end of a key such as "bookId" is
        // not taken for it.
        record.replace(QStringLiteral("\"id\":\"") + id + QLatin1Char('"'),
            QStringLiteral("\"id\":\"") + newId + QLatin1Char('"'));
        record.chop(1);
        return record + QStringLiteral(",\"extra\":") + QString::fromStdString(extra) + QLatin1Char('}');
    };
    // The brackets are balanced, so the text is well-formed JSON and a syntax error cannot be the
    // reason it is refused.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string longText = '"' + std::string(2 * 1024 * 1024, 'x') + '"';
    // Generic, so it serves both books and notes. It keeps the order of the records, which the
    // comparison with the expected list checks as well.
    const auto ids = [](const auto &records) {
        QStringList out;
        for (const auto &r : records)
            out << r.id;
        return out;
    };
    struct Case {
        const char *what;
        QString key;
        QStringList stored;
        std::function<QStringList()> read;
        QStringList expected;
    };
    const Case cases[] = {
        { "deep book", EpubStorageService::booksKey, { goodBook, withExtra(goodBook, "a", "d", deep) },
            [&] { return ids(runTask(storage.getAllBooks())); }, { QStringLiteral("a") } },
        { "long book", EpubStorageService::booksKey, { goodBook, withExtra(goodBook, "a", "l", longText) },
            [&] { return ids(runTask(storage.getAllBooks())); }, { QStringLiteral("a") } },
        { "deep note", EpubNoteService::notesKey, { goodNote, withExtra(goodNote, "1", "d", deep) },
            [&] { return ids(runTask(notes.getAllNotes())); }, { QStringLiteral("1") } },
        { "long note", EpubNoteService::notesKey, { goodNote, withExtra(goodNote, "1", "l", longText) },
            [&] { return ids(runTask(notes.getAllNotes())); }, { QStringLiteral("1") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runTask(sp->setList(c.key, c.stored)));
        LogCapture log;
        EXPECT_EQ(c.read(), c.expected);
        // Each list holds one good and one bad record, so exactly one warning is due: the good
        // record must not cause any, and the bad one must not be reported twice.
        EXPECT_EQ(log.countWhere([](const LogCapture::Line &l) { return l.level == LogLevel::warn; }), 1);
        EXPECT_EQ(
            log.countContaining(QStringLiteral("nested deeper")) + log.countContaining(QStringLiteral("characters")), 1)
            << "the line says why";
        EXPECT_EQ(sp->getList(c.key), c.stored) << "kept as stored, like any record it cannot read";
    }
    // The settings are one value: a damaged one gives the defaults.
    EpubReaderSettingsService settings;
    // Both values carry a readable fontSize of 22 ahead of the damaged or oversized part. Getting
    // 16 therefore shows that the whole value is given up and not applied as far as it could be
    // read.
    const QString deepSettings = QString::fromStdString(R"({"fontSize":22,"x":)" + deep + "}");
    const QString longSettings
        = QString::fromStdString(R"({"fontSize":22,"backgroundImagePath":")" + std::string(1024 * 1024, 'x') + R"("})");
    for (const QString &bad : { deepSettings, longSettings }) {
        ASSERT_TRUE(runTask(sp->setString(EpubReaderSettingsService::settingsKey, bad)));
        LogCapture log;
        EXPECT_EQ(runTask(settings.getSettings()).fontSize, 16);
        EXPECT_EQ(log.countContaining(QStringLiteral("读取设置失败")), 1);
    }
}

TEST_F(EpubStoresTest, AListPastItsBoundsIsDroppedOnceAndStartsEmpty)
{
    // A list of more elements or characters than a shelf could hold is dropped whole, said once,
    // and the next change starts from an empty list.
    ASSERT_TRUE(runTask(storage.saveBook(book("a", 1))));
    const QString goodBook = sp->getList(EpubStorageService::booksKey).first();
    using Stored = EpubStoredList<EpubBookModel>;
    // One element over the limit, and every element is a record that reads well, so only the
    // number of elements can cause the refusal.
    const QStringList tooMany(Stored::maxElements + 1, goodBook);
    // Sixteen characters under the limit for one element, so the bound on the total is what gets
    // tested and not the bound on an element.
    const QString big(Stored::maxElementChars - 16, QLatin1Char('x'));
    // The division rounds down and one is added, so the total always passes the limit. With a
    // limit of 100 and elements of 30 characters it would be 3 + 1 = 4 elements, 120 characters.
    const QStringList tooLong(Stored::maxListChars / big.size() + 1, big);
    for (const QStringList &bad : { tooMany, tooLong }) {
        SCOPED_TRACE(bad.size());
        ASSERT_TRUE(runTask(sp->setList(EpubStorageService::booksKey, bad)));
        LogCapture log;
        EXPECT_TRUE(runTask(storage.getAllBooks()).isEmpty());
        EXPECT_EQ(log.countContaining(QStringLiteral("存储的列表过大")), 1);
        // The bounds are checked before the elements are looked at. Parsing first would log a
        // failure for every element of the second list.
        EXPECT_EQ(log.countContaining(QStringLiteral("解析书籍数据失败")), 0) << "no element was parsed";
        // Only the new book may be on the shelf afterwards: the dropped elements must not come
        // back with the write. setList replaces the whole list, so the second round does not see
        // this book.
        EXPECT_TRUE(runTask(storage.saveBook(book("b", 2))));
        const QList<EpubBookModel> books = runTask(storage.getAllBooks());
        ASSERT_EQ(books.size(), 1);
        EXPECT_EQ(books.first().id, QStringLiteral("b"));
    }
}

TEST_F(EpubStoresTest, AStoreThatCannotBeReadIsNeverWrittenOver)
{
    // No store at all: every change is refused and says so.
    stopServices();
    EXPECT_TRUE(runTask(storage.getAllBooks()).isEmpty());
    EXPECT_FALSE(runTask(storage.saveBook(book("a", 1))));
    EXPECT_FALSE(runTask(notes.saveNote(note("1", 0, 0, 1))));
}

TEST_F(EpubStoresTest, AnUnreadableNoteIsKeptAsStored)
{
    ASSERT_TRUE(runTask(notes.saveNote(note("1", 0, 0, 1))));
    QStringList stored = sp->getList(EpubNoteService::notesKey);
    // Valid JSON with an id, but without the other fields of a note. It has to pass unchanged
    // through one save and one delete, each of which writes the list again.
    stored.append(QStringLiteral(R"({"id":"2","noteContent":"written by a later version"})"));
    runTask(sp->setList(EpubNoteService::notesKey, stored));
    ASSERT_TRUE(runTask(notes.saveNote(note("3", 0, 5, 2))));
    ASSERT_TRUE(runTask(notes.deleteNote(QStringLiteral("1"))));
    const QStringList written = sp->getList(EpubNoteService::notesKey);
    // What is left is the unreadable element and note 3. Only note 3 can be read, hence two raw
    // elements but one note from getAllNotes.
    EXPECT_EQ(written.size(), 2);
    EXPECT_TRUE(written.contains(stored.last()));
    EXPECT_EQ(runTask(notes.getAllNotes()).size(), 1);
}

TEST_F(EpubStoresTest, ChangesOfOneKeyStartedTogetherAllReachTheStore)
{
    // Started in one turn: each reads, awaits and writes the whole list; none may be lost.
    std::vector<QCoro::Task<bool>> running;
    for (int i = 0; i < 5; ++i)
        running.push_back(storage.saveBook(book(QString::number(i), 1000 + i)));
    // This depends on the first save, which may still be under way. It returns true only if
    // changes of one key are applied in the order they were started; run too early it would find
    // no book "0".
    running.push_back(storage.updateReadingProgress(QStringLiteral("0"), 3, 1));
    for (auto &task : running)
        EXPECT_TRUE(runTask(std::move(task)));
    const QList<EpubBookModel> books = runTask(storage.getAllBooks());
    EXPECT_EQ(books.size(), 5);
    const std::optional<EpubBookModel> zero = runTask(storage.getBookById(QStringLiteral("0")));
    ASSERT_TRUE(zero);
    // A later save that wrote back a list read before the progress update would leave the old
    // chapter here.
    EXPECT_EQ(zero->currentChapterIndex, 3);
}

TEST_F(EpubStoresTest, CopiesTakeTheClashNameAndNeverAnotherBooksId)
{
    // Two bytes are enough as a source, since copying does not look into the book. The name is not
    // ASCII, so the test also shows that such names are kept.
    const QString source = QDir(home).filePath(QStringLiteral("Книга.epub"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK");
    f.close();
    const std::optional<QString> first = runTask(storage.copyEpubFile(source));
    ASSERT_TRUE(first);
    EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("Книга.epub"));
    const std::optional<QString> second = runTask(storage.copyEpubFile(source));
    ASSERT_TRUE(second);
    // The first copy holds the plain name, so the second gets the clock's milliseconds added. The
    // clock stands still, so the third copy finds that name taken too and needs yet another.
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("Книга_%1.epub").arg(clock->clock.nowMs()));
    const std::optional<QString> third = runTask(storage.copyEpubFile(source));
    ASSERT_TRUE(third);
    EXPECT_NE(*third, *second) << "the same millisecond still gives a free name";

    // A shelf record whose id is the hash of the next free name, for another path: skip that name.
    QFile::remove(*first);
    EpubBookModel other = book(epubPathHashText(*first), 5);
    other.filePath = QStringLiteral("/elsewhere/other.epub");
    ASSERT_TRUE(runTask(storage.saveBook(other)));
    const std::optional<QString> fourth = runTask(storage.copyEpubFile(source));
    ASSERT_TRUE(fourth);
    EXPECT_NE(*fourth, *first);
    EXPECT_NE(epubPathHashText(*fourth), other.id);
    EXPECT_FALSE(runTask(storage.copyEpubFile(QDir(home).filePath(QStringLiteral("none.epub")))));
}

/// Writes `bytes` at `path` dated `age` seconds ago.
QString fileAged(const QString &path, qint64 age, const QByteArray &bytes = "PK")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        // The bytes must be written out before the date is set. Left in the buffer, they would
        // reach the file on closing and make it new again.
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
    }
    return path;
}

TEST_F(EpubStoresTest, AnImportsCopyTakesItsNameOnlyWithItsRecord)
{
    const QString source = fileAged(QDir(home).filePath(QStringLiteral("downloads/Книга.epub")), 0);
    // An import has two steps. Staging copies the source under a temporary name and picks the
    // final one; saveImportedBook then stores the record and gives the copy that final name.
    const std::optional<EpubStorageService::StagedCopy> copy = runTask(storage.stageEpubFile(source));
    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(copy->target).fileName(), QStringLiteral("Книга.epub"));
    EXPECT_TRUE(QFileInfo(copy->staged).isFile());
    EXPECT_FALSE(QFileInfo::exists(copy->target)) << "no name until the record is stored";
    EXPECT_TRUE(QFileInfo(copy->staged).lastModified().secsTo(QDateTime::currentDateTime()) < 60)
        << "dated by the copy, not by the source";

    // A second import of the name while the first is on its way takes another name.
    const std::optional<EpubStorageService::StagedCopy> second = runTask(storage.stageEpubFile(source));
    ASSERT_TRUE(second);
    EXPECT_NE(second->target, copy->target);

    // The record is built from the target while the copy still has its temporary name, so id and
    // path are already those the finished import will have.
    EpubBookModel b = book(epubPathHashText(copy->target), 1);
    b.filePath = copy->target;
    ASSERT_TRUE(runTask(storage.saveImportedBook(b, *copy)));
    EXPECT_TRUE(QFileInfo(copy->target).isFile());
    EXPECT_FALSE(QFileInfo::exists(copy->staged));
    ASSERT_TRUE(runTask(storage.getBookById(b.id)));

    // A record the store refuses: the copy takes no name and is gone.
    sp->setCommitHook([](int) { return false; });
    EpubBookModel refused = book(epubPathHashText(second->target), 2);
    refused.filePath = second->target;
    EXPECT_FALSE(runTask(storage.saveImportedBook(refused, *second)));
    sp->setCommitHook({});
    EXPECT_FALSE(QFileInfo::exists(second->target));
    EXPECT_FALSE(QFileInfo::exists(second->staged));
}

TEST_F(EpubStoresTest, FilesNoRecordNamesGoWhenOlderThanTheImportsRunning)
{
    const QDir documents(QDir(home).filePath(QStringLiteral("documents")));
    // Paths inside the two folders the sweep looks at; fileAged creates the folders on first use.
    const auto inBooks = [&](const QString &name) { return documents.filePath(QStringLiteral("epub_books/") + name); };
    const auto inCovers
        = [&](const QString &name) { return documents.filePath(QStringLiteral("epub_covers/") + name); };
    EpubBookModel kept = book(QStringLiteral("1"), 1);
    kept.filePath = fileAged(inBooks(QStringLiteral("kept.epub")), 3600);
    kept.coverPath = fileAged(inCovers(QStringLiteral("1.jpg")), 3600);
    ASSERT_TRUE(runTask(storage.saveBook(kept)));
    // A record written before the data folder moved still names its file.
    EpubBookModel moved = book(QStringLiteral("2"), 2);
    moved.filePath = QStringLiteral("/old/home/documents/epub_books/moved.epub");
    ASSERT_TRUE(runTask(storage.saveBook(moved)));
    const QString movedFile = fileAged(inBooks(QStringLiteral("moved.epub")), 3600);
    // Eight files, of which three may go: those that are both old and named by no record. Either a
    // record or a recent date is enough to keep a file.
    const struct {
        QString path;
        bool stays;
    } files[] = {
        { kept.filePath, true },
        { movedFile, true },
        { *kept.coverPath, true },
        // What a crash during an import left: its copy (under its temporary name or its own) and cover.
        { fileAged(inBooks(QStringLiteral(".importing-big.epub")), 3600), false },
        { fileAged(inBooks(QStringLiteral("big.epub")), 3600), false },
        { fileAged(inCovers(QStringLiteral("12345.jpg")), 3600), false },
        // A running import's, newer than its start.
        { fileAged(inBooks(QStringLiteral(".importing-new.epub")), 0), true },
        { fileAged(inCovers(QStringLiteral("777.jpg")), 0), true },
    };
    // The cutoff lies a minute back, between the files dated an hour ago and those dated now, so a
    // slow test run does not move a file across it.
    const QDateTime runningSince = QDateTime::currentDateTime().addSecs(-60);
    EXPECT_EQ(runTask(EpubStorageService::removeOrphanFiles(runningSince)), 3);
    for (const auto &f : files)
        EXPECT_EQ(QFileInfo::exists(f.path), f.stays) << f.path.toStdString();

    // A record this version cannot read still names its file; a shelf that cannot be read at all
    // names nothing for sure, and nothing goes.
    const QString later = fileAged(inBooks(QStringLiteral("later.epub")), 3600);
    QStringList stored = sp->getList(EpubStorageService::booksKey);
    stored.append(QStringLiteral(R"({"id":"9","filePath":"%1","shelfOfALaterVersion":true})").arg(later));
    runTask(sp->setList(EpubStorageService::booksKey, stored));
    EXPECT_EQ(runTask(EpubStorageService::removeOrphanFiles(runningSince)), 0);
    EXPECT_TRUE(QFileInfo::exists(later));
    // This replaces the whole shelf, so the older files have no record naming them any more. They
    // must stay all the same, since an unreadable shelf does not prove that they are unused.
    runTask(sp->setList(EpubStorageService::booksKey, { QStringLiteral("{broken") }));
    EXPECT_EQ(runTask(EpubStorageService::removeOrphanFiles(runningSince)), 0);
    stopServices();
    EXPECT_EQ(runTask(EpubStorageService::removeOrphanFiles(runningSince)), 0);
    EXPECT_TRUE(QFileInfo::exists(kept.filePath));
}

/// The files of one of the shelf's folders ("epub_books", "epub_covers"), hidden ones included.
QStringList filesIn(const QString &home, const QString &folder)
{
    return QDir(QDir(home).filePath(QStringLiteral("documents/") + folder))
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST_F(EpubStoresTest, AnImportKilledBeforeItsRecordLeavesNothingOnceTheAppStartsAgain)
{
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/epub_import_kill_helper");
    ASSERT_TRUE(QFile::exists(helper)) << helper.toStdString();
    // One app at a time owns the store: the imports run in processes of their own.
    stopServices();
    // Starts one import and returns without waiting for it. The environment points the helper at
    // this test's data root, and the caller owns the process and reads its standard output to
    // learn whether the import finished.
    const auto importer = [&](const QString &book) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_HOME"), home);
        process->setProcessEnvironment(env);
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(helper, { book });
        return process;
    };
    // A complete import comes first. Its book and cover are the state the folders must return to
    // after the sweep, and they show that the sweep spares finished books.
    EpubBuilder small = EpubBuilder::sample();
    small.cover = EpubBuilder::png();
    const auto whole = importer(small.writeTo(QDir(home).filePath(QStringLiteral("downloads/small.epub"))));
    ASSERT_TRUE(whole->waitForFinished(60000));
    ASSERT_EQ(whole->exitCode(), 0);
    ASSERT_TRUE(whole->readAllStandardOutput().startsWith("imported "));
    const QStringList keptBooks = filesIn(home, QStringLiteral("epub_books"));
    const QStringList keptCovers = filesIn(home, QStringLiteral("epub_covers"));
    ASSERT_EQ(keptBooks, QStringList{ QStringLiteral("small.epub") });
    ASSERT_EQ(keptCovers.size(), 1);

    // A big book: reading its 30 MB of text after the copy and the cover holds the record back for
    // long enough to be killed between them.
    EpubBuilder big;
    // 200 chapters of 800 paragraphs make 160,000 paragraphs.
    for (int c = 0; c < 200; ++c) {
        QString body;
        for (int p = 0; p < 800; ++p)
            body += QStringLiteral("<p>Глава %1, абзац %2. Это было давно, в одном старом городе у реки, где жили "
                                   "люди, которые любили читать книги по вечерам.</p>")
                        .arg(c + 1)
                        .arg(p + 1);
        big.addChapter(QStringLiteral("ch%1.xhtml").arg(c + 1), QStringLiteral("Глава %1").arg(c + 1),
            EpubBuilder::xhtml(QStringLiteral("Глава %1").arg(c + 1), body));
    }
    big.cover = EpubBuilder::png();
    const auto killed = importer(big.writeTo(QDir(home).filePath(QStringLiteral("downloads/big.epub"))));
    ASSERT_TRUE(killed->waitForStarted(5000));
    const QString staged = QStringLiteral(".importing-big.epub");
    // Both files must be there before the kill: the temporary copy shows that the import has not
    // finished, and a cover beyond the first one shows that it got past writing it.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return filesIn(home, QStringLiteral("epub_books")).contains(staged)
                && filesIn(home, QStringLiteral("epub_covers")).size() > keptCovers.size();
        },
        60000))
        << "the import's copy and cover never showed";
    killed->kill();
    // The process must be gone before its output and files are judged and before the store is
    // opened here, as it owns the store while it runs. A normal exit would mean that the kill came
    // too late.
    ASSERT_TRUE(killed->waitForFinished(5000));
    ASSERT_EQ(killed->exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(killed->readAllStandardOutput().contains("imported")) << "killed too late: the record was stored";
    EXPECT_TRUE(filesIn(home, QStringLiteral("epub_books")).contains(staged)) << "the crash left its copy";
    EXPECT_GT(filesIn(home, QStringLiteral("epub_covers")).size(), keptCovers.size()) << "and its cover";

    // The next start of the app's stores sweeps what no record names; the finished book stays.
    startPrefs();
    const QList<EpubBookModel> shelf = runTask(storage.getAllBooks());
    ASSERT_EQ(shelf.size(), 1);
    // At least the copy and the cover go. Both were made moments ago, so a long fixed age cannot
    // be what marks them as leftovers.
    EXPECT_GE(runTask(EpubImportService::removeLeftovers()), 2);
    EXPECT_EQ(filesIn(home, QStringLiteral("epub_books")), keptBooks);
    EXPECT_EQ(filesIn(home, QStringLiteral("epub_covers")), keptCovers);
    EXPECT_TRUE(QFileInfo::exists(shelf[0].filePath));
    ASSERT_TRUE(shelf[0].coverPath);
    EXPECT_TRUE(QFileInfo::exists(*shelf[0].coverPath));
}

TEST_F(EpubStoresTest, NotesAreOrderedPerBookAndChapterAndGoWithTheirBook)
{
    // Saved in the reverse of their creation times, so the order of saving cannot pass for oldest
    // first: the expected order in book "b" is 3, 2, 1.
    runTask(notes.saveNote(note("1", 0, 50, 3000)));
    runTask(notes.saveNote(note("2", 0, 10, 2000)));
    runTask(notes.saveNote(note("3", 1, 5, 1000)));
    runTask(notes.saveNote(note("4", 0, 1, 500, "other")));
    const QList<EpubNoteModel> byBook = runTask(notes.getNotesByBookId(QStringLiteral("b")));
    ASSERT_EQ(byBook.size(), 3);
    EXPECT_EQ(byBook[0].id, QStringLiteral("3")) << "oldest first";
    const QList<EpubNoteModel> chapter = runTask(notes.getNotesByChapter(QStringLiteral("b"), 0));
    ASSERT_EQ(chapter.size(), 2);
    EXPECT_EQ(chapter[0].id, QStringLiteral("2")) << "smallest start first";
    EpubNoteModel changed = note("1", 0, 50, 3000);
    changed.noteContent = QStringLiteral("changed");
    runTask(notes.saveNote(changed));
    // Note 1 was saved first and is still at index 0 although its creation time is the latest, so
    // getAllNotes gives the stored order and saving a known id does not move the note to the end.
    EXPECT_EQ(runTask(notes.getAllNotes())[0].noteContent, QStringLiteral("changed")) << "replaced in place";
    EXPECT_TRUE(runTask(notes.deleteNotesByBookId(QStringLiteral("b"))));
    const QList<EpubNoteModel> left = runTask(notes.getAllNotes());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].bookId, QStringLiteral("other"));
}

TEST_F(EpubStoresTest, NoteIdsDifferWithinOneMillisecond)
{
    // The manual clock does not move between the two calls, so the time alone would give the same
    // id twice. The second id is therefore the first plus one.
    const QString a = notes.generateNoteId();
    const QString b = notes.generateNoteId();
    EXPECT_NE(a, b);
    EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1);
    // The clock is now well ahead of the last id given out, so the next id is the plain time again
    // and the extra one is not carried along.
    clock->clock.advance(1000);
    EXPECT_EQ(notes.generateNoteId(), QString::number(clock->clock.nowMs()));
}

TEST_F(EpubStoresTest, SettingsFallBackToDefaultsAndRoundTrip)
{
    EpubReaderSettingsService settings;
    EXPECT_EQ(runTask(settings.getSettings()).fontSize, 16);
    // The JSON is valid but the type is wrong, so this covers a failure in reading the field and
    // not in parsing the text.
    runTask(sp->setString(EpubReaderSettingsService::settingsKey, QStringLiteral(R"({"fontSize":"x"})")));
    EXPECT_EQ(runTask(settings.getSettings()).fontSize, 16) << "unreadable: the defaults";
    EpubReaderSettings s;
    // Differs from the default of 16, so reading it back cannot succeed by falling back to the
    // defaults.
    s.fontSize = 22;
    s.backgroundImagePath = QStringLiteral("/bg.jpg");
    EXPECT_TRUE(runTask(settings.saveSettings(s)));
    const EpubReaderSettings back = runTask(settings.getSettings());
    EXPECT_EQ(back.fontSize, 22);
    EXPECT_EQ(back.backgroundImagePath, QStringLiteral("/bg.jpg"));
}

TEST_F(EpubStoresTest, AStoreThatRefusesWritesReportsFalse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A regular file where the store's folder would have to be. No database can be created below
    // it, whatever rights the test runs with.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    // The running store leaves the container before the new one is put in its place. The sp
    // pointer of the harness must then be set again, or it would still point to the removed store.
    fw::Container::instance().remove<SpService>({}, true);
    auto store = std::make_unique<SpService>(blocker.fileName() + QStringLiteral("/prefs.sqlite"));
    runTask(store->init());
    sp = &fw::Container::instance().put<SpService>(std::move(store));
    // init returns even though the database cannot be opened, so this check makes sure that the
    // test really has a store without a file behind it before the refusals are tested.
    ASSERT_FALSE(sp->isPersistent());
    EXPECT_FALSE(runTask(storage.saveBook(book("a", 1))));
    EXPECT_FALSE(runTask(notes.saveNote(note("1", 0, 0, 1))));
    EpubReaderSettingsService settings;
    EXPECT_FALSE(runTask(settings.saveSettings(EpubReaderSettings{})));
}

} // namespace
