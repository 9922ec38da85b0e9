/*
 * Shows a short waiting page while the web version is handed to the system browser. The
 * constructor builds the page and queues one opening attempt, and the button repeats the same
 * call. A successful opening schedules a single step back, while a refusal or an exception shows
 * the address in a toast and keeps the page. m_backScheduled is the state that successive attempts
 * share.
 */
#include "modules/dialect_map/dialect_map_page.h"

#include "config/server_config.h"
#include "design/app_font.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/url_opener.h"
#include "modules/dialect_map/dialect_map_controller.h"
#include "modules/dialect_map/dialect_map_palette.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/loading_animation.h"
#include "widgets/pill_button.h"
#include "widgets/unified_app_bar.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

QLabel *dialectMapLabel(const QString &text, int size, bool bold, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, size, bold ? QFont::Bold : QFont::Normal);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

DialectMapPage::DialectMapPage(QWidget *parent) : QWidget(parent)
{
    // The pointer stays null when no controller is registered; the page itself does not need one
    // to work.
    m_controller = fw::Container::instance().tryFind<DialectMapController>();

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DialectMapPalette::background());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = AppBarFactory::standard(QStringLiteral("俄语方言地图"));
    layout->addWidget(m_appBar);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(0);
    // One part of the spare height goes above the content and two below: of 300 free pixels, 100
    // and 200, so the block sits above the middle.
    column->addStretch(1);
    column->addWidget(
        new LoadingAnimation(LoadingType::circular, LoadingSize::large, std::nullopt, DialectMapPalette::accent()), 0,
        Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(dialectMapLabel(QStringLiteral("正在打开网页版本..."), 18, true, DialectMapPalette::title()));
    column->addSpacing(12);
    column->addWidget(
        dialectMapLabel(QStringLiteral("桌面端将自动在浏览器中打开网页版本。\n如果未自动打开，请点击下方按钮。"), 14,
            false, DialectMapPalette::note()));
    column->addSpacing(28);
    m_openButton
        = new PillButton(QStringLiteral("打开网页版本"), PillButton::Kind::filled, [this] { _openWebVersion(); });
    m_openButton->setGlyph(Icons::open_in_browser);
    m_openButton->setAccent(DialectMapPalette::accent());
    column->addWidget(m_openButton, 0, Qt::AlignHCenter);
    column->addStretch(2);
    layout->addWidget(body, 1);

    // Opened once, right after the page is first drawn.
    QTimer::singleShot(0, this, [this] { _openWebVersion(); });
}

void DialectMapPage::_openWebVersion()
{
    // Read outside the try block because both error messages need it for the user to type by hand.
    const QString address = ServerConfig::webAppUrl();
    try {
        // Strict mode yields an invalid URL for a malformed address instead of repairing it
        // silently.
        const QUrl url(address, QUrl::StrictMode);
        fw::UrlOpener &opener = fw::UrlOpener::instance();
        // A browser that refuses the address is no better than none: the page stays.
        if (!opener.canOpen(url) || !opener.open(url)) {
            ToastUtils::showError(QStringLiteral("无法打开网页，请手动访问: ") + address);
            return;
        }
        // Pressing the button again within the delay opens the browser again but must not queue a
        // second step back. Failed attempts never set the flag, so a later success can still close
        // the page.
        if (m_backScheduled)
            return;
        m_backScheduled = true;
        fw::Clock::instance().singleShot(backDelayMs, this, [this] {
            // A user who already left must not lose the page below.
            fw::Navigator &navigator = fw::Navigator::instance();
            // Compared when the timer fires, not when it is set, since navigation may have
            // happened in between. The timer has the page as its context object.
            if (navigator.currentPage() == this)
                navigator.back();
        });
    } catch (...) {
        LogUtils::printLog(tag, QStringLiteral("打开网页版本失败: ") + fw::describeException(std::current_exception()),
            tag, LogLevel::error);
        ToastUtils::showError(QStringLiteral("打开网页失败，请手动访问: ") + address);
    }
}
