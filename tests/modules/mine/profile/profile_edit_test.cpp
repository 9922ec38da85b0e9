/*
 * Tests the profile editor: change detection and saving, name rules, the avatar with its seven-day
 * limit and size rules, binding an inviter, gender options, and the layout. The fixture puts its
 * own functions in place of the image picker, the compressor and the uploader; they answer from
 * fixture fields, which a test sets before it runs an avatar change. Most tests sign a user in,
 * open the editor, wait for its form and compare three places: the request body, the stored user
 * and the controller's original profile. Time comes from the fixture's manual clock, so age limits
 * are tested to the exact boundary.
 */
#include "profile_fixture.h"

#include "modules/mine/profile/profile_edit_controller.h"
#include "modules/mine/profile/views/gender_selection_sheet.h"
#include "modules/mine/services/user_profile_service.h"
#include "modules/register/avatar_image_step.h"
#include "support/images.h"
#include "modules/mine/profile/views/profile_info_row.h"

#include <QScrollArea>
#include <QScrollBar>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

const QString kUpdate = QStringLiteral("/api/auth/updateInfo");

// Five options in three groups, in a fixed order that the tests build on: the sheet must show five
// tiles, the fourth is 巨龙, "龙" matches one name and "性" matches two. A new option or another order
// changes those results.
const QByteArray genderAnswer = R"({"success":true,"code":0,"data":{
    "traditionalGenders":[{"code":0,"name":"女性","category":"传统","icon":"female"},{"code":1,"name":"男性","category":"传统","icon":"male"}],
    "creativeGenders":[{"code":9,"name":"机器人","category":"创意","icon":"mdi-rocket"},{"code":16,"name":"巨龙","category":"创意","icon":"fire"}],
    "modernGenderIdentities":[{"code":25,"name":"非二元","category":"现代","icon":"gender-transgender"}]}})";

class ProfileEditTest : public ProfileAreaTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the next line already uses the server.
        ProfileAreaTest::SetUp();
        // The normal answer for the gender options. A test that wants another one for the first
        // load has to replace it before it opens the editor.
        server->on("GET", QStringLiteral("/api/gender/options"), testsupport::Response::json(genderAnswer));
        picks = 0;
        uploads.clear();
        compressedTo.reset();
        // The three hooks are static and capture this fixture, so TearDown has to clear them
        // before the fixture is destroyed. They read the fixture's fields when called, so a test
        // can change the answer between two runs.
        ProfileEditController::setImagePicker([this]() -> QCoro::Task<std::optional<QString>> {
            ++picks;
            std::optional<QString> answer = picked; // co_return moves what it is given
            co_return answer;
        });
        // Ignores the file it is given and answers with whatever the test has prepared; no value
        // stands for a compressor that made no copy.
        ProfileEditController::setImageCompressor([this](QString) -> QCoro::Task<std::optional<QString>> {
            ++compressions;
            std::optional<QString> answer = compressedTo;
            co_return answer;
        });
        // Records which file was sent, which shows whether the original or its copy was chosen.
        // Without an uploadUrl, the default, the upload gives no URL and the avatar change goes no
        // further.
        AvatarImageStep::setUploader([this](QString file, QString) -> QCoro::Task<std::optional<QString>> {
            uploads << file;
            std::optional<QString> answer = uploadUrl;
            co_return answer;
        });
    }
    void TearDown() override
    {
        // Clears what outlives the test, before the base class tears down the rest. The statistics
        // source is set by one test but cleared here, so it is removed even if that test stops
        // early.
        ProfileEditController::setImagePicker({});
        ProfileEditController::setImageCompressor({});
        AvatarImageStep::setUploader({});
        UserProfileService::instance().setStatisticsSource({});
        ProfileAreaTest::TearDown();
    }

    // Builds the same user on every call, so storedUser() == user() proves that nothing was
    // stored. The gender is 0, the code of 女性 in the prepared answer.
    static UserInfoBean user()
    {
        return {.userId = QStringLiteral("u-1"), .email = QStringLiteral("li@qq.com"), .avatar = QStringLiteral("https://cdn.example/a.png"),
                .nickname = QStringLiteral("旧名"), .phone = QStringLiteral("138"), .gender = 0};
    }

    // Waits until the form is shown and the gender options have stopped loading, so tests start
    // from a settled page. The second wait is not checked, and an answer that fails also ends it.
    // The result pointer receives what the editor closes with; callers that don't need it use a
    // throwaway one.
    ProfileEditPage *openEditor(std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>())
    {
        pushForResult(Routes::profileEdit, result);
        auto *page = currentPage<ProfileEditPage>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(testsupport::waitUntil([page] { return page && page->currentBody() == page->form(); }));
        testsupport::waitUntil([] { return !find<ProfileEditController>().isLoadingGenderOptions.value(); });
        testsupport::spinEvents(10);
        return page;
    }
    static ProfileEditController &controller() { return find<ProfileEditController>(); }
    // Looks inside the current form by object name and gives null when there is no such field,
    // which some tests use as a check in itself.
    static QLineEdit *field(ProfileEditPage *page, const char *name)
    {
        return page->form()->findChild<QLineEdit *>(QString::fromLatin1(name));
    }

    /// A decodable picture of `size` bytes (a PNG followed by padding).
    QString pictureOfSize(const QString &name, qint64 size) const
    {
        const QString path = QDir::tempPath() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray png = testsupport::pngBytes(Qt::blue);
        f.write(png);
        // Zero bytes after the PNG bring the file up to the wanted size, and a reader that stops
        // at the end of the PNG data doesn't notice them. A size below that of the PNG adds
        // nothing, so the file is then larger than asked for.
        f.write(QByteArray(int(std::max<qint64>(0, size - png.size())), '\0'));
        return path;
    }

    // What the three hooks answer. All are empty at the start, which stands for nothing picked, no
    // compressed copy and an upload without a URL.
    std::optional<QString> picked;
    std::optional<QString> compressedTo;
    std::optional<QString> uploadUrl;
    int picks = 0;
    int compressions = 0;
    QStringList uploads;
};

} // namespace

