/*
 * Builds the language page and keeps it in step with the controller. A click on a row goes to
 * changeLanguage; the changed observable then calls syncRows, which marks the matching row, while
 * the locale change replaces the app bar to translate its title. Theme changes only recolour the
 * background, since the rows watch the theme themselves.
 */
#include "modules/switch_language/language_page.h"

#include "design/app_color.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "modules/switch_language/language_controller.h"
#include "modules/switch_language/language_option_row.h"
#include "translations/strings.h"
#include "translations/translations.h"
#include "utils/log_utils.h"
#include "widgets/app_bar_factory.h"

#include <QVBoxLayout>

namespace {
constexpr int contentMaxWidth = 1000;
constexpr int sideMargin = 22;
constexpr int rowGap = 10;
} // namespace

LanguagePage::LanguagePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LanguagePage"));
    // Needed for restyle to show: a plain child widget does not paint its palette's Window colour
    // by default.
    setAutoFillBackground(true);
    // May be null when the controller is not registered; the page then still displays both rows,
    // but clicks change nothing.
    m_controller = fw::Container::instance().tryFind<LanguageController>();
    if (!m_controller)
        LogUtils::printLog(QStringLiteral("LanguagePage"), QStringLiteral("LanguageController 未注册"), {},
                           LogLevel::warn);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuildAppBar();

    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(sideMargin, 12, sideMargin, 0);
    auto *column = new QWidget;
    column->setMaximumWidth(contentMaxWidth);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(rowGap);
    // Each label is written in its own language, so the rows need no rebuilding when the locale
    // changes.
    m_english = new LanguageOptionRow(QStringLiteral("English"), LanguageType::en);
    m_chinese = new LanguageOptionRow(QStringLiteral("简体中文"), LanguageType::cn);
    for (LanguageOptionRow *row : {m_english, m_chinese}) {
        rows->addWidget(row);
        // The value is captured by copy, because the loop variable is gone by the time a click
        // arrives.
        connect(row, &QAbstractButton::clicked, this, [this, value = row->value()] {
            if (m_controller)
                m_controller->changeLanguage(value);
        });
    }
    rows->addStretch(1);
    centre->addWidget(column, 1);
    m_layout->addWidget(body, 1);

    // Sets the first selection directly, without waiting for the observable to change.
    syncRows();
    restyle();
    if (m_controller)
        fw::ever(m_controller->language, this, [this](const LanguageType &) { syncRows(); });
    Translations::onLocaleChanged(this, [this] { rebuildAppBar(); });
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
}

QString LanguagePage::title()
{
    const QString text = Strings::s().switchLanguage;
    if (text.isEmpty())
        return text;
    // Works on the whole text, so "SWITCH Language" becomes "Switch language"; scripts without
    // letter case stay as they are.
    return text.left(1).toUpper() + text.mid(1).toLower();
}

LanguageOptionRow *LanguagePage::row(LanguageType type) const
{
    return type == LanguageType::cn ? m_chinese : m_english;
}

void LanguagePage::rebuildAppBar()
{
    auto *bar = AppBarFactory::standard(title());
    // The constructor's call finds no bar and inserts at index 0; later calls swap the new bar
    // into the old one's place, keeping it above the body.
    if (m_appBar) {
        m_layout->replaceWidget(m_appBar, bar);
        m_appBar->hide();
        // The old bar is hidden at once but destroyed later from the event loop, so events still
        // under way can finish with it.
        m_appBar->deleteLater();
    } else {
        m_layout->insertWidget(0, bar);
    }
    m_appBar = bar;
}

void LanguagePage::syncRows()
{
    // Without a controller the active locale decides, so a row is still marked.
    const LanguageType current = m_controller ? m_controller->language.value() : languageTypeOf(Translations::locale());
    m_english->setSelected(current == LanguageType::en);
    m_chinese->setSelected(current == LanguageType::cn);
}

void LanguagePage::restyle()
{
    const bool dark = DesignTokens::isDark();
    QPalette pal = palette();
    // A fixed light grey in light mode; dark mode keeps the dark page colour.
    pal.setColor(QPalette::Window, dark ? DesignTokens::pageBackground(true) : AppColor::colors().pageBackground);
    setPalette(pal);
}
