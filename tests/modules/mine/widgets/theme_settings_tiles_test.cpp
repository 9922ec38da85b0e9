/*
 * Drives the theme settings widget over the running theme service and checks three results of each
 * action: the service's values, the toasts, and the files on disk. A test builds the widget, finds
 * a control by object name inside its tile or runs the static pick coroutine directly, lets the
 * event loop turn, then reads the service back. Pictures come from a replaced picker, except in
 * one test that drives the file dialog. The picker override is shared by the whole process, so the
 * fixture removes it at teardown. The clock is manual, which makes the time-stamped names of
 * stored backgrounds predictable.
 */
#include "support/app_harness.h"
#include "support/file_dialog_driver.h"

#include "framework/app_paths.h"
#include "global/services/theme_service.h"
#include "modules/mine/widgets/theme_settings_widget.h"
#include "utils/image_picker.h"
#include "utils/sp_service.h"
#include "widgets/app_background.h"
#include "widgets/settings/settings_switch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

using testsupport::spinEvents;

/// The four appearance tiles over the real theme service, with the picker replaced.
class ThemeTilesTest : public testsupport::AppHarness {
protected:
    // The fresh data root and the manual clock come before startServices, so the services start
    // with both in place. The override set by pickReturns captures this fixture; left installed
    // after teardown, it would point a later pick at a destroyed object.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startServices();
        captureToastsWithoutWindow();
        atTearDown([] { ImagePicker::setPickOverride({}); });
    }

    /// Picks `path` (none: the user cancels).
    void pickReturns(std::optional<QString> path)
    {
        // The override reads `picked` when a pick runs, not when it is installed, so the latest
        // call decides the answer.
        picked = std::move(path);
        ImagePicker::setPickOverride([this]() { return answerPick(); });
    }
    // A member coroutine instead of a coroutine lambda: its frame refers to the fixture, which
    // outlives the pick, and not to the captures of a function object that the picker may replace.
    QCoro::Task<std::optional<QString>> answerPick() { co_return picked; }

    // QImage::save takes the format from the suffix of `name`. A failed save marks the test as
    // failed but still returns the path.
    QString writePicture(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = home + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }

    std::unique_ptr<ThemeSettingsWidget> build()
    {
        auto w = std::make_unique<ThemeSettingsWidget>();
        w->resize(420, 900);
        w->show();
        spinEvents(5);
        return w;
    }

    // Tile order is fixed here: 0 dark mode, 1 follow system, 2 colour scheme, 3 background. An
    // index past the end gives null, which the callers do not expect.
    static QWidget *tile(ThemeSettingsWidget &w, int i) { return w.tiles().value(i); }
    // isVisibleTo ignores whether the tile itself is on screen and asks about the chain below it,
    // so labels hidden inside the tile are left out.
    static QStringList labels(QWidget *w)
    {
        QStringList out;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisibleTo(w))
                out << l->text();
        return out;
    }
    // QDir lists a missing folder as empty, so "nothing stored" holds whether or not the folder
    // has been made.
    QStringList backgroundFiles() const
    {
        return QDir(ThemeService::backgroundsDir()).entryList(QDir::Files, QDir::Name);
    }

    std::optional<QString> picked;
};