// Counts full 24-hour periods, not calendar dates, and turns unreadable text into no value instead
// of an error.
TEST(ProfileEditRules, AvatarDaysAreWholeDaysRoundedTowardsZero)
{
    // The fixed present moment for all rows. From 1 March 10:00 it is exactly 7 days; one
    // millisecond later in the start time leaves 6. The February row crosses a leap day: 22 days
    // to the end of the month and 8 in March make 30. A time one day ahead gives -1.
    const QDateTime now(QDate(2024, 3, 8), QTime(10, 0));
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"2024-03-01T10:00:00.000", 7},
        {"2024-03-01T10:00:00.001", 6},
        {"2024-03-01T10:00:00", 7},
        {"2024-03-07T10:00:01.500", 0},
        {"2024-03-08T10:00:00.000", 0},
        {"2024-03-09T10:00:00.000", -1},
        {"2024-02-07T10:00:00.000", 30},
        {"", std::nullopt},
        {"上周", std::nullopt},
        {"2024-13-01T10:00:00.000", std::nullopt},
    };
    for (const auto &[stored, days] : cases)
        EXPECT_EQ(ProfileEditController::wholeDaysSince(QString::fromUtf8(stored), now), days) << stored;
    // Milliseconds are padded to three digits, so 42 becomes ".042". The same layout is read back
    // by wholeDaysSince.
    EXPECT_EQ(ProfileEditController::avatarTimeText(QDateTime(QDate(2024, 3, 8), QTime(9, 5, 7, 42))),
              QStringLiteral("2024-03-08T09:05:07.042"));
}

// Walks through a normal save: the button follows real differences, one request is sent, the
// stored user changes and the editor closes with the new profile as its result.
TEST_F(ProfileEditTest, ASaveSendsOneUpdateStoresItAndClosesWithTheNewProfile)
{
    signIn(user());
    server->on("POST", kUpdate, testsupport::Response::json(envelope(2000, QStringLiteral("ok"), true)));
    auto result = std::make_shared<std::optional<QVariant>>();
    ProfileEditPage *page = openEditor(result);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isWideLayout());
    QAbstractButton *save = page->saveButton();
    EXPECT_FALSE(save->isEnabled()) << "nothing changed yet";
    QLineEdit *name = field(page, "usernameInput");
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("旧名1"));
    testsupport::spinEvents(0);
    EXPECT_TRUE(save->isEnabled());
    // The button depends on a comparison with the saved profile and not on whether something was
    // typed, so restoring the old name disables it again.
    name->setText(QStringLiteral("旧名"));
    testsupport::spinEvents(0);
    EXPECT_FALSE(save->isEnabled()) << "typing back the saved name is no change";
    controller().selectGenderByCode(1);
    testsupport::spinEvents(0);
    EXPECT_TRUE(save->isEnabled()) << "the gender alone is a change";
    EXPECT_EQ(page->form()->findChild<QLabel *>(QStringLiteral("genderName"))->text(), QStringLiteral("男性"));

    // The name gets outer spaces, which must be gone from the request and the stored user. The
    // phone has letters and must pass through unchanged.
    name->setText(QStringLiteral(" 新名 "));
    field(page, "phoneInput")->setText(QStringLiteral("tel-12ab"));
    testsupport::spinEvents(0);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([result] { return result->has_value(); }));
    const auto requests = server->requests("POST", kUpdate);
    ASSERT_EQ(requests.size(), 1) << "one update";
    // The complete body is compared as text: avatar, name, phone and gender go out together and
    // the e-mail is not among them.
    EXPECT_EQ(bodyOf(requests.first()).dump(),
              R"({"avatar":"https://cdn.example/a.png","nickname":"新名","phone":"tel-12ab","gender":1})");
    // The route's result is a UserProfile inside a QVariant, so the type is checked before the
    // value is taken out.
    ASSERT_TRUE((*result)->canConvert<UserProfile>());
    const UserProfile saved = (*result)->value<UserProfile>();
    EXPECT_EQ(saved.username, QStringLiteral("新名"));
    EXPECT_EQ(saved.phone, QStringLiteral("tel-12ab")) << "the phone is saved as typed";
    EXPECT_EQ(saved.gender, UserGender::male);
    EXPECT_EQ(storedUser().nickname, QStringLiteral("新名"));
    EXPECT_EQ(storedUser().phone, QStringLiteral("tel-12ab"));
    EXPECT_EQ(storedUser().gender, 1);
    EXPECT_EQ(storedUser().email, QStringLiteral("li@qq.com"));
    // Closing the editor leads back to the route that lies beneath it in this fixture.
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/blank"));
    EXPECT_TRUE(takeToasts().contains(QStringLiteral("成功: 个人资料更新成功")));
}

