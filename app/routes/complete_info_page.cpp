/*
 * Shows one centred line of text on a page whose background and text colours are reapplied
 * whenever the theme changes.
 */
#include "routes/complete_info_page.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QLabel>
#include <QVBoxLayout>

CompleteInfoPage::CompleteInfoPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CompleteInfoPage"));
    // Without this a child widget would not paint the palette's Window colour set in restyle();
    // the label inherits WindowText from the same palette.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("用户信息完善页面 - 待实现"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    restyle();
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
}

void CompleteInfoPage::restyle()
{
    const bool dark = DesignTokens::isDark();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DesignTokens::pageBackground(dark));
    pal.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    setPalette(pal);
}