TEST_F(ThemeTilesTest, SchemeNamesSwatchesAndTheCustomSwatch)
{
    struct Case {
        const char *scheme;
        const char *current;
        const char *toast;
    };
    // A scheme without a Chinese name shows its raw key in both the label and the toast, as violet
    // and slate do; purple and emerald have names.
    const Case cases[] = {
        { "purple", "当前：紫色", "已切换为紫色主题" },
        { "violet", "当前：violet", "已切换为violet主题" },
        { "slate", "当前：slate", "已切换为slate主题" },
        { "emerald", "当前：翡翠绿", "已切换为翡翠绿主题" },
    };
    auto w = build();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.scheme);
        // Tile and swatch are looked up again for each scheme, so the loop does not depend on a
        // button surviving the previous change.
        auto *swatch = tile(*w, 2)->findChild<QPushButton *>(QStringLiteral("scheme_") + QString::fromLatin1(k.scheme));
        ASSERT_NE(swatch, nullptr);
        swatch->click();
        spinEvents(5);
        spinEvents(5);
        EXPECT_EQ(theme->themeColorScheme.value(), QString::fromLatin1(k.scheme));
        EXPECT_GE(toastsWithoutWindowSaying(QString::fromUtf8(k.toast)), 1);
        EXPECT_TRUE(labels(tile(*w, 2)).contains(QString::fromUtf8(k.current)));
    }
    EXPECT_EQ(ThemeSettingsWidget::schemeDisplayName(QStringLiteral("custom")), QStringLiteral("自定义"));
    // The number of schemes is pinned, so adding or removing one means changing this line too.
    EXPECT_EQ(ThemeService::colorSchemeNames().size(), 11);
}

TEST_F(ThemeTilesTest, BackgroundChoicesShowPreviewAndClearOnlyWhereTheyApply)
{
    auto w = build();
    // Both lookups search the tile at each call. The buttons and the preview come and go with the
    // background, so a pointer kept from an earlier state could be stale; null means the part is
    // not there.
    auto preview = [&] { return tile(*w, 3)->findChild<QWidget *>(QStringLiteral("BackgroundPreview")); };
    auto clear = [&] { return tile(*w, 3)->findChild<QPushButton *>(QStringLiteral("clearBackground")); };
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(clear(), nullptr);

    // A built-in picture: the clear button, no preview.
    const BackgroundImageInfo first = ThemeService::availableBackgroundImages().first();
    theme->setAssetBackgroundImage(first.assetPath);
    spinEvents(5);
    EXPECT_EQ(preview(), nullptr);
    ASSERT_NE(clear(), nullptr);
    // Back to "默认": neither.
    QWidget *none = nullptr;
    // The options share one object name, so the accessible name tells them apart.
    for (QWidget *option : tile(*w, 3)->findChildren<QWidget *>(QStringLiteral("BackgroundOption")))
        if (option->accessibleName() == QStringLiteral("默认"))
            none = option;
    ASSERT_NE(none, nullptr);
    QTest::mouseClick(none, Qt::LeftButton);
    spinEvents(5);
    EXPECT_EQ(theme->backgroundImageType.value(), QStringLiteral("none"));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("已恢复默认背景")), 1);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(clear(), nullptr);

    // A picked picture: fitted, copied as ours, previewed and clearable.
    pickReturns(writePicture(QStringLiteral("wide.png"), QSize(4000, 1000)));
    runTask(ThemeSettingsWidget::_pickBackgroundImage());
    spinEvents(5);
    const QString stored = theme->customBackgroundImagePath.value();
    // The name carries the manual clock's milliseconds, which stand still during the pick, so the
    // exact name can be computed here.
    EXPECT_EQ(QFileInfo(stored).fileName(), QStringLiteral("custom_background_%1.jpg").arg(clock->clock.nowMs()));
    EXPECT_EQ(QFileInfo(stored).absolutePath(), QDir(ThemeService::backgroundsDir()).absolutePath());
    const QImage copy(stored);
    // 4000 x 1000 would need a factor of 0.48 for the width and 1.08 for the height. The smaller
    // one wins, giving 1920 x 480 with the proportions kept.
    EXPECT_EQ(copy.size(), QSize(1920, 480)) << "fitted within 1920 x 1080";
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("背景图片设置成功")), 1);
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/wide.png"))) << "the user's own file stays";
    ASSERT_NE(preview(), nullptr);
    ASSERT_NE(clear(), nullptr);

    // A second pick replaces our earlier copy (kept deliberately: the copies are ours).
    clock->clock.advance(1000);
    // The clock has moved on by 1000 ms, so the second copy gets a name of its own. With the same
    // name, overwriting could not be told from removing the earlier copy.
    pickReturns(writePicture(QStringLiteral("small.png"), QSize(300, 200)));
    runTask(ThemeSettingsWidget::_pickBackgroundImage());
    EXPECT_EQ(backgroundFiles(), QStringList{ QFileInfo(theme->customBackgroundImagePath.value()).fileName() });

    // The preview shows a broken picture when the file went away; clear still resets.
    QFile::remove(theme->customBackgroundImagePath.value());
    theme->setAssetBackgroundImage(first.assetPath);
    // `stored` names the first copy, which the second pick already removed, so the theme now holds
    // a path with no file behind it.
    theme->customBackgroundImagePath.set(stored);
    spinEvents(5);
    clear()->click();
    spinEvents(5);
    EXPECT_EQ(theme->backgroundImageType.value(), QStringLiteral("none"));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("已清除自定义背景")), 1);
}

