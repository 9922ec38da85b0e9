/*
 * Builds the settings page once and afterwards only repaints it. The constructor finds the
 * controller, adds the rows, the version line and the account button, and subscribes to theme and
 * session changes. Each of those subscriptions calls `refresh`, which sets the dark mode row and
 * the account button from the controller's current answers. Taps travel the other way, through
 * callbacks that hold the controller by guarded pointer.
 */
#include "modules/settings/settings_page.h"

#include "design/app_color.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/global.h"
#include "global/services/theme_service.h"
#include "modules/settings/marketing_poster_toggle_widget.h"
#include "modules/settings/settings_controller.h"
#include "translations/strings.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_frame.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_text.h"
#include "widgets/unified_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// One 50 px entry row; a tap anywhere runs `onTap`.
class EntryRow : public QWidget {
public:
    EntryRow(IconName glyph, const QString &text, bool chevron, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setFixedHeight(50);
        setCursor(Qt::PointingHandCursor);
        const bool dark = DesignTokens::isDark();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(22, 0, 22, 0);
        row->setSpacing(12);
        icon = new GlyphIcon(glyph, 28, QColor(Palette::grey500));
        row->addWidget(icon);
        label = settingsui::label(text, settingsui::font(16), settingsui::titleColour(dark));
        // The label takes all spare width, which pushes whatever follows it, a chevron or an added
        // switch, to the right edge.
        row->addWidget(label, 1);
        // The page is built once: its titles take the new theme's colour when it changes.
        ThemeWatch::onThemeChanged(
            label, [l = label] { settingsui::setLabelColour(l, settingsui::titleColour(DesignTokens::isDark())); });
        if (chevron)
            row->addWidget(new GlyphIcon(Icons::chevron_right, 18, QColor(Palette::grey500)));
    }
    // Reachable from outside so that the page can change the glyph and text of the dark mode row
    // after it is built.
    GlyphIcon *icon = nullptr;
    QLabel *label = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // An empty callback is allowed, and a release outside the row cancels the tap.
        if (m_onTap && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

QString SettingsPage::titleCase(const QString &text)
{
    // Splitting keeps the empty parts between consecutive spaces and joining puts them back, so
    // the spacing survives: "log  OUT" becomes "Log  Out". The empty parts are skipped in the
    // loop.
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &w : words)
        if (!w.isEmpty())
            w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString SettingsPage::versionLine()
{
    return QStringLiteral("V") + Global::version + QStringLiteral("  ") + Global::buildNumber;
}

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    // The route's binding registers the controller; a page built outside a route keeps its own.
    m_controller = fw::Container::instance().tryFind<SettingsController>();
    // The fallback controller is a child of the page and is deleted with it; one found in the
    // container is not owned here.
    if (!m_controller)
        m_controller = new SettingsController(this);
    const Strings &s = Strings::s();
    // Unlike `titleCase`, this raises only the first letter of the whole text: "app settings"
    // becomes "App settings".
    const QString title = s.setting.left(1).toUpper() + s.setting.mid(1).toLower();
    QVBoxLayout *column = framePage(this, AppBarFactory::standard(title));
    column->setSpacing(0);

    auto *body = new QWidget;
    // On wide windows the rows stop growing at 1000 px.
    body->setMaximumWidth(1000);
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 8, 0, 0);
    list->setSpacing(0);
    // Becomes null when the controller is deleted, which lets each callback test it before the
    // call.
    QPointer<SettingsController> c(m_controller);
    // Rows outlive nothing, but a tap may come while the route is being torn down.
    auto act = [c](void (SettingsController::*fn)()) {
        // Wraps a controller method as a plain callback. Pointer and method are captured by value,
        // because `act` itself is gone once the constructor returns.
        return [c, fn] {
            if (c)
                (c.data()->*fn)();
        };
    };
    list->addWidget(
        new EntryRow(Icons::person, titleCase(s.editProfile), true, act(&SettingsController::openEditProfile)));
    list->addWidget(
        new EntryRow(Icons::language, titleCase(s.switchLanguage), true, act(&SettingsController::openSwitchLanguage)));
    // Built without a text or chevron: `refresh` fills in the text, and the switch takes the place
    // at the right end.
    auto *dark = new EntryRow(Icons::dark_mode, {}, false, act(&SettingsController::toggleTheme));
    m_darkText = dark->label;
    m_darkIcon = dark->icon;
    m_darkSwitch = new SettingsSwitch(false);
    // A click on the switch is reported by the button's own signal, so it needs this connection
    // besides the row's callback. Both end in `toggleTheme`, and `refresh` then sets the switch
    // from the new theme.
    connect(m_darkSwitch, &QAbstractButton::clicked, this, act(&SettingsController::toggleTheme));
    // The cast holds because EntryRow installs a QHBoxLayout on itself; adding the switch to that
    // layout also makes it a child of the row.
    static_cast<QHBoxLayout *>(dark->layout())->addWidget(m_darkSwitch);
    list->addWidget(dark);
    // The poster service is asked for once, here. Registering it later does not enable a row that
    // already exists.
    list->addWidget(new MarketingPosterToggleWidget(m_controller->posterSwitch()));
    list->addWidget(new EntryRow(Icons::info, QStringLiteral("关于我们"), true, act(&SettingsController::openAbout)));
    // Absorbs the height left over, so the rows stay together at the top.
    list->addStretch(1);
    auto *centre = new QHBoxLayout;
    centre->addWidget(body, 1);
    column->addLayout(centre, 1);

