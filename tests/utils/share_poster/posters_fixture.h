#pragma once

#include "framework/container.h"
#include "global/user_manager.h"
#include "support/app_harness.h"
#include "support/app_services.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/share_poster/offscreen_renderer.h"
#include "utils/share_poster/poster_assets.h"
#include "utils/share_utils.h"
#include "widgets/share_poster/share_poster_service.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace postertest {

/// One call the share sheet received.
struct ShareCall {
    bool files = false;
    QStringList paths;
    QString text;
    QString subject;
};

/// A share sheet that records its calls and can be told to fail.
class RecordingShare : public ShareBackend {
public:
    explicit RecordingShare(QList<ShareCall> *calls, bool failFiles = false) : m_calls(calls), m_failFiles(failFiles) {}

    QString shareText(const QString &text, const QString &subject) override
    {
        m_calls->append({false, {}, text, subject});
        return QStringLiteral("recorded");
    }
    QString shareFiles(const QStringList &files, const QString &text, const QString &subject) override
    {
        m_calls->append({true, files, text, subject});
        if (m_failFiles)
            throw std::runtime_error("分享面板不可用");
        return QStringLiteral("recorded");
    }

private:
    QList<ShareCall> *m_calls;
    bool m_failFiles;
};

/// A fresh data folder, a preferences store, a signed-in user and a recording share sheet; the
/// avatar loader, the assets and the PNG encoder are the real ones unless a test changes them.
class PosterTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot(false);
        fw::Container::instance().reset();
        UserManager::resetInstance();
        startPrefs();
        atTearDown([] {
            fw::Container::instance().reset();
            UserManager::resetInstance();
        });
        setUser(QStringLiteral("anna"), QStringLiteral("ZV2024"));
        ShareUtils::setBackend(std::make_unique<RecordingShare>(&calls));
        SharePosterService::setAvatarLoader({});
        PosterAssets::resetPaths();
        OffscreenRenderer::setEncoder({});
        atTearDown([] {
            SharePosterService::setAvatarLoader({});
            PosterAssets::resetPaths();
            OffscreenRenderer::setEncoder({});
            ShareUtils::setBackend(nullptr);
        });
    }

    void setUser(const QString &nickname, const QString &inviteCode, const QString &avatar = {})
    {
        UserInfoBean info{.userId = QStringLiteral("u1"), .nickname = nickname};
        if (!avatar.isEmpty())
            info.avatar = avatar;
        if (!inviteCode.isEmpty())
            info.inviteCode = inviteCode;
        UserManager::instance().userInfo.set(info);
    }

    /// Avatar bytes served without a network.
    void serveAvatar(std::optional<QByteArray> bytes)
    {
        setUser(UserManager::instance().getNickname(),
                UserManager::instance().userInfo.value().inviteCode.value_or(QString()),
                QStringLiteral("https://cdn.example/avatar.png"));
        SharePosterService::setAvatarLoader([bytes](QString) -> QCoro::Task<std::optional<QByteArray>> {
            co_return bytes;
        });
    }

    /// The only file share so far; fails the test when there is none.
    const ShareCall *fileShare() const
    {
        for (const ShareCall &c : calls) {
            if (c.files)
                return &c;
        }
        ADD_FAILURE() << "no file was shared";
        return nullptr;
    }

    /// The shared poster, copied to the artefact folder as `name`.
    QImage sharedPoster(const QString &name) const
    {
        const ShareCall *call = fileShare();
        if (!call || call->paths.size() != 1)
            return {};
        QImage image(call->paths.first());
        if (!image.isNull())
            testenv::savePng(image, testenv::artefactDir(QStringLiteral("posters")) + QLatin1Char('/') + name);
        return image;
    }

    QList<ShareCall> calls;
};

/// Pixels of `image` inside `logical` (poster coordinates, scaled by `ratio`) matching `pred`.
inline int countPixels(const QImage &image, QRectF logical, qreal ratio, const std::function<bool(QColor)> &pred)
{
    const QRect area = QRectF(logical.topLeft() * ratio, logical.size() * ratio).toRect() & image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += pred(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
}

inline bool isDark(QColor c)
{
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

} // namespace postertest
