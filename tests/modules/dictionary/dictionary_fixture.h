/*
 * Gives the dictionary tests their common ground: builders for server answers and a fixture that
 * starts the loopback servers, points the app's variables at them and clears the dictionary cache.
 * Tests queue an answer with answerSearch(), drive the controller from controller() and read back
 * request counts and toasts. The controller and the cache live in process-wide singletons, so both
 * are reset when a test ends and cannot leak into the next one.
 */
#pragma once

#include "support/app_harness.h"

#include "base/bean/user_info_bean.h"
#include "base/json.h"
#include "framework/container.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/services/dictionary_service.h"
#include "support/fake_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads sit in the global
// namespace beside Qt's types and failures print readable text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace testsupport {

/// A search item as the application server sends it.
inline Json dictItem(const char *queryWord, const char *translation, Json extra = Json::object())
{
    Json item = Json::object();
    item["queryWord"] = queryWord;
    item["translation"] = translation;
    // Extras are copied last, so an extra with the key queryWord or translation replaces the value
    // set above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item[it.key()] = it.value();
    return item;
}

inline QByteArray dictAnswer(const Json &data, bool success = true)
{
    Json body = Json::object();
    body["success"] = success;
    body["code"] = 2000;
    body["message"] = "ok";
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

/// Loopback application, morphology and stress servers, fresh preferences, a manual clock, no
/// retries and a bare window that shows toasts. The service singleton starts with an empty cache.
class DictionaryTest : public AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useOfflineProbe();
        startServices();
        quietUi();
        useFakeServer();
        morph.emplace();
        stress.emplace();
        // The loopback addresses exist only once the servers have been built, so the variables are
        // set after both emplace() calls.
        setVariable("ZORVIK_MORPH_BASE_URL", morph->baseUrl().toUtf8());
        setVariable("ZORVIK_STRESS_BASE_URL", stress->baseUrl().toUtf8());
        setVariable("ZORVIK_PROBE_HOST", "localhost");
        setVariable("ZORVIK_BKRS_BASE_URL", "https://bkrs.example/");
        setVariable("ZORVIK_QIANYIX_SEARCH_URL", "https://search.qianyix.example");
        setVariable("ZORVIK_QIANYIX_HOME_URL", "https://www.qianyix.example");
        DictionaryService::instance().clearCache();
        atTearDown([this] {
            fw::Container::instance().remove<DictionaryController>({}, true);
            DictionaryService::instance().clearCache();
            morph.reset();
            stress.reset();
        });
        // The flag is read here, so a derived fixture has to change it before it calls this
        // SetUp().
        if (withBareWindow)
            showBareWindow(QSize(420, 760));
    }

    /// The registered controller, made (and started) on first use.
    DictionaryController &controller()
    {
        auto &container = fw::Container::instance();
        if (!container.isRegistered<DictionaryController>())
            container.put<DictionaryController>(std::make_unique<DictionaryController>(), {}, true);
        return container.find<DictionaryController>();
    }

    void answerSearch(const Json &data)
    {
        server->on("POST", DictionaryService::searchPath, Response::json(dictAnswer(data)));
    }
    int searches() const { return server->requestCount("POST", DictionaryService::searchPath); }

    /// Toasts since the test began (the clock moves past the duplicate window each time).
    int toasts(const QString &message)
    {
        // Toasts taken from the window are added to m_seen, so the count covers the whole test: a
        // second call for the same message still includes the first toast.
        m_seen += takeToastsFromWindow(false);
        clock->clock.advance(6000);
        return int(m_seen.count(message));
    }
    QStringList allToasts()
    {
        m_seen += takeToastsFromWindow(false);
        clock->clock.advance(6000);
        return m_seen;
    }

    void signInUser()
    {
        signIn(QStringLiteral("tok-dictionary-abcdefghijklmnop"), UserInfoBean{ .userId = QStringLiteral("u1") });
    }

    std::optional<FakeServer> morph;
    std::optional<FakeServer> stress;
    bool withBareWindow = true;

private:
    QStringList m_seen;
};

} // namespace testsupport
