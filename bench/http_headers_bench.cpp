// Cost of assembling the common headers of one request (no network): identity, device values,
// package values, the own-server decision for "session-token", timestamp and time zone.
#include "bench_suite.h"
#include "app_startup.h"
#include "base/http_utils.h"
#include "config/api.h"
#include "config/app_package_info.h"
#include "global/user_manager.h"
#include "utils/device_info_utils.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Times the header assembly alone: the device values are fetched once before the loop and handed
// in, so their lookup is not in the figure. One iteration counts as one item, which makes the
// reported rate header sets per second.
void assemble(benchmark::State &state, const QUrl &target)
{
    HttpUtils &http = HttpUtils::instance();
    const QMap<QString, QString> device = DeviceInfoUtils::instance().deviceInfoHeaders();
    for (auto _ : state) {
        HttpHeaders headers = http.commonHeaders(target, device);
        benchmark::DoNotOptimize(headers);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

static void BM_CommonHeadersOwnServer(benchmark::State &state)
{
    // The current package info is shared by the whole process, so each case sets its own rather
    // than rely on what ran before it.
    AppPackageInfo::setCurrent(AppPackageInfo::fromBuild());
    assemble(state, QUrl(Api::baseUrl + QStringLiteral("/api/app/config")));
}
BENCHMARK(BM_CommonHeadersOwnServer);

static void BM_CommonHeadersForeignHost(benchmark::State &state)
{
    AppPackageInfo::setCurrent(AppPackageInfo::fromBuild());
    // A foreign host is compared against every configured server before it is ruled out.
    assemble(state, QUrl(QStringLiteral("https://radio.example.org/stations?page=2")));
}
BENCHMARK(BM_CommonHeadersForeignHost);

static void BM_CommonHeadersWithSignatureHash(benchmark::State &state)
{
    AppPackageInfo info = AppPackageInfo::fromBuild();
    info.buildSignature = QStringLiteral("3F:2A:91:0C:5E:77:AB:10:42:DE:9B:61:0F:33:C8:7D:2E:90:14:A5");
    AppPackageInfo::setCurrent(info);
    assemble(state, QUrl(Api::baseUrl + QStringLiteral("/api/app/config")));
    // Puts the build's own info back, so that the signature does not carry over into whatever runs
    // next.
    AppPackageInfo::setCurrent(AppPackageInfo::fromBuild());
}
BENCHMARK(BM_CommonHeadersWithSignatureHash);

ZORVIK_BENCH_MAIN("http_headers")(int argc, char **argv)
{
    // Declared before the application object and so destroyed after it: the folder is still there
    // while the application shuts down.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // Both variables are in place before the hooks and the user manager are first touched, so that
    // anything reading them there finds the throwaway folder.
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    qputenv("ZORVIK_TOKEN_STORE", "file");
    QCoreApplication app(argc, argv);
    AppStartup::installHooks();
    // A token and a user id are set before the cases run, so there is an identity for the headers
    // to carry.
    UserManager::instance().setSessionToken(QStringLiteral("bench-session-token-0123456789"));
    UserManager::instance().userInfo.set(UserInfoBean{.userId = QStringLiteral("u-bench")});
    bench::runBenchmarks(argc, argv);
    // Done while the application object and the temporary folder both still exist.
    UserManager::resetInstance();
    return 0;
}
