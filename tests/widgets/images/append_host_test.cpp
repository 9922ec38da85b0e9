// Completing server-relative addresses, and the picture loader's default use of it.
#include "widgets/widgets_c_fixture.h"

#include "utils/app_utils.h"

namespace {

struct HostCase {
    const char *label;
    QString base;
    QString path;
    QString expected;
};

void PrintTo(const HostCase &c, std::ostream *os)
{
    *os << c.label;
}

class AppendHost : public ::testing::TestWithParam<HostCase> {
protected:
    void SetUp() override { saved = Api::baseUrl; }
    void TearDown() override { Api::baseUrl = saved; }
    QString saved;
};

TEST_P(AppendHost, PrefixesAnythingThatDoesNotStartWithHttp)
{
    const HostCase &c = GetParam();
    Api::baseUrl = c.base;
    EXPECT_EQ(AppUtils::appendHost(c.path), c.expected);
    // The loader completes addresses the same way unless a resolver was installed.
    EXPECT_EQ(NetworkImageCache::resolveUrl(c.path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AppendHost,
    ::testing::Values(
        HostCase{"LeadingSlash", "https://api.zorvik.app", "/uploads/a.png", "https://api.zorvik.app/uploads/a.png"},
        // Exactly one slash between base and path: one is added when neither has it ...
        HostCase{"SlashAdded", "https://api.zorvik.app", "uploads/a.png", "https://api.zorvik.app/uploads/a.png"},
        // ... and a doubled one is collapsed.
        HostCase{"DoubleSlashCollapsed", "https://api.zorvik.app/", "/a.png", "https://api.zorvik.app/a.png"},
        HostCase{"BaseSlashOnly", "https://api.zorvik.app/", "a.png", "https://api.zorvik.app/a.png"},
        HostCase{"HttpUnchanged", "https://api.zorvik.app", "http://cdn.example/x.jpg", "http://cdn.example/x.jpg"},
        HostCase{"HttpsUnchanged", "https://api.zorvik.app", "https://cdn.example/x.jpg", "https://cdn.example/x.jpg"},
        // Only the prefix counts, whatever follows it.
        HostCase{"AnyHttpPrefixUnchanged", "https://api.zorvik.app", "httpdocs/a.png", "httpdocs/a.png"},
        // The test is case-sensitive.
        HostCase{"UpperCaseSchemePrefixed", "https://b", "HTTP://x/a.png", "https://b/HTTP://x/a.png"},
        HostCase{"HttpInsideIsPrefixed", "https://b", "/go?u=http://x", "https://b/go?u=http://x"},
        HostCase{"EmptyPathGivesTheBase", "https://api.zorvik.app", "", "https://api.zorvik.app"},
        HostCase{"ChinesePath", "http://127.0.0.1:8080", "/头像/我.png", "http://127.0.0.1:8080/头像/我.png"},
        HostCase{"EmptyBase", "", "/a.png", "/a.png"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(AppendHostResolver, AnInstalledResolverReplacesTheDefaultUntilCleared)
{
    const QString saved = Api::baseUrl;
    Api::baseUrl = QStringLiteral("https://base");
    NetworkImageCache::setHostResolver([](const QString &address) { return QStringLiteral("R:") + address; });
    EXPECT_EQ(NetworkImageCache::resolveUrl("/a.png"), "R:/a.png");
    NetworkImageCache::setHostResolver({});
    EXPECT_EQ(NetworkImageCache::resolveUrl("/a.png"), "https://base/a.png");
    Api::baseUrl = saved;
}

} // namespace
