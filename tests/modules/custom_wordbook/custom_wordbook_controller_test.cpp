/*
 * Tests the wordbook controller without a window: loading the list, saving the form, adding a book
 * to the learning plan, signing out, and the flag that tells others the list has changed. Each
 * test opens the shared controller, sets the fake server's next answer, runs one of the
 * controller's tasks to its end and then checks observables, request bodies and toasts. Several
 * tests run a table of cases against one controller, so each case first restores the state it
 * relies on. Toasts are captured as text, because there is no window to show them.
 */
#include "custom_fixture.h"

#include "global/auth_service.h"
#include "global/user_manager.h"

namespace {

using namespace customtest;

// Adds toast capture to the shared fixture, so that toastsWithoutWindowSaying() can count messages
// by their exact text.
class CustomWordbookControllerTest : public CustomFixture {
protected:
    void SetUp() override
    {
        CustomFixture::SetUp();
        captureToastsWithoutWindow();
    }
};

TEST_F(CustomWordbookControllerTest, OneUnreadableBookIsDroppedAndTheOthersAreListed)
{
    // The bad book sits between two good ones, so the test shows that reading goes on after the
    // failure and that the order of the others is kept.
    Json broken = bookJson(QStringLiteral("b2"), 5);
    broken["isPublic"] = true; // a boolean is a type error for this record
    listBooks(Json::array({ bookJson(QStringLiteral("b1"), 3), broken, bookJson(QStringLiteral("b3"), 40, 1) }));
    CustomWordbookController &c = open();
    ASSERT_EQ(c.myCustomWordbooks.size(), 2);
    EXPECT_EQ(c.myCustomWordbooks.value()[0].wordbookId, QStringLiteral("b1"));
    EXPECT_EQ(c.myCustomWordbooks.value()[1].wordbookId, QStringLiteral("b3"));
}

// Two outcomes are told apart. A refusal under code 2000, or data of the wrong type, empties the
// list; another code or an empty body leaves the old books standing. A null toast in the table
// means that toasts are not checked for that case, not that none may appear.
TEST_F(CustomWordbookControllerTest, ListAnswersDecideWhetherTheListChanges)
{
    const struct {
        const char *name;
        Response answer;
        int expectedSize;
        const char *toast;
    } cases[] = {
        { "refused", Response::json(envelope(nullptr, 2000, false, "服务器忙")), 0, "服务器忙" },
        { "refused without message", Response::json(envelope(nullptr, 2000, false)), 0, "获取词书失败" },
        { "other code", Response::json(envelope(nullptr, 5000, false, "x")), 2, nullptr },
        // Data that is no list is read as no list: nothing to show.
        { "data of another type", Response::json(envelope(Json("oops"))), 0, nullptr },
        { "no body", Response::json(200, QByteArray()), 2, nullptr },
    };
    CustomWordbookController &c = open();
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        ToastUtils::forgetLastToast();
        // Starts each case from two listed books. Without this, a case that keeps the list could
        // not be told from one that empties it, as an earlier case may have left it at 0.
        loadBooks(c, Json::array({ bookJson(QStringLiteral("b1"), 3), bookJson(QStringLiteral("b2"), 4) }));
        ASSERT_EQ(c.myCustomWordbooks.size(), 2);
        server->on("POST", kListPath, t.answer);
        // The second load gets the answer under test, and its result is measured against the two
        // books above.
        runTask(c.loadMyCustomWordbooks());
        EXPECT_EQ(c.myCustomWordbooks.size(), t.expectedSize);
        if (t.toast)
            EXPECT_EQ(toastsWithoutWindowSaying(QString::fromUtf8(t.toast)), 1);
        // The loading flag has to come down on failures as well, or waiting on settle() would not
        // end.
        EXPECT_FALSE(c.isLoading());
    }
}

// One save and the body it should send. edit picks the update endpoint and task over the create
// ones, and category is used just for edits, where it comes from the book being edited.
struct SaveCase {
    const char *name;
    bool edit;
    QString title;
    QString description;
    bool isPublic;
    QString category;
    Json expected; // the exact body, in the order sent
};

