/*
 * Builds the heading above the form: logo, title and, on wide layouts, a subtitle. It has no
 * controller and nothing to update after construction.
 */
#include "modules/register/views/register_welcome_section.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "widgets/account/auth_logo.h"

#include <QLabel>
#include <QVBoxLayout>

RegisterWelcomeSection::RegisterWelcomeSection(bool wide, QWidget *parent) : QWidget(parent)
{
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new AuthLogo(wide ? 72 : 56), 0, Qt::AlignHCenter);
    // Adds one centred line to the column; call order is the order on screen. The reference
    // captures are fine because the lambda is used just inside this constructor.
    auto add = [&](const QString &text, int size, bool bold, const QColor &colour) {
        auto *label = new QLabel(text);
        AppFont::setScaledFont(label, size, bold ? QFont::Bold : QFont::Normal);
        ThemeWatch::followColour(label, QPalette::WindowText, ThemeWatch::textColourOf(colour));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    };
    add(QStringLiteral("创建账号"), wide ? 26 : 24, true, DesignTokens::mainText(dark));
    // Phones skip the subtitle.
    if (wide)
        add(QStringLiteral("开始您的俄语学习之旅"), 14, false, DesignTokens::secondaryText(dark));
}
