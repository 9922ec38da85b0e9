/*
 * Builds catalogue replies as JSON and prepares the surroundings in which the store controller is
 * tested. `book` feeds `group`, `books` makes a whole group at once, and `catalogue` wraps an
 * array of groups into the reply a test registers for `kAllPath`. Register that answer and sign in
 * before `open`, because the first load runs inside it. The random seed and the controller both
 * outlive a single test, so teardown resets one and removes the other.
 */
#pragma once

#include "support/app_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "modules/wordbook_store/vocabulary_store_binding.h"
#include "modules/wordbook_store/vocabulary_store_controller.h"
#include "widgets/effects/effect_random.h"

namespace storetest {

using testsupport::Response;

inline const QString kAllPath = QStringLiteral("/api/wordbooks/allWordbooks");
inline const QString kAddPath = QStringLiteral("/api/wordbooks/add");

/// A store book; `isPublic` and `status` are written as given (null leaves the key out).
inline Json book(
    const QString &id, const QString &title, Json isPublic = 1, Json status = "approved", Json category = nullptr)
{
    Json b = Json::object();
    b["wordbookId"] = toStdString(id);
    b["title"] = toStdString(title);
    if (!isPublic.is_null())
        b["isPublic"] = isPublic;
    if (!status.is_null())
        b["reviewStatus"] = status;
    if (!category.is_null())
        b["category"] = category;
    b["wordCount"] = 120;
    b["authorName"] = "官方";
    b["description"] = "适合入门的词书";
    return b;
}

// A null `category` leaves the key out, so the books' own categories count instead.
inline Json group(Json category, Json books)
{
    Json g = Json::object();
    if (!category.is_null())
        g["category"] = category;
    g["wordbooks"] = std::move(books);
    return g;
}

/// `count` public, reviewed books "b1".."bN" in one group.
inline Json books(int count, const char *category = "基础俄语", int first = 1)
{
    Json list = Json::array();
    // Ids run from `first` to `first + count - 1`: `books(25, "基础俄语", 100)` gives b100 to b124.
    for (int i = first; i < first + count; ++i)
        list.push_back(book(QStringLiteral("b%1").arg(i), QStringLiteral("词书 %1").arg(i)));
    return group(category, list);
}

inline QByteArray catalogue(const Json &groups, int code = 2000)
{
    return QByteArray::fromStdString(Json{ { "code", code }, { "success", code == 2000 }, { "data", groups } }.dump());
}

inline QStringList bookIdsOf(const QList<Wordbook> &list)
{
    QStringList ids;
    // A book without an id stays in the list as an empty string, so the result is as long as
    // `list`.
    for (const Wordbook &b : list)
        ids << b.wordbookId.value_or(QString());
    return ids;
}

/// Signed in, a fake server, a fixed random seed; `open` runs the route's binding.
class StoreFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        EffectRandom::setTestSeed(7);
        atTearDown([] {
            EffectRandom::setTestSeed(std::nullopt);
            fw::Container::instance().remove<VocabularyStoreController>({}, true);
        });
    }

    // `SetUp` signs nobody in; a test that needs a user calls this. The token follows the id: "u2"
    // gets "token-u2".
    void signInUser(const QString &id = QStringLiteral("u1"))
    {
        signIn(QStringLiteral("token-") + id, UserInfoBean{ .userId = id, .nickname = QStringLiteral("学习者") });
    }

    VocabularyStoreController &open()
    {
        VocabularyStoreBinding::dependencies(fw::RouteContext{});
        VocabularyStoreController &c = find<VocabularyStoreController>();
        // Both flags must clear, since either one alone can be down while the other part of the
        // load still runs.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !c.isLoadingInitialData && !c.isLoading(); }));
        return c;
    }

    static void selectCategoryByNameAndWait(VocabularyStoreController &c, const QString &name)
    {
        c.selectCategoryByName(name);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
    }

    int count(const QString &path) const { return server->requestCount("POST", path); }
};

} // namespace storetest