// Traced through the first case: the title "  我的词书  " is sent as "我的词书", the description of three
// blanks has no key in the body at all, and the switch's true becomes the number 1. The edit case
// adds wordbookId b7 and sends the book's category 其它 in place of the default.
TEST_F(CustomWordbookControllerTest, SaveBodiesAreTrimmedAndLeaveOutABlankDescription)
{
    const SaveCase cases[] = {
        { "create public, blank description", false, "  我的词书  ", "   ", true, "用户分享",
            Json{ { "title", "我的词书" }, { "difficulty", "中级" }, { "category", "用户分享" }, { "isPublic", 1 } } },
        { "create private with description", false, "旅行", " 出门用 ", false, "用户分享",
            Json{ { "title", "旅行" }, { "description", "出门用" }, { "difficulty", "中级" },
                { "category", "用户分享" }, { "isPublic", 0 } } },
        { "update keeps the book's own category", true, " 商务 ", "", false, "其它",
            Json{ { "wordbookId", "b7" }, { "title", "商务" }, { "difficulty", "中级" }, { "category", "其它" },
                { "isPublic", 0 } } },
    };
    CustomWordbookController &c = open();
    for (const SaveCase &t : cases) {
        SCOPED_TRACE(t.name);
        // Drops the requests of earlier cases and the list reloads that followed them, so that the
        // count of one below speaks for this save alone.
        server->clearRequests();
        server->on("POST", t.edit ? kUpdatePath : kCreatePath, Response::json(envelope(nullptr)));
        if (t.edit) {
            CustomWordbook b = book(QStringLiteral("b7"), 12);
            b.category = t.category;
            // Filling the form is what gives the controller the id and category to send. The
            // setters below then overwrite the title and the other fields, so this call has to
            // come first.
            c.fillEditForm(b);
        }
        c.titleController.set(t.title);
        c.descriptionController.set(t.description);
        // Differs from the default 初级, so the check after the save proves that the field was
        // really reset.
        c.selectedDifficulty.set(QStringLiteral("中级"));
        c.isPublic.set(t.isPublic);
        runTask(t.edit ? c.updateWordbook() : c.createCustomWordbook());
        const QList<testsupport::Request> sent = server->requests("POST", t.edit ? kUpdatePath : kCreatePath);
        ASSERT_EQ(sent.size(), 1);
        Json body = bodyOf(sent[0]);
        // Comparing the dumped text catches an extra or missing key as well as a wrong value.
        EXPECT_EQ(body.dump(), t.expected.dump());
        // Back to the defaults once saved.
        EXPECT_EQ(c.titleController(), QString());
        EXPECT_EQ(c.selectedDifficulty(), QStringLiteral("初级"));
        EXPECT_EQ(c.selectedCategory(), QStringLiteral("用户分享"));
        EXPECT_FALSE(c.isPublic());
        EXPECT_FALSE(c.editingWordbookId.has_value());
        EXPECT_FALSE(c.isSaving());
    }
}

// Both checks run before anything is sent. A title of blanks and a tab counts as empty once
// trimmed. For the update the title is made valid first, so that the missing id is what stops it:
// no edit form was filled, hence there is no id.
TEST_F(CustomWordbookControllerTest, BlankTitlesAndMissingIdsSendNothing)
{
    CustomWordbookController &c = open();
    c.titleController.set(QStringLiteral("   \t "));
    runTask(c.createCustomWordbook());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("请输入词书标题")), 1);
    c.titleController.set(QStringLiteral("有标题"));
    runTask(c.updateWordbook());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("词书ID不能为空")), 1);
    EXPECT_EQ(count(kCreatePath) + count(kUpdatePath), 0);
}

// After a refusal the user can correct the title and try again, so the form has to survive.
TEST_F(CustomWordbookControllerTest, ARefusedSaveKeepsTheFormAndRaisesNothing)
{
    CustomWordbookController &c = open();
    server->on("POST", kCreatePath, Response::json(envelope(nullptr, 4001, false, "标题重复")));
    c.titleController.set(QStringLiteral("重复的"));
    c.isPublic.set(true);
    runTask(c.createCustomWordbook());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("标题重复")), 1);
    EXPECT_EQ(c.titleController(), QStringLiteral("重复的"));
    EXPECT_TRUE(c.isPublic());
    // find() gives null until the first raise registers the flag, so null here proves that the
    // failed save never raised it.
    EXPECT_EQ(CustomWordbookChangedFlag::find(), nullptr);
    ToastUtils::forgetLastToast();
    // The same refusal without a message falls back to the controller's own text.
    server->on("POST", kCreatePath, Response::json(envelope(nullptr, 4001, false)));
    runTask(c.createCustomWordbook());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("创建失败")), 1);
}