TEST_F(ThemeTilesTest, CancelledOrUnreadablePicksChangeNothing)
{
    auto w = build();
    pickReturns(std::nullopt);
    runTask(ThemeSettingsWidget::_pickBackgroundImage());
    // The background starts as "none", so an unchanged theme still reads "none" after each of the
    // two picks.
    EXPECT_EQ(theme->backgroundImageType.value(), QStringLiteral("none"));
    EXPECT_TRUE(backgroundFiles().isEmpty());

    // The suffix promises a picture and the content is plain text, so the refusal has to come from
    // the bytes and not from the name.
    const QString text = home + QStringLiteral("/notes.jpg");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    f.close();
    pickReturns(text);
    runTask(ThemeSettingsWidget::_pickBackgroundImage());
    EXPECT_EQ(theme->backgroundImageType.value(), QStringLiteral("none"));
    EXPECT_TRUE(backgroundFiles().isEmpty());
    // Nothing is said for a cancel, one error for the bad file, in the app's words alone (the
    // image reader's reason goes to the log).
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("选择图片失败: 无法读取图片: 不支持的图片格式")), 1);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("背景图片设置成功")), 0);
}

TEST_F(ThemeTilesTest, UploadThroughTheRealFileDialogSetsTheBackground)
{
    // With an empty override the picker opens the file dialog. The name written below contains a
    // space, so the path is also tried with one.
    ImagePicker::setPickOverride({});
    const QString source = writePicture(QStringLiteral("dialog pick.png"), QSize(640, 480));
    auto w = build();
    auto *upload = tile(*w, 3)->findChild<QPushButton *>(QStringLiteral("uploadBackground"));
    ASSERT_NE(upload, nullptr);
    QTest::mouseClick(upload, Qt::LeftButton);
    // The click has to return while the dialog is still open, because the lines below type into
    // it. A dialog that blocked inside the click handler would never be reached.
    QFileDialog *dialog = testsupport::waitForFileDialog();
    ASSERT_NE(dialog, nullptr) << "上传图片 opens the file dialog";
    ASSERT_TRUE(testsupport::typeIntoFileDialogAndAccept(dialog, source));
    // Reading, fitting and storing go on after the dialog is accepted, so the success toast is the
    // signal that the theme can be read.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return toastsWithoutWindowSaying(QStringLiteral("背景图片设置成功")) == 1;
    })) << "the picked file reaches the theme";
    EXPECT_EQ(theme->backgroundImageType.value(), QStringLiteral("file"));
    // 640 x 480 already fits within 1920 x 1080, so it keeps its size; small pictures are not
    // enlarged.
    EXPECT_EQ(QImage(theme->customBackgroundImagePath.value()).size(), QSize(640, 480));
    EXPECT_TRUE(testsupport::fileDialogsGone()) << "the dialog goes once its answer is read";
}