// Covers the typing limit on the real field first, then the controller's own checks and the
// server's refusals. After each one the stored user, the open page and the saving flag must be as
// before.
TEST_F(ProfileEditTest, BadNamesAndRefusalsStoreNothing)
{
    signIn(user());
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    QLineEdit *name = field(page, "usernameInput");
    name->clear();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("abcdefghij"));
    EXPECT_EQ(name->text(), QStringLiteral("abcdefgh")) << "typing takes at most 8";
    // A controller without a page: its texts are not cut by a field, so its own checks show.
    ProfileEditController c;
    // Without a page, onInit has to be called by hand. The profile arrives later, so the test
    // waits for it before the first save.
    c.onInit();
    ASSERT_TRUE(testsupport::waitUntil([&c] { return c.originalProfile.value().has_value(); }));
    struct Case {
        QString name;
        std::optional<testsupport::Response> answer; ///< none: nothing may be sent
        QString toast;
    };
    // Five emoji are five symbols but ten UTF-16 units, so they exceed the limit of 8 just as nine
    // Chinese characters do. Exactly eight pass the check and reach the server. A code of 2000 is
    // not enough for success either: data that is false or an HTTP 500 still counts as a refusal.
    const Case cases[] = {
        {QString(), std::nullopt, QStringLiteral("警告: 用户名不能为空")},
        {QStringLiteral("    "), std::nullopt, QStringLiteral("警告: 用户名不能为空")},
        {QStringLiteral("一二三四五六七八九"), std::nullopt, QStringLiteral("警告: 用户名最多只能输入8个汉字")},
        {QStringLiteral("😀😀😀😀😀"), std::nullopt, QStringLiteral("警告: 用户名最多只能输入8个汉字")},
        {QStringLiteral("我是管理员"), std::nullopt, QStringLiteral("警告: 昵称包含敏感词汇，请使用其他昵称")},
        {QStringLiteral("一二三四五六七八"), testsupport::Response::json(envelope(3001, QStringLiteral("昵称已被占用"))),
         QStringLiteral("错误: 昵称已被占用")},
        {QStringLiteral("新名"), testsupport::Response::json(envelope(3001)), QStringLiteral("错误: 保存失败，请稍后重试")},
        {QStringLiteral("新名"), testsupport::Response::json(envelope(2000, QStringLiteral("拒绝"), false)), QStringLiteral("错误: 拒绝")},
        {QStringLiteral("新名"), testsupport::Response::json(500, R"({"code":2000})"), QStringLiteral("错误: 保存失败，请稍后重试")},
        {QStringLiteral("新名"), testsupport::Response::text("not json"), QStringLiteral("错误: 保存失败，请稍后重试")},
    };
    for (const Case &k : cases) {
        // Empties the request log so that the count below covers this case alone: one request
        // where an answer is given, none where the client stops the save.
        server->clearRequests();
        if (k.answer)
            server->on("POST", kUpdate, *k.answer);
        c.usernameController.setText(k.name); // past the field's own 8-unit limit
        run(c.saveProfile());
        EXPECT_EQ(server->requestCount("POST", kUpdate), k.answer ? 1 : 0) << k.name.toStdString();
        EXPECT_EQ(takeToasts(), QStringList{k.toast}) << k.name.toStdString();
        EXPECT_EQ(storedUser(), user()) << k.name.toStdString();
        EXPECT_EQ(nav().currentRoute(), Routes::profileEdit) << "the page stays open";
        EXPECT_FALSE(c.isSaving.value());
    }
}

// Registration accepts longer names than the editor: the stored one is shown and saved whole, and
// the limit applies only to what the user types.
TEST_F(ProfileEditTest, ALongStoredNameIsShownAndSavedWhole)
{
    // Ten characters, two more than typing allows.
    const QString longName = QStringLiteral("一二三四五六七八九十");
    UserInfoBean stored = user();
    stored.nickname = longName;
    signIn(stored);
    server->on("POST", kUpdate, testsupport::Response::json(envelope(2000, QStringLiteral("ok"), true)));
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    QLineEdit *name = field(page, "usernameInput");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), longName);
    name->setFocus();
    name->end(false);
    // The character is sent as the text of a key event, because keyClicks works with ASCII
    // characters. The cursor was moved to the end first, so the new character would be appended.
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("多"), Qt::NoModifier);
    EXPECT_EQ(name->text(), longName) << "a name past the limit does not grow";
    QTest::keyClick(name, Qt::Key_Backspace);
    // Nine characters are still past the limit, so shortening must work even while the name stays
    // too long.
    EXPECT_EQ(name->text(), longName.chopped(1)) << "but it can be shortened";
    // Puts all ten back in one step. A plain maxLength on the field would cut the text here, and
    // the request below would then lack the end of the name.
    name->setText(longName);

    // The name equals the stored one again, so the gender provides the change to save. It also
    // shows that an untouched long name does not block other edits.
    controller().selectGenderByCode(1);
    testsupport::spinEvents(0);
    run(controller().saveProfile());
    ASSERT_EQ(server->requestCount("POST", kUpdate), 1) << takeToasts().join('\n').toStdString();
    EXPECT_EQ(bodyOf(server->lastRequest())["nickname"], longName.toStdString());
    EXPECT_EQ(storedUser().nickname, longName);
}

