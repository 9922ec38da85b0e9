// Outside text reaching the app by links or sharing: cut to its field, never forging log lines.
#include "global/services/deep_link_service.h"
#include "global/services/links_fixture.h"
#include "config/routes.h"
#include "utils/log_write_utils.h"

#include <QFile>
#include <QRegularExpression>

namespace {

class DeepLinkLimits : public LinksFixture {
protected:
    void SetUp() override
    {
        LinksFixture::SetUp();
        // The container takes ownership; the fixture keeps a plain pointer that is valid only
        // while the container holds the service.
        service = &fw::Container::instance().put<DeepLinkService>(std::make_unique<DeepLinkService>());
        DeepLinkService::installHook();
        LogWriteUtils::getIns().resetForTests();
    }

    // Splits at line feeds only, so a carriage return that reached the file stays inside its line,
    // where the test can find it.
    QStringList logFileLines() const
    {
        QFile file(LogWriteUtils::getIns().logFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }

    DeepLinkService *service = nullptr;
};

} // namespace

TEST_F(DeepLinkLimits, LineBreaksInLinkParametersCannotForgeLogEntries)
{
    showOnly(Routes::home);
    // %0A and %0D%0A decode to line breaks, and %1B to the escape character. Written raw, the
    // second and third parts would each begin a line that looks like a log entry.
    service->handleDeepLink(
        QStringLiteral("zorvik://dictionary?q=x%0A12:00:00%20tag:FAKE%0D%0A13:00:00%20tag:%1B%5B31mRED"));
    advance(700);
    // The word itself keeps its control characters; only its copy in the log is spelled out.
    EXPECT_EQ(searchWord(), QStringLiteral("x\n12:00:00 tag:FAKE\r\n13:00:00 tag:\x1b[31mRED"));

    const QStringList lines = logFileLines();
    ASSERT_FALSE(lines.isEmpty());
    // Every entry head the file holds is one the app wrote; the sender's text is indented and
    // its control characters are spelled out.
    static const QRegularExpression head(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d tag:"));
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        if (head.match(line).hasMatch())
            EXPECT_FALSE(line.contains(QStringLiteral("FAKE")) || line.contains(QStringLiteral("RED")));
        EXPECT_FALSE(line.contains(QChar(0x1b)));
        EXPECT_FALSE(line.contains(QLatin1Char('\r')));
    }
    // This asks for one whole line: the leading space keeps it from matching the entry head, and
    // the carriage return has become a backslash and an r.
    EXPECT_TRUE(lines.contains(QStringLiteral(" 12:00:00 tag:FAKE\\r")));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("tag:\\u001b[31mRED")));
}

TEST_F(DeepLinkLimits, ValuesAreCutToTheirReceivingField)
{
    // One link per row, with the key its value has in the route arguments and the exact length
    // expected there.
    struct Row {
        const char *what;
        QString link;
        QString argument;
        int limit;
    };
    const QString longWord(5000, QLatin1Char('w'));
    const QString longCode(500, QLatin1Char('C'));
    const Row rows[] = {
        { "dictionary word", QStringLiteral("zorvik://dictionary?q=") + longWord.left(1500),
            QStringLiteral("searchWord"), DeepLinkService::maxQueryLength },
        { "invitation code", QStringLiteral("zorvik://invite/") + longCode, QStringLiteral("inviteCode"),
            DeepLinkService::maxInviteCodeLength },
        { "challenge", QStringLiteral("zorvik://invite/AB12?challengeId=") + longCode,
            QStringLiteral("inviteMakeUpChallengeId"), DeepLinkService::maxInviteExtraLength },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        showOnly(Routes::home);
        service->handleDeepLink(row.link);
        advance(1000);
        const QString value = nav().arguments().toMap().value(row.argument).toString();
        EXPECT_EQ(value.size(), row.limit) << nav().currentRoute().toStdString();
        // The value must be an unbroken piece of the link, so a cut that appended an ellipsis
        // would fail.
        EXPECT_TRUE(row.link.contains(value));
    }

    // Shared text has no link limit of its own: five million characters reach the dictionary cut.
    showOnly(Routes::home);
    LogCapture log;
    // That is 5 * 1024 * 1024 = 5242880 characters, handed over directly instead of through a
    // link.
    service->onSharedText(QString(5 * 1024 * 1024, QLatin1Char('s')));
    advance(700);
    EXPECT_EQ(nav().currentRoute(), Routes::dictionary);
    EXPECT_EQ(searchWord(), QString(DeepLinkService::maxQueryLength, QLatin1Char('s')));
    // Logging the shared text in full would break this bound, so only a shortened form may appear
    // in a message.
    for (const LogCapture::Line &line : log.lines)
        EXPECT_LT(line.message.size(), 1000) << line.message.left(80).toStdString();
}
