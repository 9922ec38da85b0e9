// Pictures of the avatars and the pull-to-refresh control in both looks, for a human to check.
#include "widgets/user_widget_fixture.h"

#include "support/fake_server.h"
#include "framework/completion.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/loading_animation.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_sliver_refresh_control.h"
#include "widgets/user_avatar.h"
#include "widgets/vip_glowing_avatar.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using testsupport::FakeServer;
using testsupport::Response;
using testsupport::near;

namespace {

// The gate is taken by value, so the coroutine's frame holds its own handle while suspended. A
// reference could dangle once the caller's lambda is gone.
QCoro::Task<> neverEnding(fw::Completion<bool> gate)
{
    // Named so that the wait object lives in the frame until the coroutine resumes.
    auto waiting = fw::Completion<bool>::wait(gate);
    co_await waiting;
}

/// A caption under a widget.
QWidget *labelled(QWidget *w, const QString &caption)
{
    // Adding the widget to the layout makes the box its parent, so the caller has only the
    // returned box to place.
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setSpacing(8);
    l->addWidget(w, 0, Qt::AlignHCenter);
    auto *text = new QLabel(caption);
    QFont f = text->font();
    f.setPixelSize(12);
    text->setFont(f);
    QPalette pal = text->palette();
    // The colour is read once from the current theme, so setDark() has to come before this call.
    pal.setColor(QPalette::WindowText, DesignTokens::secondaryText(DesignTokens::isDark()));
    text->setPalette(pal);
    l->addWidget(text, 0, Qt::AlignHCenter);
    return box;
}

class AvatarRenderTest : public UserWidgetFixture {
protected:
    // Writes one picture per theme, for example "user_avatar_states_dark.png". A failed write
    // marks the test as failed but lets it go on, so the other pictures are still made.
    QString save(const QImage &image, const QString &name, bool dark)
    {
        const QString file =
            QDir(testenv::artefactDir("widgets")).filePath(QStringLiteral("%1_%2.png").arg(name, dark ? "dark" : "light"));
        EXPECT_TRUE(testenv::savePng(image, file)) << file.toStdString();
        return file;
    }
};

TEST_F(AvatarRenderTest, UserAvatarStatesInLightAndDark)
{
    FakeServer server;
    // The image starts with undefined pixels; the fill below covers all of them before the circle
    // is drawn on top.
    QImage photo(120, 80, QImage::Format_ARGB32);
    QLinearGradient sky(0, 0, 0, 80);
    sky.setColorAt(0, QColor(0x4F, 0xAC, 0xFE));
    sky.setColorAt(1, QColor(0xF0, 0x93, 0xFB));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is encoded.
        QPainter p(&photo);
        p.fillRect(photo.rect(), sky);
        p.setBrush(QColor(0xFF, 0xD8, 0x9B));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(60, 36), 16, 16);
    }
    QByteArray bytes;
    // The buffer writes straight into bytes, which holds the whole PNG once save() returns and is
    // then used as the body of the replies.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    Response ok;
    ok.body = bytes;
    ok.headers = {{"Content-Type", "image/png"}};
    server.on("GET", "/photo.png", ok);
    // The 4 second delay holds this avatar in its loading state while the other two requests
    // finish.
    server.on("GET", "/slow.png", ok.withDelay(4000));
    server.on("GET", "/broken.png", Response::text(404, "gone"));
    // Published before any avatar is created, so the two that follow the current user have a name
    // to show.
    publishUser(UserInfoBean{.userId = QStringLiteral("u-2024"), .nickname = QStringLiteral("王芳")});

    for (bool dark : {false, true}) {
        // The theme is set before the widgets are built, and the whole row is built anew for each
        // theme, because captions take their colour at creation.
        setDark(dark);
        SCOPED_TRACE(dark ? "dark" : "light");
        auto *row = new QWidget;
        auto *l = new QHBoxLayout(row);
        l->setSpacing(20);
        l->setContentsMargins(24, 24, 24, 24);
        auto *loading = new UserAvatar(64, 64, server.url("/slow.png").toString());
        auto *picture = new UserAvatar(64, 64, server.url("/photo.png").toString());
        auto *named = new UserAvatar(64, 64, std::nullopt, QStringLiteral("李雷"), QStringLiteral("u-1"));
        // The request gets a 404, so this avatar has to fall back to a generated one from its name
        // and seed.
        auto *failed = new UserAvatar(64, 64, server.url("/broken.png").toString(), QStringLiteral("anna"),
                                      QStringLiteral("u-5"));
        auto *following = new UserAvatar(64, 64, std::nullopt, std::nullopt, std::nullopt, true);
        auto *small = new UserAvatar(32, 32, std::nullopt, QStringLiteral("Жанна"), QStringLiteral("u-8"));
        auto *ring = new VipGlowingAvatar(40, new UserAvatar(40, 40, std::nullopt, std::nullopt, std::nullopt, true));
        l->addWidget(labelled(loading, QStringLiteral("加载中")));
        l->addWidget(labelled(picture, QStringLiteral("头像")));
        l->addWidget(labelled(named, QStringLiteral("李雷")));
        l->addWidget(labelled(failed, QStringLiteral("加载失败")));
        l->addWidget(labelled(following, QStringLiteral("当前用户")));
        l->addWidget(labelled(small, QStringLiteral("32 × 32")));
        l->addWidget(labelled(ring, QStringLiteral("会员光环")));

        AppBackground page(row);
        page.resize(720, 150);
        page.show();
        // Loading runs through the event loop, so the picture is taken only after one avatar has
        // its photo and the other has given up on its own.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return picture->state() == UserAvatar::State::picture && failed->state() == UserAvatar::State::generated;
        }));
        // If the wait had taken longer than the delay, the saved picture would no longer show the
        // loading state.
        ASSERT_EQ(loading->state(), UserAvatar::State::loading);
        const QImage image = render(page);
        save(image, QStringLiteral("user_avatar_states"), dark);
        // The picture's middle shows the photo's sun colour.
        const QPoint sun = picture->mapTo(&page, picture->rect().center());
        // The photo's middle, (60, 40), is 4 below the centre of the sun at (60, 36) and well
        // inside its radius of 16, so a centred scaling of the photo puts the sun's colour here.
        EXPECT_TRUE(near(image.pixelColor(sun), QColor(0xFF, 0xD8, 0x9B), 12));

        // The home-style bar with its ringed avatar.
        AppBackground barPage(AppBarFactory::home({}, {}));
        barPage.resize(480, UnifiedAppBar::barHeight);
        barPage.show();
        save(render(barPage), QStringLiteral("app_bar_home_user_avatar"), dark);
    }
}