// Two rules in one save: an empty phone field sends the stored "138" instead, and code 2004 signs
// the user out with the app's own text, not the server's.
TEST_F(ProfileEditTest, AnEmptiedPhoneKeepsTheStoredOneAndTheSessionEndOnTwoThousandFour)
{
    signIn(user());
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    server->on("POST", kUpdate, testsupport::Response::json(envelope(2004, QStringLiteral("过期"))));
    field(page, "phoneInput")->clear();
    controller().usernameController.setText(QStringLiteral("新名"));
    run(controller().saveProfile());
    ASSERT_EQ(server->requestCount("POST", kUpdate), 1);
    EXPECT_EQ(bodyOf(server->lastRequest())["phone"], "138") << "an emptied phone is never cleared";
    EXPECT_TRUE(takeToasts().contains(QStringLiteral("错误: 用户登录过期，请重新登录")));
    // The sign-out may finish after the save has returned, so it is awaited.
    EXPECT_TRUE(testsupport::waitUntil([] { return !AuthService::to().isLoggedInValue(); }));
}

// Puts a change time into storage for each case and looks at whether the picker opens. The
// pictures themselves play no part here, as the picker hook answers with nothing.
TEST_F(ProfileEditTest, TheAvatarChangesAtMostOnceInSevenDays)
{
    signIn(user());
    ASSERT_TRUE(openEditor());
    ProfileEditController &c = controller();
    SpService &sp = find<SpService>();
    // The key ends in the user id, so the waiting time belongs to one account.
    const QString key = QStringLiteral("avatar_change_time_u-1");
    const qint64 hour = 3600LL * 1000;
    struct Case {
        const char *name;
        std::optional<qint64> agoMs; ///< none: the stored text below as it is
        QString stored;
        QString toast; ///< empty: the picker opens
    };
    // The wait is seven minus the whole days passed: 6 days 23 hours count as 6 and leave 1, one
    // hour counts as 0 and leaves 7, 72 hours leave 4. Exactly seven days open the picker, and so
    // does a stored time that is missing or unreadable.
    const Case cases[] = {
        {"6 days 23 hours", (6 * 24 + 23) * hour, {}, QStringLiteral("警告: 每周只能修改一次头像，还需等待 1 天")},
        {"one hour", hour, {}, QStringLiteral("警告: 每周只能修改一次头像，还需等待 7 天")},
        {"3 days", 72 * hour, {}, QStringLiteral("警告: 每周只能修改一次头像，还需等待 4 天")},
        {"7 days", 7 * 24 * hour, {}, {}},
        {"unreadable", std::nullopt, QStringLiteral("上周二"), {}},
        {"none", std::nullopt, QString(), {}},
    };
    for (const Case &k : cases) {
        // The age is taken from the manual clock, so the boundary of exactly seven days does not
        // shift while the test runs.
        const QString stored = k.agoMs ? ProfileEditController::avatarTimeText(clock->clock.localTime(clock->clock.nowMs() - *k.agoMs))
                                       : k.stored;
        runTask(sp.setString(key, stored));
        picks = 0;
        run(c.changeAvatar());
        // The picker count separates an allowed change from a blocked one. An allowed one ends
        // quietly here because nothing was picked.
        EXPECT_EQ(picks, k.toast.isEmpty() ? 1 : 0) << k.name;
        EXPECT_EQ(takeToasts(), k.toast.isEmpty() ? QStringList{} : QStringList{k.toast}) << k.name;
        EXPECT_FALSE(c.isUploadingAvatar.value());
    }
}

