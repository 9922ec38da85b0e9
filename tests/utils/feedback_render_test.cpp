// Renders every toast kind and dialog in light and dark mode to PNGs for a look by eye.
#include "feedback_fixture.h"

#include "design/design_tokens.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "global/services/theme_service.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/dialog_utils.h"
#include "utils/toast_utils.h"
#include "widgets/dialogs/confirm_dialog.h"

#include <QDir>
#include <QLabel>

using namespace feedbacktest;

namespace {

// Each test runs twice, the parameter being true for dark mode. SetUp puts a theme service into
// the container and a labelled page into the window; TearDown takes the service out again before
// the base class closes the window.
class FeedbackRender : public WindowFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        theme = &fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>());
        // The service offers a toggle, so it is flipped only when its starting mode differs from
        // the parameter; an unconditional toggle could land in the wrong mode.
        if (theme->isDarkMode() != GetParam())
            theme->toggleTheme();
        ASSERT_EQ(DesignTokens::isDark(), GetParam());
        // Replaces the white page from the base SetUp, and has to follow the theme switch so that
        // the background suits the mode. The label below is a child of this new page and goes with
        // it.
        setPage(DesignTokens::pageBackground(GetParam()));
        // A page with some content, so the blur behind the toasts has something to show.
        auto *label = new QLabel(QStringLiteral("今日学习  Сегодня  学习进度 42%"), page);
        QFont f = label->font();
        f.setPixelSize(40);
        f.setBold(true);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, DesignTokens::primary());
        label->setPalette(p);
        label->setGeometry(380, 20, 700, 120);
        label->show();
    }

    void TearDown() override
    {
        // Goes back to light first, while the service still exists, so a dark run does not leave
        // its mode behind for the next test.
        if (theme->isDarkMode())
            theme->toggleTheme();
        // The container was handed ownership in SetUp and the theme member only borrows the
        // service, so nothing may use that pointer after this call.
        fw::Container::instance().remove<ThemeService>();
        WindowFixture::TearDown();
    }

    void save(const QString &name)
    {
        const QString mode = GetParam() ? QStringLiteral("dark") : QStringLiteral("light");
        // The mode in the name keeps the two runs from overwriting each other, as in
        // toasts_dark.png and toasts_light.png.
        const QString path = QDir(testenv::artefactDir(QStringLiteral("feedback"))).filePath(name + "_" + mode + ".png");
        EXPECT_TRUE(testenv::savePng(window->grab(), path)) << path.toStdString();
    }

    ThemeService *theme = nullptr;
};

TEST_P(FeedbackRender, Toasts)
{
    const QString suffix = GetParam() ? QStringLiteral("（深色）") : QStringLiteral("（浅色）");
    ToastUtils::showSuccess(QStringLiteral("已添加到生词本") + suffix);
    ToastUtils::showError(QStringLiteral("网络或者服务器连接失败，请检查网络设置或稍后重试，请稍后重试") + suffix);
    ToastUtils::showWarning(QStringLiteral("请先阅读页面内容，2s 后可点击") + suffix);
    ToastUtils::showInfo(QStringLiteral("文件太大了") + suffix);
    ToastUtils::showLoading(QStringLiteral("正在刷新词书列表...") + suffix);
    // All five kinds must be on show together, since one picture has to hold them all.
    ASSERT_EQ(bars().size(), 5);
    save(QStringLiteral("toasts"));
}

TEST_P(FeedbackRender, Dialogs)
{
    {
        // The dialog is already open when this call returns, so the picture is taken before the
        // task is run to its end. Dismissing the layer comes in between, because nobody is there
        // to press a button and the task would otherwise have no answer to finish with. The blocks
        // below keep the same order.
        auto task = DialogUtils::showConfirmDialog(QStringLiteral("再来一局"), QStringLiteral("你已经完成了所有单词，要再玩一次吗？"),
                                                   {}, QStringLiteral("游戏结束"));
        save(QStringLiteral("dialog_confirm"));
        window->modalLayer()->dismissAll();
        runTask(std::move(task));
    }
    {
        auto task = DialogUtils::showDeleteConfirmDialog(QStringLiteral("单词\"здравствуйте\""), {});
        save(QStringLiteral("dialog_delete"));
        window->modalLayer()->dismissAll();
        runTask(std::move(task));
    }
    {
        auto task = DialogUtils::showDeleteConfirmDialog(QStringLiteral("单词"), {}, 3);
        save(QStringLiteral("dialog_delete_batch"));
        window->modalLayer()->dismissAll();
        runTask(std::move(task));
    }
    {
        auto task = DialogUtils::showSlashWordDialog(QStringLiteral("достопримечательность"));
        ASSERT_TRUE(window->modalLayer()->hasOpen());
        save(QStringLiteral("dialog_slash_long"));
        window->modalLayer()->dismissAll();
        runTask(std::move(task));
    }
    {
        auto task = DialogUtils::showSlashWordDialog(QStringLiteral("книга"));
        ASSERT_TRUE(window->modalLayer()->hasOpen());
        save(QStringLiteral("dialog_slash"));
        window->modalLayer()->dismissAll();
        runTask(std::move(task));
    }
}

// The generator turns the parameter into a readable test name, such as
// Modes/FeedbackRender.Toasts/dark.
INSTANTIATE_TEST_SUITE_P(Modes, FeedbackRender, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("dark") : std::string("light"); });

} // namespace