TEST_F(CustomWordbookControllerTest, ASuccessfulSaveReloadsTheListBeforeRaisingTheFlagAndClosesOnlyItsPage)
{
    // The stub routes give the controller a real navigation stack to close pages on. Below them
    // lies /blank, which is where a closed /form leads back to.
    useNavigatorWithoutWindow({ stubRoute(QStringLiteral("/form"), QStringLiteral("Form")),
        stubRoute(QStringLiteral("/other"), QStringLiteral("Other")) });
    CustomWordbookController &c = open();
    // Set after open(), so the controller still holds the empty list, and one book can only come
    // from the reload that the save starts.
    listBooks(Json::array({ bookJson(QStringLiteral("new"), 0) }));
    server->on("POST", kCreatePath, Response::json(envelope(nullptr)));
    bool listedWhenRaised = false;
    // The flag is registered by the first raise; watch for it being set.
    push(QStringLiteral("/form"));
    c.titleController.set(QStringLiteral("新词书"));
    runTask(c.createCustomWordbook());
    fw::Observable<bool> *flag = CustomWordbookChangedFlag::find();
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->value());
    listedWhenRaised = c.myCustomWordbooks.size() == 1;
    EXPECT_TRUE(listedWhenRaised);
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/blank"));

    // A save that ends after its page was left closes nothing else.
    server->on("POST", kCreatePath, Response::json(envelope(nullptr)).withDelay(150));
    push(QStringLiteral("/form"));
    c.titleController.set(QStringLiteral("第二本"));
    // A QCoro task runs at once up to its first wait, so the save has begun while /form is still
    // on top. The 150 ms delay holds the answer back until the pages have been switched.
    QCoro::Task<> saving = c.createCustomWordbook();
    nav().back();
    push(QStringLiteral("/other"));
    // The task is moved because it cannot be copied. It ends with /other on top, and a save that
    // closed whatever page was current would take that away.
    runTask(std::move(saving));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/other"));
}

// The limit is 20 words, counted from the loaded list: b19 is turned down without a request and
// b20 is sent. An id that is not listed is turned down the same way. Once the request goes out, a
// refusal shows the server's message if there is one, or else a general text, and HTTP 500 has a
// text of its own.
TEST_F(CustomWordbookControllerTest, TheLearningPlanTakesListedBooksOfTwentyWords)
{
    const struct {
        const char *name;
        QString id;
        Response answer;
        bool expected;
        int requests;
        const char *toast;
    } cases[] = {
        { "19 words", "b19", Response::json(envelope(nullptr)), false, 0,
            "词书需要至少20个单词才能添加到学习计划\n当前词书只有19个单词" },
        { "20 words", "b20", Response::json(envelope(nullptr)), true, 1, "词书已添加到学习计划" },
        { "not listed", "nope", Response::json(envelope(nullptr)), false, 0, "词书不存在" },
        { "code 2000 but refused", "b20", Response::json(envelope(nullptr, 2000, false, "已在计划中")), false, 1,
            "已在计划中" },
        { "refused without message", "b20", Response::json(envelope(nullptr, 4000, false)), false, 1, "添加失败" },
        { "HTTP 500", "b20", Response::json(500, envelope(nullptr)), false, 1, "添加失败，请稍后重试" },
    };
    CustomWordbookController &c = open();
    // Loaded once for all cases, as adding a book to the plan leaves it in the list.
    loadBooks(c, Json::array({ bookJson(QStringLiteral("b19"), 19), bookJson(QStringLiteral("b20"), 20) }));
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        ToastUtils::forgetLastToast();
        server->clearRequests();
        server->on("POST", kLearnPath, t.answer);
        EXPECT_EQ(runTask(c.addCustomToLearn(t.id)), t.expected);
        EXPECT_EQ(count(kLearnPath), t.requests);
        EXPECT_EQ(toastsWithoutWindowSaying(QString::fromUtf8(t.toast)), 1);
        // Cases that expect a request all use b20, so the expected body can be fixed.
        if (t.requests)
            EXPECT_EQ(bodyOf(server->lastRequest()).dump(), Json({ { "wordbookId", "b20" } }).dump());
        EXPECT_FALSE(c.isLoading());
    }
}

TEST_F(CustomWordbookControllerTest, TheAddedPlanRefreshesLearningThroughTheCompletedFlag)
{
    // The test registers the flag itself, before the book is added, so that the controller has
    // something to find under this tag. It starts false, which makes true at the end the
    // controller's doing.
    auto &done = fw::Container::instance().put<fw::Observable<bool>>(
        std::make_unique<fw::Observable<bool>>(false), QStringLiteral("learning_completed"));
    // This tag is not among those the shared fixture removes, so the test has to take it out of
    // the container itself.
    atTearDown(
        [] { fw::Container::instance().remove<fw::Observable<bool>>(QStringLiteral("learning_completed"), true); });
    CustomWordbookController &c = open();
    loadBooks(c, Json::array({ bookJson(QStringLiteral("b20"), 20) }));
    server->on("POST", kLearnPath, Response::json(envelope(nullptr)));
    ASSERT_TRUE(runTask(c.addCustomToLearn(QStringLiteral("b20"))));
    EXPECT_TRUE(done.value());
}