// Decides for each picked file whether the original, its compressed copy or nothing is uploaded.
// No uploadUrl is set, so the change stops after the upload. No seven-day wait begins, and the
// next case can run at once.
TEST_F(ProfileEditTest, PictureSizeAndKindDecideWhatIsUploaded)
{
    signIn(user());
    ASSERT_TRUE(openEditor());
    ProfileEditController &c = controller();
    const qint64 mb = ProfileEditController::megabyte;
    // Has the name of a picture but the contents of a text, so a check of the file extension alone
    // would let it through.
    const QString notPicture = QDir::tempPath() + QStringLiteral("/notes.png");
    {
        QFile f(notPicture);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("these are notes, not a picture");
    }
    struct Case {
        const char *name;
        QString picked;
        std::optional<QString> copy;
        QString uploaded; ///< empty: nothing is uploaded
        QString toast;
    };
    const QString big4 = pictureOfSize(QStringLiteral("four.png"), 4 * mb);
    const QString big6 = pictureOfSize(QStringLiteral("six.png"), 6 * mb);
    const QString copy1 = pictureOfSize(QStringLiteral("copy1.jpg"), 1 * mb);
    const QString copy2 = pictureOfSize(QStringLiteral("copy2.jpg"), 2 * mb);
    const QString copy3 = pictureOfSize(QStringLiteral("copy3.jpg"), 3 * mb);
    const QString copyBig = pictureOfSize(QStringLiteral("copy45.jpg"), 4 * mb + mb / 2);
    // A 4 MB picture is sent as its copy if that is smaller, as with 1 MB, and as the original if
    // the copy is larger, at 4.5 MB, or missing. A 6 MB original is over the limit and depends on
    // its copy: 2 MB is accepted, exactly 3 MB is refused, and so is having no copy.
    const Case cases[] = {
        {"4 MB with a 1 MB copy", big4, copy1, copy1, {}},
        {"4 MB whose copy is larger", big4, copyBig, big4, {}},
        {"4 MB without a copy", big4, std::nullopt, big4, {}},
        {"6 MB with a 2 MB copy", big6, copy2, copy2, {}},
        {"6 MB whose copy is exactly 3 MB", big6, copy3, {}, QStringLiteral("错误: 图片过大，请选择小于 5.0MB 的图片")},
        {"6 MB without a copy", big6, std::nullopt, {}, QStringLiteral("错误: 图片过大，请选择小于 5.0MB 的图片")},
        {"not a picture", notPicture, copy1, {}, QStringLiteral("错误: 所选文件不是有效的图片，请重新选择")},
    };
    for (const Case &k : cases) {
        picked = k.picked;
        compressedTo = k.copy;
        uploads.clear();
        compressions = 0;
        run(c.changeAvatar());
        EXPECT_EQ(uploads, k.uploaded.isEmpty() ? QStringList{} : QStringList{k.uploaded}) << k.name;
        EXPECT_EQ(takeToasts(), k.toast.isEmpty() ? QStringList{} : QStringList{k.toast}) << k.name;
        EXPECT_FALSE(c.isUploadingAvatar.value()) << k.name;
    }
    // The counter is reset for each case, so this speaks about the last row, which has to stay the
    // one that is no picture.
    EXPECT_EQ(compressions, 0) << "a file that is no picture is not compressed either";
    EXPECT_EQ(server->requestCount("POST", kUpdate), 0) << "no upload gave a URL";
    EXPECT_EQ(storedUser(), user());
}

// Refused updates come first and must leave no trace in the stored user, the original profile or
// the change time. One accepted update then has to set all three without touching the edits in the
// form.
TEST_F(ProfileEditTest, TheNewAvatarIsKeptOnlyOnceTheServerAcceptedIt)
{
    signIn(user());
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    ProfileEditController &c = controller();
    SpService &sp = find<SpService>();
    const QString key = QStringLiteral("avatar_change_time_u-1");
    picked = pictureOfSize(QStringLiteral("face.png"), 2000);
    uploadUrl = QStringLiteral("https://cdn.example/new.png");
    // Leaves an unsaved name and gender in the form, so the test can tell whether the avatar
    // request takes them from there or from the saved profile.
    field(page, "usernameInput")->setText(QStringLiteral("未保存"));
    c.selectGenderByCode(9);

    struct Case {
        testsupport::Response answer;
        QString toast;
    };
    // A server message is added after the fixed text, and without one the text simply ends there.
    // HTTP 503 gives the network text even though its body says 2000.
    const Case refusals[] = {
        {testsupport::Response::json(envelope(3000, QStringLiteral("头像违规"))), QStringLiteral("错误: 头像更新失败: 头像违规")},
        {testsupport::Response::json(envelope(3000)), QStringLiteral("错误: 头像更新失败: ")},
        {testsupport::Response::json(503, envelope(2000)), QStringLiteral("错误: 网络请求失败")},
    };
    for (const Case &k : refusals) {
        server->on("POST", kUpdate, k.answer);
        run(c.changeAvatar());
        EXPECT_EQ(takeToasts(), QStringList{k.toast});
        EXPECT_EQ(storedUser().avatar, user().avatar) << k.toast.toStdString();
        EXPECT_EQ(c.originalProfile.value()->avatar, user().avatar);
        EXPECT_EQ(sp.getString(key), QString()) << "no seven-day clock without an accepted change";
    }
    server->clearRequests();
    // Code 0 counts as accepted here, as 2000 does in the save test.
    server->on("POST", kUpdate, testsupport::Response::json(envelope(0)));
    run(c.changeAvatar());
    // The stored time has millisecond precision, so the manual clock has to read the same here as
    // it did when the change was stored.
    const QString changedAt = ProfileEditController::avatarTimeText(clock->clock.now());
    ASSERT_EQ(server->requestCount("POST", kUpdate), 1);
    // The body has no phone key, unlike that of a full save, and comparing it as a whole keeps it
    // so.
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"avatar":"https://cdn.example/new.png","nickname":"旧名","gender":0})")
        << "the saved name and gender go with the picture, not the form's unsaved ones";
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("成功: 头像更新成功")});
    EXPECT_EQ(storedUser().avatar, uploadUrl);
    EXPECT_EQ(storedUser().nickname, QStringLiteral("旧名"));
    EXPECT_EQ(c.originalProfile.value()->avatar, uploadUrl);
    testsupport::spinEvents(10);
    EXPECT_EQ(sp.getString(key), changedAt);
    EXPECT_EQ(c.usernameController.text(), QStringLiteral("未保存")) << "the form keeps its edits";
    // The time just stored is zero whole days old, so a second attempt has to wait the full seven.
    run(c.changeAvatar());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("警告: 每周只能修改一次头像，还需等待 7 天")});
}

