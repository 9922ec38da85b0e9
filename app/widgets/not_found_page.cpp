/*
 * Shows a not-found page that first gives an unknown location a chance as a deep link. Two views
 * share a stacked layout, and setState() is the one place that switches them after construction.
 * Once the event loop runs, afterFirstFrame() either leaves the not-found view up or shows the
 * redirecting view, arms a time limit and starts handOver(). From there a navigation away, a
 * failing handler or the limit ends the redirect. Both buttons and the app bar use static
 * functions, so leaving needs nothing from the page object.
 */
#include "widgets/not_found_page.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "global/services/deep_link_hook.h"
#include "global/services/font_size_service.h"
#include "utils/log_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/pill_button.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString notFoundPageTag = QStringLiteral("NotFoundPage");

QFont notFoundPageSized(const QFont &base, qreal px, QFont::Weight weight)
{
    QFont f = base;
    // Pixel sizes are whole numbers, so a scaled size of 17.25 becomes 17. The base font is the
    // page's own, unscaled, so repeated calls do not add up.
    f.setPixelSize(qRound(FontSizeService::scaled(px)));
    f.setWeight(weight);
    return f;
}

} // namespace

NotFoundPage::NotFoundPage(QString routeName, QWidget *parent) : QWidget(parent), m_routeName(std::move(routeName))
{
    setObjectName(QStringLiteral("NotFoundPage"));
    setAutoFillBackground(true);
    m_views = new QStackedLayout(this);
    m_redirectView = buildRedirectView();
    m_notFoundView = buildNotFoundView();
    m_views->addWidget(m_redirectView);
    m_views->addWidget(m_notFoundView);
    // The not-found view comes first, so a location that is no deep link never flashes the
    // spinner.
    m_views->setCurrentWidget(m_notFoundView);
    // Needs both views built, because restyle() uses their labels without testing for null.
    restyle();
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
    ThemeWatch::onTextScaleChanged(this, [this] { restyle(); });
    // The page is drawn once before a link is handed on.
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

bool NotFoundPage::showsNotFoundView() const
{
    return m_views->currentWidget() == m_notFoundView;
}

QWidget *NotFoundPage::buildRedirectView()
{
    auto *view = new QWidget;
    auto *col = new QVBoxLayout(view);
    // Equal stretches here and at the end keep spinner and text in the vertical middle.
    col->addStretch(1);
    auto *spinner = new ProgressSpinner(36, 3.5, DesignTokens::primary());
    col->addWidget(spinner, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    m_redirectText = new QLabel(QStringLiteral("正在跳转..."));
    m_redirectText->setAlignment(Qt::AlignCenter);
    col->addWidget(m_redirectText, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return view;
}

QWidget *NotFoundPage::buildNotFoundView()
{
    auto *view = new QWidget;
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The callback captures nothing, so it holds no pointer to a page that the navigation may
    // delete.
    outer->addWidget(AppBarFactory::standard(QStringLiteral("页面未找到"), {}, nullptr, nullptr, [] { goBack(); }));

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    col->addStretch(1);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("notFoundIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    col->addWidget(m_icon, 0, Qt::AlignHCenter);
    col->addSpacing(24);
    m_title = new QLabel(QStringLiteral("页面未找到"));
    m_title->setAlignment(Qt::AlignCenter);
    col->addWidget(m_title, 0, Qt::AlignHCenter);
    col->addSpacing(12);
    m_message = new QLabel(QStringLiteral("抱歉，您访问的页面不存在"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    col->addWidget(m_message, 0, Qt::AlignHCenter);
    col->addSpacing(48);
    auto *home = new PillButton(QStringLiteral("返回首页"), PillButton::Kind::filled, [] { goHome(); });
    home->setObjectName(QStringLiteral("homeButton"));
    home->setGlyph(Icons::home);
    col->addWidget(home, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    auto *back = new PillButton(QStringLiteral("返回上一页"), PillButton::Kind::text, [] { goBack(); });
    back->setObjectName(QStringLiteral("backButton"));
    col->addWidget(back, 0, Qt::AlignHCenter);
    col->addStretch(1);
    // The stretch factor gives the body all the height under the app bar, and its own two
    // stretches centre the block within that.
    outer->addWidget(body, 1);
    return view;
}

void NotFoundPage::restyle()
{
    const bool dark = DesignTokens::isDark();
    QPalette pal = palette();
    // The window role is what autoFillBackground paints, so this sets the page's background.
    pal.setColor(QPalette::Window, DesignTokens::pageBackground(dark));
    setPalette(pal);

    // The light page in its own greys; dark, the theme's, so the text stays readable on the
    // dark page.
    const QColor iconColour = dark ? withOpacity(DesignTokens::secondaryText(dark), 0.55) : QColor(Palette::grey400);
    // The colour is baked into the pixmap, so a theme change needs a new one. It is 80 in logical
    // units, rendered for the screen's pixel ratio to stay sharp.
    m_icon->setPixmap(AppIcon::pixmap(Icons::error, 80, iconColour, devicePixelRatioF()));
    m_title->setFont(notFoundPageSized(font(), 24, QFont::Bold));
    m_message->setFont(notFoundPageSized(font(), 16, QFont::Normal));
    m_redirectText->setFont(notFoundPageSized(font(), 15, QFont::Normal));
    auto colourOf = [](QLabel *label, const QColor &c) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, c);
        label->setPalette(lp);
    };
    colourOf(m_title, dark ? DesignTokens::mainText(dark) : QColor(Palette::grey800));
    colourOf(m_message, dark ? DesignTokens::secondaryText(dark) : QColor(Palette::grey600));
    colourOf(m_redirectText, DesignTokens::secondaryText(dark));
}

void NotFoundPage::setState(bool handling, bool notFoundWanted)
{
    m_handlingDeepLink = handling;
    m_showNotFoundView = notFoundWanted;
    // The not-found view needs both no handling in progress and the wish to show it: (false, true)
    // shows it, while (true, false), and any other pair, shows the redirecting view.
    const bool redirecting = m_handlingDeepLink || !m_showNotFoundView;
    m_views->setCurrentWidget(redirecting ? m_redirectView : m_notFoundView);
}

void NotFoundPage::afterFirstFrame()
{
    if (!DeepLinkHook::isDeepLink(m_routeName))
        return;
    LogUtils::printLog(notFoundPageTag, QStringLiteral("备用方案：在404页面检测到深度链接: ") + m_routeName);
    // Comes before handOver(), which may fail before it first suspends and set (false, true); done
    // afterwards, this call would bring the spinner back for a link that has already failed.
    setState(true, false);
    // A link that leads nowhere (or no service to take it) must not leave the spinner up; a
    // navigation that replaces the stack deletes the page, and this timer with it.
    fw::Clock::instance().singleShot(redirectLimitMs, this, [this] {
        // Does nothing if a failure has already restored the not-found view. It also covers a
        // handler that finishes without navigating, since handOver() leaves the state alone on
        // success. A handler still running at the limit is not cancelled; only the view changes.
        if (m_handlingDeepLink || !m_showNotFoundView)
            setState(false, true);
    });
    fw::fireAndForget(handOver(m_routeName), notFoundPageTag);
}

// Takes the link by value: the coroutine keeps its own copy, which stays valid if the page and its
// m_routeName are deleted during the wait.
QCoro::Task<> NotFoundPage::handOver(QString link)
{
    QPointer<NotFoundPage> self(this);
    // Held in a local for the same reason, so the callable outlives the co_await whatever happens
    // to the page.
    auto handler = DeepLinkHook::handler();
    if (!handler)
        co_return; // without the service the redirecting view stays
    bool failed = false;
    QString error;
    try {
        co_await handler(link);
    } catch (const std::exception &e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        error = QStringLiteral("unknown error");
    }
    if (!failed)
        co_return;
    // Its own secondary tag: the detection line just before would throttle it away.
    LogUtils::printLog(notFoundPageTag, QStringLiteral("处理深度链接失败: ") + error, QStringLiteral("handleDeepLink"),
        LogLevel::error);
    // The failure is logged in any case, but the view is switched only if the page survived the
    // wait.
    if (self)
        self->setState(false, true);
}

void NotFoundPage::goBack()
{
    fw::Navigator &nav = fw::Navigator::instance();
    // When this page is the only one on the stack there is nothing to return to, so home takes its
    // place.
    if (nav.canBack())
        nav.back();
    else
        goHome();
}

void NotFoundPage::goHome()
{
    // The navigation is a coroutine that nobody here awaits; the tag goes along with it to
    // fireAndForget().
    fw::fireAndForget(fw::Navigator::instance().offAllNamed(QStringLiteral("/home")), notFoundPageTag);
}