TEST_F(ThemeTilesTest, UnreadablePicturesSayWhyInChineseAndLeaveNoTemporaryFile)
{
    const QString text = home + QStringLiteral("/notes.jpg");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    f.close();
    // A PNG signature over bytes that are no picture.
    const QString broken = home + QStringLiteral("/broken.png");
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The signature makes the bytes look like a PNG, so this file can get past format detection
    // and fail in the decoding, a different path from the plain text above. The explicit length 8
    // covers exactly the signature.
    b.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'x'));
    b.close();
    struct Case {
        QString path;
        // Expected end of the message; empty skips that check, while the prefix and the ban on
        // English letters still apply.
        const char *reason;
    };
    const Case cases[] = {
        { text, "不支持的图片格式" },
        { home + QStringLiteral("/missing.png"), "图片文件不存在" },
        { broken, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        pickReturns(c.path);
        // The picker is called directly, so its exception text arrives without the prefix that the
        // widget's toast puts in front.
        ImagePicker picker;
        // Stays empty when nothing is thrown, and the prefix check below then fails, so a missing
        // exception cannot pass unnoticed.
        std::string message;
        try {
            runTask(picker.pickBackgroundImage());
        } catch (const std::runtime_error &e) {
            message = e.what();
        }
        const QString said = QString::fromStdString(message);
        EXPECT_TRUE(said.startsWith(QStringLiteral("无法读取图片: "))) << message;
        if (*c.reason)
            EXPECT_TRUE(said.endsWith(QString::fromUtf8(c.reason))) << message;
        // Rejects ASCII letters alone: Chinese text, digits and punctuation pass, while an English
        // reason from the image reader would not.
        for (const QChar ch : said)
            EXPECT_FALSE(ch.isLetter() && ch.unicode() < 0x80) << "no English reason: " << message;
    }
    EXPECT_TRUE(QDir(fw::AppPaths::tempDir()).entryList({ QStringLiteral("picked_*") }, QDir::Files).isEmpty());

    // The copy into our folder fails (its name is taken by a folder): the fitted file goes too.
    const QString target
        = QStringLiteral("%1/custom_background_%2.jpg").arg(ThemeService::backgroundsDir()).arg(clock->clock.nowMs());
    // A folder under the exact name the copy will want makes the copy fail after the picture was
    // decoded and fitted. This works because the clock does not move between computing the name
    // and the pick.
    ASSERT_TRUE(QDir().mkpath(target));
    pickReturns(writePicture(QStringLiteral("fine.png"), QSize(300, 200)));
    runTask(ThemeSettingsWidget::_pickBackgroundImage());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("选择图片失败: 无法保存图片")), 1);
    EXPECT_EQ(theme->backgroundImageType.value(), QStringLiteral("none"));
    EXPECT_TRUE(QDir(fw::AppPaths::tempDir()).entryList({ QStringLiteral("picked_*") }, QDir::Files).isEmpty())
        << "no temporary picture is left behind";
}

// The backgrounds folder cannot be made (a file holds its name): the learner reads why in the
// app's words, never the folder's path.
TEST_F(ThemeTilesTest, AFolderThatCannotBeMadeSaysSoWithoutItsPath)
{
    const QString folder = ThemeService::backgroundsDir();
    // Only the parent is made, leaving the name itself free for the blocking file. If the
    // backgrounds folder already existed, opening a file there would fail and stop the test.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pickReturns(writePicture(QStringLiteral("fine.png"), QSize(300, 200)));
    runTask(ThemeSettingsWidget::_pickBackgroundImage());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("选择图片失败: 无法保存文件，请检查存储空间")), 1);
    EXPECT_EQ(toastsWithoutWindowSaying(folder), 0) << "the path stays in the log";
    EXPECT_EQ(theme->backgroundImageType.value(), QStringLiteral("none"));
}