// The section depends on the account's age, and both the built form and the static rule behind it
// are checked for each case.
TEST_F(ProfileEditTest, TheInviterBindingIsOfferedForADayAfterRegistration)
{
    const qint64 hour = 3600LL * 1000;
    struct Case {
        const char *name;
        std::optional<qint64> agoMs;
        bool offered;
    };
    // The limit is exclusive: 24 hours minus 60000 ms is still inside, exactly 24 hours is not. A
    // user without a registration date gets no offer.
    const Case cases[] = {{"23 hours 59 minutes", 24 * hour - 60000, true}, {"24 hours", 24 * hour, false}, {"no date", std::nullopt, false}};
    for (const Case &k : cases) {
        UserInfoBean u = user();
        if (k.agoMs)
            u.createdAt = clock->clock.localTime(clock->clock.nowMs() - *k.agoMs);
        signIn(u);
        ProfileEditPage *page = openEditor();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->form()->findChild<QWidget *>(QStringLiteral("bindInviteSourceSection")) != nullptr, k.offered) << k.name;
        EXPECT_EQ(ProfileEditPage::canShowBindInviteSource(u.createdAt), k.offered) << k.name;
        // Leaves the editor so that the next case opens a new one for its own user instead of
        // adding to the stack.
        nav().back();
        testsupport::spinEvents(0);
    }
}

// A blank code is stopped on the client, a refusal leaves nothing bound, and two quick submissions
// end in one request with the trimmed code.
TEST_F(ProfileEditTest, BindingAnInviterCodeSendsItTrimmedOnce)
{
    UserInfoBean u = user();
    // Registered an hour ago, within the day in which the section is offered; otherwise the input
    // looked up below would not exist.
    u.createdAt = clock->clock.localTime(clock->clock.nowMs() - 3600 * 1000);
    u.inviteCode = QStringLiteral("ME1234");
    signIn(u);
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->form()->findChild<QWidget *>(QStringLiteral("inviteCodeRow")));
    ProfileEditController &c = controller();
    run(c.bindInviteCode(QStringLiteral("   ")));
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("警告: 请输入邀请人的邀请码")});
    server->on("POST", QStringLiteral("/api/auth/bindInviteCode"),
               testsupport::Response::json(envelope(4001, QStringLiteral("邀请码不存在"))));
    run(c.bindInviteCode(QStringLiteral("ZZ")));
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("提示: 邀请码不存在")});
    EXPECT_TRUE(c.boundInviteCode.value().isEmpty());

    server->clearRequests();
    // The delay keeps the first binding open while the second is started. With an immediate answer
    // the overlap might not occur.
    server->on("POST", QStringLiteral("/api/auth/bindInviteCode"), testsupport::Response::json(envelope(2000)).withDelay(50));
    auto *input = page->form()->findChild<QLineEdit *>(QStringLiteral("inviteCodeInput"));
    ASSERT_TRUE(input);
    input->setText(QStringLiteral(" ab12 "));
    // A QCoro task starts running when it is called, so the first has reached its network wait
    // before the second begins. The second therefore meets a binding in progress.
    auto first = c.bindInviteCode(input->text());
    auto second = c.bindInviteCode(input->text());
    runTask(std::move(second));
    runTask(std::move(first));
    testsupport::spinEvents(10);
    ASSERT_EQ(server->requestCount("POST", QStringLiteral("/api/auth/bindInviteCode")), 1) << "a second tap while binding sends nothing";
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"inviteCode":"ab12"})");
    EXPECT_EQ(c.boundInviteCode.value(), QStringLiteral("ab12"));
    EXPECT_TRUE(takeToasts().contains(QStringLiteral("成功: 绑定成功")));
    // Once bound, the input is gone from the form and a row with the bound code takes its place,
    // which the loop below looks for by its text.
    EXPECT_FALSE(page->form()->findChild<QLineEdit *>(QStringLiteral("inviteCodeInput"))) << "the section shows the bound code";
    bool shown = false;
    for (auto *row : page->form()->findChildren<QAbstractButton *>())
        shown = shown || row->text() == QStringLiteral("已绑定邀请码");
    EXPECT_TRUE(shown);
}

// Two searches overlap and the first one started is answered last. The options must follow the
// newest keyword, not the latest answer.
TEST_F(ProfileEditTest, AnOlderGenderSearchAnsweringLastDoesNotOverwriteTheNewerOne)
{
    signIn(user());
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    ProfileEditController &c = controller();
    // Registered after the editor has opened, so that its own load does not use up the first
    // answer. The older search then gets the one delayed by 300 ms and the newer one is answered
    // at once.
    server->onSequence("GET", QStringLiteral("/api/gender/options"),
        { testsupport::Response::json(genderAnswer).withDelay(300), testsupport::Response::json(genderAnswer) });
    QCoro::Task<> older = c.searchGenderOptions(QStringLiteral("机器"));
    QCoro::Task<> newer = c.searchGenderOptions(QStringLiteral("性"));
    runTask(std::move(newer));
    runTask(std::move(older));
    QStringList names;
    for (const QList<GenderOptionDto> &group : c.genderOptionsByCategory().options)
        for (const GenderOptionDto &option : group)
            names << option.name;
    // Both answers hold the same five options, so the difference lies in the keyword: "性" keeps 女性
    // and 男性, while the older "机器" would have left 机器人.
    EXPECT_EQ(names, (QStringList{ QStringLiteral("女性"), QStringLiteral("男性") }))
        << "the options of the newest keyword";
}

