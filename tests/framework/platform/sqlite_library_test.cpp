#include "framework/platform/sqlite_library.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The preparation loads the driver on its own thread; a connection of the UI thread made while it
// runs, and one made after it, both work, and the preparation leaves no connection of its own.
TEST(SqliteLibraryTest, ThePreparedDriverServesConnectionsMadeDuringAndAfterIt)
{
    fw::prepareSqliteDriver();
    fw::prepareSqliteDriver(); // once per process
    for (const char *when : { "during", "after" }) {
        SCOPED_TRACE(when);
        const QString name = QStringLiteral("sqlite-library-test-%1").arg(QLatin1String(when));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("SELECT 40 + 2")));
            ASSERT_TRUE(query.next());
            EXPECT_EQ(query.value(0).toInt(), 42);
        }
        QSqlDatabase::removeDatabase(name);
        if (QLatin1String(when) == QLatin1String("during"))
            ASSERT_TRUE(QTest::qWaitFor([] { return fw::sqliteDriverPrepared(); }, 10000));
    }
    EXPECT_FALSE(QSqlDatabase::connectionNames().contains(QStringLiteral("zorvik-driver-preparation")));
}

} // namespace
