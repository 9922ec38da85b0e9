/*
 * Support for tests that upload files to a loopback server, covering both ends of the transfer. A
 * test builds picture bytes with `imageBytes`, puts them on disk with `writeFile`, usually under
 * the fixture's `path`, and takes the request the server received apart with `parseMultipart`.
 * `UploadFixture` points process-wide state (clock, preferences, user, base URL, connectivity
 * probe, toast animation) at test values. `TearDown` therefore has to undo what `SetUp` changed,
 * or the next test in the same process starts from leftovers.
 */
#pragma once

#include "support/toasts.h"

#include "base/http_utils.h"
#include "config/api.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/toast_layer.h"
#include "global/secure_token_store.h"
#include "global/user_manager.h"
#include "support/app_services.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

using testsupport::FakeServer;
using testsupport::Request;
using testsupport::Response;

namespace uploadtest {

/// One part of a multipart/form-data body as a server would read it.
struct FormPart {
    QString name;
    // Unset when the disposition header has no `filename`, which keeps a plain form field apart
    // from a file sent with an empty name.
    std::optional<QString> fileName;
    QString contentType;
    QByteArray body;
};

/// Splits a multipart body by the boundary its request announced; empty when it is no such body.
inline QList<FormPart> parseMultipart(const Request &request)
{
    const QString contentType = QString::fromUtf8(request.header("Content-Type"));
    // The quotes are optional and the capture ends at a quote or semicolon, so `boundary="abc"`
    // and `boundary=abc; x=1` both give `abc`.
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = boundaryRe.match(contentType);
    if (!contentType.startsWith(QLatin1String("multipart/form-data")) || !match.hasMatch())
        return {};
    const QByteArray delimiter = "--" + match.captured(1).toUtf8();
    QList<FormPart> parts;
    qsizetype at = request.body.indexOf(delimiter);
    while (at >= 0) {
        qsizetype start = at + delimiter.size();
        // `--boundary--` closes the body, so two dashes right after the delimiter end the loop.
        if (request.body.mid(start, 2) == "--")
            break;
        start += 2; // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for together
        // with it and stays out of the part's body. A last part without a following delimiter is
        // dropped.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray chunk = request.body.mid(start, next - start);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        FormPart part;
        const QList<QByteArray> headers = chunk.left(split).split('\n');
        for (QByteArray line : headers) {
            // Splitting at `\n` leaves the `\r` of each line end behind; trimming removes it.
            line = line.trimmed();
            const qsizetype colon = line.indexOf(':');
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
            if (key == "content-type")
                part.contentType = value;
            if (key == "content-disposition") {
                // `name` must follow the start or a semicolon, otherwise the tail of
                // `filename="..."` could be taken for the field name.
                static const QRegularExpression nameRe(QStringLiteral("(?:^|;)\\s*name=\"([^\"]*)\""));
                static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
                part.name = nameRe.match(value).captured(1);
                const auto file = fileRe.match(value);
                if (file.hasMatch())
                    part.fileName = file.captured(1);
            }
        }
        part.body = chunk.mid(split + 4);
        parts.append(part);
        // Skips the CRLF only, so `at` stands on the delimiter's own dashes again, as it did on
        // the first pass.
        at = next + 2;
    }
    return parts;
}

/// Encoded image bytes of a noisy picture (noise does not compress, so sizes are realistic).
inline QByteArray imageBytes(QSize size, const char *format = "PNG", int quality = -1, quint32 seed = 7)
{
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed gives the same picture on each call; tests that need different content pass
    // another seed.
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 3 + int(random.bounded(40))) % 256, (y * 2 + int(random.bounded(40))) % 256,
                int(random.bounded(256)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A failed or short write marks the test as failed without ending it, and the path is returned
// either way so the call can be used as an argument.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

/// A fresh data folder, preferences and signed-in user "u42", the application server as a loopback
/// fake (no retries: the probe finds no network) and a shown window for the toasts.
class UploadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test on its own stretch of time, so toasts of an earlier test never count as repeats.
        static qint64 start = 1'750'000'000'000;
        // One hour further per test; the static keeps counting for the whole process, so the first
        // test starts at 1'750'003'600'000 ms.
        start += 3'600'000;
        clock.emplace(start);
        LogUtils::resetFilters();
        home = testenv::freshZorvikHome();
        // Set before the token store is reset, so the instance created afterwards finds it.
        qputenv("ZORVIK_TOKEN_STORE", "file");
        SecureTokenStore::resetInstance();
        UserManager::resetInstance();
        testsupport::openPrefs();
        runTask(UserManager::instance().updateLoginUserInfo(UserInfoBean{ .userId = QStringLiteral("u42") }));
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
        Api::baseUrl = server.baseUrl();
        ToastBar::setAnimationsEnabled(false);
        window = std::make_unique<fw::AppWindow>();
        window->resize(420, 700);
        window->show();
        // A fatal failure here makes GoogleTest skip the test body, but `TearDown` still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The window goes first, so its widgets are gone before the container and the singletons
        // are reset.
        window.reset();
        ToastBar::setAnimationsEnabled(true);
        HttpUtils::instance().setConnectivityProbe({});
        Api::baseUrl = Api::defaultBaseUrl();
        fw::Container::instance().reset();
        UserManager::resetInstance();
        SecureTokenStore::resetInstance();
        qunsetenv("ZORVIK_TOKEN_STORE");
        LogUtils::resetFilters();
        // Lets work queued by the resets run while the manual clock is still installed.
        testsupport::spinEvents(0);
        clock.reset();
    }

    QString path(const QString &name) const { return home + QLatin1Char('/') + name; }

    /// Messages of the toasts on screen, oldest first.
    QStringList toastMessages() const
    {
        return testsupport::toastMessages(window.get());
    }

    // Optional so that `SetUp` can start it at this test's own time and `TearDown` can end it at a
    // chosen point.
    std::optional<fw::ScopedManualClock> clock;
    QString home;
    FakeServer server;
    std::unique_ptr<fw::AppWindow> window;
};

} // namespace uploadtest
