#include "route_sweep.h"

#include "support/toasts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

using testsupport::spinEvents;

namespace {

/// Words of the HTTP client's transport texts and of exception names: none of them is the app's.
const QStringList kForeignWords{ QStringLiteral("Exception"), QStringLiteral("Socket"),
    QStringLiteral("Connection refused"), QStringLiteral("Reason:"), QStringLiteral("HTTP "),
    QStringLiteral("Can not connect"), QStringLiteral("std::") };

/// Every server address the app reads, pointed at a loopback port that refuses connections.
const char *const kServerVariables[]
    = { "ZORVIK_API_BASE_URL", "ZORVIK_BKRS_BASE_URL", "ZORVIK_DEV_BASE_URL", "ZORVIK_FILE_BASE_URL",
          "ZORVIK_MORPH_BASE_URL", "ZORVIK_STRESS_BASE_URL", "ZORVIK_TTS_BASE_URL", "ZORVIK_WEB_BASE_URL",
          "ZORVIK_DOWNLOAD_URL", "ZORVIK_RADIO_MIRRORS", "ZORVIK_REGION_PROBE_URLS", "ZORVIK_REGION_PROBE_URL" };

/// The texts the window shows now: its toasts (title and message) and every visible label,
/// button and field of the pages, dialogs and snackbars, each once per place it shows.
QStringList shownTexts(fw::AppWindow *window)
{
    QStringList out;
    for (ToastBar *bar : testsupport::toastBars(window))
        out << bar->title() + QStringLiteral(": ") + bar->message();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            out << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            out << button->text();
        else if (auto *field = qobject_cast<QLineEdit *>(w))
            out << field->placeholderText();
    }
    out.removeAll(QString());
    return out;
}

/// The messages that stand for themselves (toasts, and snackbars and dialogs on the overlays).
QStringList messagesOnTop(fw::AppWindow *window)
{
    QStringList out;
    for (ToastBar *bar : testsupport::toastBars(window))
        out << bar->message();
    for (QWidget *w : window->toastLayer()->toasts())
        if (!qobject_cast<ToastBar *>(w))
            for (QLabel *label : w->findChildren<QLabel *>())
                if (label->isVisible() && !label->text().isEmpty())
                    out << label->text();
    return out;
}

} // namespace

class ErrorSweepTest : public RouteSweepFixture {
protected:
    void SetUp() override
    {
        RouteSweepFixture::SetUp();
        for (const char *variable : kServerVariables)
            setVariable(variable, testenv::unreachableBaseUrl);
    }
};

// With every server refusing connections, what a page shows after its own first loads speaks the
// app's Chinese texts, not the transport's words, and no message stands twice at once.
TEST_P(ErrorSweepTest, ShowsTheAppsOwnTextsOnce)
{
    const QString name = routeName();
    startSignedIn();
    ASSERT_NE(openRoute(name, 0), nullptr);
    QSet<QString> seen;
    QStringList twice;
    // Looked at over the first loads, so a toast that leaves early is seen too.
    for (int turn = 0; turn < 10; ++turn) {
        spinEvents(25);
        for (const QString &text : shownTexts(app->window()))
            seen.insert(text);
        const QStringList onTop = messagesOnTop(app->window());
        for (const QString &message : onTop)
            if (onTop.count(message) > 1 && !twice.contains(message))
                twice << message;
    }
    QStringList foreign;
    for (const QString &text : seen)
        for (const QString &word : kForeignWords)
            if (text.contains(word)) {
                foreign << text;
                break;
            }
    EXPECT_TRUE(foreign.isEmpty()) << "shown with the transport's words:\n"
                                   << foreign.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(twice.isEmpty()) << "shown twice at once:\n" << twice.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoute, ErrorSweepTest, ::testing::ValuesIn(routesweep::routeNames()), routesweep::testName);