    m_version = settingsui::label(versionLine(), settingsui::font(12, QFont::Bold), QColor(Palette::grey400));
    m_version->setObjectName(QStringLiteral("SettingsVersion"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setFixedHeight(50);
    column->addWidget(m_version);
    m_account = new QPushButton;
    m_account->setObjectName(QStringLiteral("SettingsAccountButton"));
    // The style set in `refresh` rounds the corners by 25 px, half of this height, which gives the
    // button its round ends. Change the two together.
    m_account->setFixedHeight(50);
    m_account->setCursor(Qt::PointingHandCursor);
    settingsui::setFont(m_account, settingsui::font(16, QFont::Bold));
    // The page is the connection's context, while the controller can go earlier and is therefore
    // tested separately.
    connect(m_account, &QPushButton::clicked, this, [c] {
        if (c)
            fw::fireAndForget(c->accountAction(), QStringLiteral("SettingsPage.account"));
    });
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(22, 0, 22, 0);
    buttonRow->addWidget(m_account);
    column->addLayout(buttonRow);
    column->addSpacing(50);
    // Has to follow the creation of every widget that `refresh` writes to. It also gives the dark
    // mode row its first text and the account button its label.
    refresh();
    // Without a theme service there is no notifier to bind to; the ThemeWatch subscription below
    // is made either way.
    if (ThemeService *theme = ThemeService::to())
        fw::bindView(this, { theme->isDarkMode.notifier() }, [this] { refresh(); });
    // A sign-in or sign-out while the page is open changes the account button's label.
    if (auto *auth = fw::Container::instance().tryFind<AuthService>())
        fw::bindView(this, { auth->isLoggedIn.notifier() }, [this] { refresh(); });
    ThemeWatch::onThemeChanged(this, [this] { refresh(); });
}

QString SettingsPage::darkModeText() const
{
    return m_darkText->text();
}

void SettingsPage::refresh()
{
    const bool dark = m_controller->isDarkMode();
    // Text and glyph name the mode a tap leads to, while the switch shows the current one: on the
    // dark theme the row offers light mode and the switch is on.
    m_darkText->setText(dark ? QStringLiteral("浅色模式") : QStringLiteral("深色模式"));
    settingsui::setLabelColour(m_darkText, settingsui::titleColour(dark));
    // The member is declared as a plain QWidget, but it is set only from the row's GlyphIcon, so
    // the cast holds.
    static_cast<GlyphIcon *>(m_darkIcon)->setGlyph(dark ? Icons::light_mode : Icons::dark_mode);
    m_darkSwitch->setOn(dark);
    // A card-coloured pill: white on the light page, the card surface on the dark one.
    m_account->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 25px; }")
            .arg(settingsui::css(DesignTokens::cardColor(dark)), settingsui::css(AppColor::colors().accent)));
    const Strings &s = Strings::s();
    // Uses the same session test as `accountAction`, so the label matches what a click does.
    m_account->setText(titleCase(m_controller->isSignedIn() ? s.logOut : s.signIn));
}