// With no options from the server, names and icons come from a built-in fallback, and the sheet
// shows its empty state.
TEST_F(ProfileEditTest, GenderNamesFallBackWhenTheServerGivesNone)
{
    signIn(user());
    // Replaces the fixture's answer before the editor opens, because the options are loaded on
    // opening.
    server->on("GET", QStringLiteral("/api/gender/options"), testsupport::Response::json(500, "{}"));
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    const ProfileEditController &c = controller();
    // Codes 0, 1 and 2 have names of their own. Others, such as 3 and 20, read as unknown and
    // share the "person" icon with code 2.
    const std::tuple<int, const char *, const char *> cases[] = {
        {0, "女", "female"}, {1, "男", "male"}, {2, "其他", "person"}, {3, "未知", "person"}, {20, "未知", "person"}};
    for (const auto &[code, name, icon] : cases) {
        const auto shown = ProfileEditPage::genderDisplay(c, code);
        EXPECT_EQ(shown.first, QString::fromUtf8(name)) << code;
        EXPECT_EQ(shown.second, QString::fromLatin1(icon)) << code;
    }
    // The fallback says 女 where the server's list would say 女性, so this also shows that no server
    // name was used.
    EXPECT_EQ(page->form()->findChild<QLabel *>(QStringLiteral("genderName"))->text(), QStringLiteral("女"));
    GenderSelectionSheet sheet(&controller());
    EXPECT_TRUE(sheet.showsEmptyState());
}

// Looks at the values in the form for an account without an e-mail or avatar, then at the switch
// between the narrow and the wide layout.
TEST_F(ProfileEditTest, TheFormShowsTheAccountDataAndFollowsTheWindowWidth)
{
    // Set before the editor opens, so the streak can be read while the page is built. TearDown
    // removes it again.
    UserProfileService::instance().setStatisticsSource([]() -> QCoro::Task<std::optional<LearningStatisticsDto>> {
        LearningStatisticsDto dto;
        dto.continuousLearningDays = 12;
        co_return dto;
    });
    UserInfoBean u = user();
    u.avatar.reset();
    u.email.reset();
    u.inviteCode = QStringLiteral("K7Q2MX");
    u.createdAt = clock->clock.localTime(clock->clock.nowMs() - 2 * 3600 * 1000);
    signIn(u);
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    testsupport::spinEvents(20);
    EXPECT_EQ(page->form()->findChild<QLabel *>(QStringLiteral("emailText"))->text(), QStringLiteral("未绑定邮箱"));
    // Without an address the badge offers to bind one; with an address it offers a change, as the
    // e-mail test checks.
    EXPECT_EQ(page->form()->findChild<QLabel *>(QStringLiteral("emailBadge"))->text(), QStringLiteral("绑定"));
    auto *streak = page->form()->findChild<QWidget *>(QStringLiteral("streakRow"));
    ASSERT_TRUE(streak);
    // Asks whether the row is hidden relative to the page, so the answer doesn't depend on the
    // page itself being on screen.
    EXPECT_TRUE(streak->isVisibleTo(page));
    QStringList values;
    for (auto *row : page->form()->findChildren<ProfileInfoRow *>())
        values << row->value();
    EXPECT_TRUE(values.contains(QStringLiteral("12 天"))) << values.join('|').toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("K7Q2MX")));
    EXPECT_TRUE(values.contains(QStringLiteral("u-1")));
    render(QStringLiteral("profile_edit_narrow"));
    auto *scroll = qobject_cast<QScrollArea *>(page->form());
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    render(QStringLiteral("profile_edit_narrow_bottom"));
    // 600 is the first wide width and 599 the last narrow one. The page starts narrow, so this
    // order makes every resize cross the boundary and switch the layout.
    const std::pair<int, bool> widths[] = {{600, true}, {599, false}, {1280, true}};
    for (const auto &[width, wide] : widths) {
        window->resize(width, 720);
        testsupport::spinEvents(10);
        EXPECT_EQ(page->isWideLayout(), wide) << width;
    }
    render(QStringLiteral("profile_edit_wide"));
}