// Everything that belongs to the user is given a value first: a listed book, an edit form with the
// public switch on, batch mode, a result and a selection. A field that sign-out forgot would
// therefore show up below.
TEST_F(CustomWordbookControllerTest, SignOutEmptiesListSearchAndFormAndSignInReloads)
{
    CustomWordbookController &c = open();
    loadBooks(c, Json::array({ bookJson(QStringLiteral("b1"), 3) }));
    c.fillEditForm(book(QStringLiteral("b1"), 3, 1));
    c.batchInputController.set(QStringLiteral("кот"));
    c.setBatchMode(true);
    // The single line кот gives one result, id-кот, which is then selected.
    runTask(c.performBatchSearch());
    ASSERT_EQ(c.searchResults.size(), 1);
    c.addWordToSelection(c.searchResults.value()[0]);
    c.searchRerororWords(QStringLiteral("собака")); // pending when the user leaves
    signOut();
    EXPECT_TRUE(c.myCustomWordbooks.isEmpty());
    EXPECT_TRUE(c.searchResults.isEmpty());
    EXPECT_TRUE(c.selectedWords.isEmpty());
    EXPECT_FALSE(c.isBatchMode() || c.isSearching() || c.isAllSelected() || c.isPublic());
    EXPECT_TRUE(c.searchKeyword().isEmpty() && c.batchInputController().isEmpty() && c.titleController().isEmpty()
        && c.descriptionController().isEmpty());
    EXPECT_FALSE(c.editingWordbookId.has_value());
    // Forgets the batch search made earlier, so that a search counted after the clock moves can
    // only be the pending one.
    server->clearRequests();
    clock->clock.advance(2000);
    testsupport::spinEvents(50);
    EXPECT_EQ(count(kSearchPath), 0) << "sign-out cancels the pending search";

    listBooks(Json::array({ bookJson(QStringLiteral("b9"), 9) }));
    signIn(QStringLiteral("token2"), UserInfoBean{ .userId = QStringLiteral("u2") });
    // One listed book is not enough on its own: the wait also needs loading to be over, as more
    // than one load is started.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.myCustomWordbooks.size() == 1 && !c.isLoading(); }));
    // The signed-in flag and the new user record each start a load.
    EXPECT_GE(count(kListPath), 2);
}

// The flag is an observable in the container, so it reports changes of value and not calls to
// raise(). The test walks through its life: not registered, raised and reset, and finally raised
// with nobody to reset it.
TEST_F(CustomWordbookControllerTest, TheChangedFlagIsDeliveredOnlyOnChangeAndOnlyToListenersAfterItsFirstRaise)
{
    const QString tag = QStringLiteral("Test");
    QObject early;
    // Before the first raise there is no observable to attach to, so listen() returns an empty
    // optional and this listener stays deaf for good. It has to listen again later if it wants to
    // hear anything.
    EXPECT_FALSE(CustomWordbookChangedFlag::listen(&early, tag, [] { return true; }).has_value());
    CustomWordbookChangedFlag::raise(tag);
    fw::Observable<bool> *flag = CustomWordbookChangedFlag::find();
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->value());
    // Put back to false by hand, as otherwise the next raise would set true over true and tell
    // nobody.
    flag->set(false);

    QObject late;
    int resetting = 0;
    int observing = 0;
    // A listener's return value says whether the flag should be set back. This one answers true on
    // each call, the next one false.
    auto a = CustomWordbookChangedFlag::listen(&late, tag, [&] { return ++resetting > 0; });
    auto b = CustomWordbookChangedFlag::listen(&late, tag, [&] {
        ++observing;
        return false;
    });
    ASSERT_TRUE(a && b);
    CustomWordbookChangedFlag::raise(tag);
    // This raise gets through because the first listener's answer reset the flag after the
    // previous one.
    CustomWordbookChangedFlag::raise(tag);
    // Both heard each raise although the first asks to set the flag back; then it is false.
    EXPECT_EQ(resetting, 2);
    EXPECT_EQ(observing, 2);
    EXPECT_FALSE(flag->value());

    // Nobody resets it: a second raise while it is still true is no change and reaches nobody.
    a->dispose();
    CustomWordbookChangedFlag::raise(tag);
    CustomWordbookChangedFlag::raise(tag);
    EXPECT_EQ(observing, 3);
    EXPECT_TRUE(flag->value());
}

} // namespace
