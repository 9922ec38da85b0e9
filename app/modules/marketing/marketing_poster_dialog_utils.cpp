#include "modules/marketing/marketing_poster_dialog_utils.h"

#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/network_image_cache.h"
#include "modules/marketing/marketing_poster_service.h"
#include "utils/log_utils.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {
const QString kMarketingPosterDialogUtilsTag = QStringLiteral("MarketingPosterDialogUtils");
constexpr int kMaxWaits = 20;

/// The poster picture; a click closes the dialog.
class PosterView : public QLabel {
public:
    PosterView()
    {
        setAlignment(Qt::AlignCenter);
        setMinimumSize(240, 320);
        setStyleSheet(
            QStringLiteral("background: transparent; color: %1; font-size: 18px;").arg(Palette::css(Qt::white)));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (fw::AppWindow *window = fw::AppWindow::current())
            window->modalLayer()->close(this);
    }
};
} // namespace

QCoro::Task<> MarketingPosterDialogUtils::showPosterDialog(MarketingPosterModel poster)
{
    for (int wait = 0; !fw::AppWindow::current(); ++wait) {
        if (wait >= kMaxWaits)
            co_return;
        co_await fw::Clock::instance().sleep(notReadyRetryMs);
    }
    MarketingPosterService *service = MarketingPosterService::to();
    if (!service || MarketingPosterService::isDialogOpen() || !service->shouldShowPoster())
        co_return;
    QPointer<MarketingPosterService> guard(service);
    service->markPosterShowing();
    LogUtils::printLog(kMarketingPosterDialogUtilsTag, QStringLiteral("显示营销海报: ") + poster.title);

    QPointer<QLabel> view = new PosterView;
    view->setText(poster.title);
    fw::AppWindow *window = fw::AppWindow::current();
    auto shown = window->modalLayer()->present(view);
    if (!poster.imageUrl.isEmpty() && (poster.imageUrl.startsWith(QLatin1String("http://")) ||
                                       poster.imageUrl.startsWith(QLatin1String("https://")))) {
        const ImageLoadResult image = co_await NetworkImageCache::instance().load(QUrl(poster.imageUrl));
        if (view && image.ok()) {
            const QSize box = window->size() * 0.7;
            view->setPixmap(QPixmap::fromImage(image.image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            view->adjustSize();
        }
    }
    co_await std::move(shown);
    if (guard)
        guard->markPosterClosed();
}