// Opens the sheet from the form, narrows the tiles by search, clears the search and picks a tile.
// The choice must show in the form and count as a change to save.
TEST_F(ProfileEditTest, TheGenderSheetSearchesAndSelects)
{
    UserInfoBean u = user();
    u.avatar.reset();
    signIn(u);
    window->resize(1280, 720);
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    testsupport::spinEvents(20);
    EXPECT_TRUE(page->isWideLayout());
    QTest::mouseClick(page->form()->findChild<QAbstractButton *>(QStringLiteral("genderSelector")), Qt::LeftButton);
    testsupport::spinEvents(10);
    // The cast gives null if another dialog is on top, so the ASSERT also checks which sheet was
    // opened.
    auto *sheet = qobject_cast<GenderSelectionSheet *>(window->modalLayer()->topContent());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tiles().size(), 5);
    render(QStringLiteral("profile_gender_sheet"));
    sheet->searchBox()->setText(QStringLiteral("龙"));
    // Search results come in later, so the tile count is awaited after each change of the search
    // text.
    ASSERT_TRUE(testsupport::waitUntil([sheet] { return sheet->tiles().size() == 1; }));
    sheet->searchBox()->setText(QStringLiteral("没有这个"));
    ASSERT_TRUE(testsupport::waitUntil([sheet] { return sheet->showsEmptyState(); }));
    sheet->searchBox()->clear();
    ASSERT_TRUE(testsupport::waitUntil([sheet] { return sheet->tiles().size() == 5; }));
    // The index runs across the groups in the order of the answer: 女性, 男性, 机器人, 巨龙, 非二元, so 3 is
    // 巨龙. The tiles are read again after the last search, since that changed the list.
    QTest::mouseClick(static_cast<QAbstractButton *>(sheet->tiles().at(3)), Qt::LeftButton);
    testsupport::spinEvents(10);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_EQ(controller().selectedGender.value(), UserGender::dragon);
    EXPECT_EQ(page->form()->findChild<QLabel *>(QStringLiteral("genderName"))->text(), QStringLiteral("巨龙"));
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

// Opens the editor with nobody signed in, which leads to the error state. The user is signed in
// before the retry button is pressed, so the retry finds a profile and the form appears.
TEST_F(ProfileEditTest, WithoutAProfileTheErrorStateOffersARetry)
{
    ProfileEditPage *page = nullptr;
    push(Routes::profileEdit);
    page = currentPage<ProfileEditPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::waitUntil([page] { return page->currentBody() == page->errorState(); }));
    signIn(user());
    QTest::mouseClick(page->errorState()->findChild<QAbstractButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([page] { return page->currentBody() == page->form(); }));
}

// A new avatar or a bound inviter changes what shows them; the form under the learner stays as
// it is: the field being typed in, its unsaved text and the scroll place.
TEST_F(ProfileEditTest, AnAvatarOrInviterChangeLeavesTheFormUnderTheLearnerAsItIs)
{
    UserInfoBean u = user();
    u.createdAt = clock->clock.localTime(clock->clock.nowMs() - 3600 * 1000);
    signIn(u);
    // Small enough for the single scrolling column and for the content to overflow; the scroll
    // range is asserted below because the test needs room to scroll.
    window->resize(420, 560);
    ProfileEditPage *page = openEditor();
    ASSERT_TRUE(page);
    ProfileEditController &c = controller();
    // The address of the form is kept so that a rebuilt one can be told from the original, even if
    // it looked the same.
    QWidget *form = page->form();
    auto *scroll = qobject_cast<QScrollArea *>(form); // the narrow layout is one scrolling column
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    QLineEdit *name = field(page, "usernameInput");
    name->setFocus();
    // Typed at the end of the stored name, which gives four characters, well within the limit of
    // 8.
    QTest::keyClicks(name, QStringLiteral("ab"));
    ASSERT_EQ(name->text(), QStringLiteral("旧名ab"));
    // Halfway down, so a jump to the top or to the bottom would both be noticed.
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    // Runs after each of the two changes. It compares widget addresses as well as texts, since a
    // rebuilt form could show the same text and still lose the cursor and the focus.
    auto formAsLeft = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(page->form(), form) << "the form is not built again";
        EXPECT_EQ(page->currentBody(), form);
        EXPECT_EQ(field(page, "usernameInput"), name);
        EXPECT_EQ(name->text(), QStringLiteral("旧名ab")) << "the unsaved text stays";
        EXPECT_EQ(c.usernameController.text(), QStringLiteral("旧名ab"));
        EXPECT_EQ(bar->value(), place);
    };

    picked = pictureOfSize(QStringLiteral("face.png"), 2000);
    uploadUrl = QStringLiteral("https://cdn.example/new.png");
    server->on("POST", kUpdate, testsupport::Response::json(envelope(0)));
    run(c.changeAvatar());
    testsupport::spinEvents(10);
    ASSERT_EQ(c.originalProfile.value()->avatar, uploadUrl);
    formAsLeft("avatar");
    // The avatar change must not take the focus from the field being typed in. This is checked
    // apart from the helper because the focus moves to the invite field afterwards.
    EXPECT_EQ(window->focusWidget(), name);

    // The delay leaves a moment in which the binding is still running, so the checks right after
    // the Return key can see the input in place and focused.
    server->on(
        "POST", QStringLiteral("/api/auth/bindInviteCode"), testsupport::Response::json(envelope(2000)).withDelay(30));
    QLineEdit *invite = field(page, "inviteCodeInput");
    ASSERT_TRUE(invite);
    invite->setFocus();
    QTest::keyClicks(invite, QStringLiteral("AB12"));
    QTest::keyClick(invite, Qt::Key_Return);
    testsupport::spinEvents(0);
    EXPECT_EQ(field(page, "inviteCodeInput"), invite) << "the field stays while the binding runs";
    EXPECT_EQ(window->focusWidget(), invite);
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.boundInviteCode.value() == QStringLiteral("AB12"); }));
    testsupport::spinEvents(10);
    formAsLeft("inviter");
    bool boundShown = false;
    for (auto *row : form->findChildren<QAbstractButton *>())
        boundShown = boundShown || (row->text() == QStringLiteral("已绑定邀请码") && row->isVisibleTo(form));
    EXPECT_TRUE(boundShown);
}