TEST_F(AvatarRenderTest, RefreshControlWhilePulledAndRefreshingInLightAndDark)
{
    // Shared by all four passes and left open until the end, so that a started refresh cannot
    // finish before its picture is taken.
    fw::Completion<bool> gate;
    for (bool dark : {false, true}) {
        setDark(dark);
        SCOPED_TRACE(dark ? "dark" : "light");
        // The number is the pull distance: 50 holds the control half pulled, and 0 selects the
        // branch that pulls past the trigger and lets go.
        const QList<std::pair<const char *, int>> states = {{"refresh_control_pulled", 50},
                                                             {"refresh_control_refreshing", 0}};
        for (const auto &[name, pull] : states) {
            auto *area = new QScrollArea;
            // The content follows the viewport's width, so the rows fill the page.
            area->setWidgetResizable(true);
            area->setFrameShape(QFrame::NoFrame);
            // With both the viewport and the content left unfilled, the page background shows
            // through between the rows.
            area->viewport()->setAutoFillBackground(false);
            auto *content = new QWidget;
            content->setAutoFillBackground(false);
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(16, 0, 16, 0);
            column->setSpacing(8);
            // The lambda keeps its own copy of the gate and starts a new waiting task on each
            // call.
            auto *control = new UnifiedSliverRefreshControl([gate] { return neverEnding(gate); });
            column->addWidget(control);
            // Eight rows of 48 make 384 before spacing, more than the page's height of 360, so the
            // area has something to scroll.
            for (int i = 0; i < 8; ++i) {
                auto *row = new QLabel(QStringLiteral("单词 %1").arg(i + 1));
                row->setFixedHeight(48);
                row->setAutoFillBackground(true);
                QPalette pal = row->palette();
                // The rows paint their own card colour, since the content behind them is
                // transparent.
                pal.setColor(QPalette::Window, DesignTokens::cardColor(dark));
                pal.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
                row->setPalette(pal);
                column->addWidget(row);
            }
            column->addStretch(1);
            area->setWidget(content);
            control->attach(area);

            AppBackground page(area);
            page.resize(360, 360);
            page.show();
            // Lets the layout settle before the pull, so that the control starts from its resting
            // geometry.
            testsupport::spinEvents(0);
            if (pull > 0) {
                control->pullTo(pull);
            } else {
                // 50 is half the trigger distance, so the trigger is at 100 and 130 is past it;
                // releasing there starts the refresh instead of springing back.
                control->pullTo(130);
                control->release();
            }
            // Events run once more so that the new height reaches the layout before the page is
            // rendered.
            testsupport::spinEvents(0);
            const QImage image = render(page);
            save(image, QString::fromLatin1(name), dark);
            EXPECT_TRUE(control->indicator()->isVisible());
            // Half the trigger distance: half opacity; settled at the 60 high extent: 0.6.
            EXPECT_NEAR(control->indicatorOpacity(), pull > 0 ? 0.5 : 0.6, 1e-9);
            // While pulled, the control is as high as the pull, here 50; while refreshing it rests
            // at its fixed extent, whatever the earlier pull of 130 was.
            EXPECT_EQ(control->height(), pull > 0 ? pull : UnifiedSliverRefreshControl::refreshIndicatorExtent);
        }
    }
    // Opens the gate so that coroutines still waiting on it can resume and end, and then runs the
    // event loop to let them do so before the test returns.
    gate.complete(true);
    testsupport::spinEvents(0);
}

} // namespace