TEST_F(ThemeTilesTest, AHugePictureIsDecodedWithoutHoldingTheUiThread)
{
    pickReturns(writePicture(QStringLiteral("huge.png"), QSize(6000, 4000)));
    ImagePicker picker;
    // The task runs inside `picker`, so the picker is declared first and lives until the result
    // has been read.
    QCoro::Task<std::optional<QString>> task = picker.pickBackgroundImage();
    // The pick answers at once; a decode on this thread would have finished the task already.
    EXPECT_FALSE(task.isReady()) << "the decode runs on a worker";
    const std::optional<QString> fitted = runTask(std::move(task), 60000);
    ASSERT_TRUE(fitted);
    // The factors are 0.32 for the width and 0.27 for the height; the smaller gives 1620 x 1080.
    EXPECT_EQ(QImage(*fitted).size(), QSize(1620, 1080));
}

TEST_F(ThemeTilesTest, SwitchesFlipTheThemeAndARefusedWriteKeepsTheLook)
{
    // Following the system is switched off first, so the dark switch is a manual choice and the
    // second tile starts from a known off state.
    theme->setFollowSystem(false);
    auto w = build();
    auto *dark = tile(*w, 0)->findChild<SettingsSwitch *>(QStringLiteral("darkModeSwitch"));
    ASSERT_NE(dark, nullptr);
    const bool before = theme->isDarkMode.value();
    // The store refuses every write, as a full disk would.
    sp->setCommitHook([](int) { return false; });
    dark->click();
    spinEvents(5);
    spinEvents(5);
    // Compared with the value read before the click, so the test does not depend on the look it
    // starts with.
    EXPECT_EQ(theme->isDarkMode.value(), !before) << "the look changes although it cannot be stored";
    // Looked up again because the change of look may rebuild the tile; the old pointer is not used
    // after its click.
    auto *again = tile(*w, 0)->findChild<SettingsSwitch *>(QStringLiteral("darkModeSwitch"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->isOn(), !before) << "the switch shows the look in use";
    // Writes work again before the follow-system switch is tried, so that part runs without the
    // forced failure.
    sp->setCommitHook({});

    auto *follow = tile(*w, 1)->findChild<SettingsSwitch *>(QStringLiteral("followSystemSwitch"));
    ASSERT_NE(follow, nullptr);
    EXPECT_FALSE(follow->isOn());
    EXPECT_TRUE(labels(tile(*w, 1)).contains(QStringLiteral("关闭后将使用手动设置的主题")));
    follow->click();
    spinEvents(5);
    EXPECT_TRUE(theme->followSystem.value());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("已开启跟随系统主题")), 1);
    EXPECT_TRUE(labels(tile(*w, 1)).contains(QStringLiteral("应用主题将跟随系统设置自动切换")));
}

TEST_F(ThemeTilesTest, TheFourTilesLightAndDark)
{
    for (bool darkMode : { false, true }) {
        setDark(darkMode);
        // The look is set before the widget is built, so each picture shows a widget made under
        // that look. The background takes the widget as a child, as the later findChild shows, and
        // deletes it at the end of each round.
        AppBackground background(new ThemeSettingsWidget);
        background.resize(460, 1000);
        background.show();
        spinEvents(20);
        const QString path = screenshot(QStringLiteral("mine"),
            darkMode ? QStringLiteral("theme_tiles_dark") : QStringLiteral("theme_tiles_light"), &background);
        // The picture is read back from its file, so the width check covers what was saved and not
        // just the live widget.
        const QImage shot(path);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.width(), 460);
        auto *w = background.findChild<ThemeSettingsWidget *>();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->tiles().size(), 4);
        // A minimum height catches a tile that collapsed in layout, which the count of four would
        // not show.
        for (QWidget *t : w->tiles())
            EXPECT_GT(t->height(), 40) << t->objectName().toStdString();
    }
    // The loop ends in dark, so the look is put back to light.
    setDark(false);
}

} // namespace
