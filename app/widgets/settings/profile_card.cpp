/*
 * Builds a themed panel with a vertical body layout and, when a title is given, a heading row at
 * its top. applyLook() sets the panel's style and the title's colour, once during construction and
 * again on each theme change. Its first run comes before the title exists, so the constructor
 * colours the new label itself.
 */
#include "widgets/settings/profile_card.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProfileCard::ProfileCard(const QString &title, QWidget *parent) : RoundedPanel(parent)
{
    const bool dark = DesignTokens::isDark();
    applyLook();
    ThemeWatch::onThemeChanged(this, [this] { applyLook(); });
    setOuterMargins(QMargins(4, 4, 4, 6));
    m_body = new QVBoxLayout(this);
    // Counted from the widget's edge, so the outer margins are part of it: inside the painted box
    // the content has 24 - 4 = 20 px at the sides and 20 - 4 = 16 px at the top.
    m_body->setContentsMargins(24, 20, 24, 22);
    m_body->setSpacing(14);
    // Without a title the body stays empty but usable, and m_title stays null.
    if (title.isEmpty())
        return;
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *accent = new QWidget;
    accent->setFixedSize(4, 18);
    accent->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(DesignTokens::primary().name()));
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("cardTitle"));
    QFont f = label->font();
    f.setBold(true);
    AppFont::setScaledFont(label, f, 16);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    label->setPalette(pal);
    m_title = label;
    row->addWidget(accent);
    row->addWidget(label);
    row->addStretch(1);
    m_body->addLayout(row);
}

void ProfileCard::applyLook()
{
    const bool dark = DesignTokens::isDark();
    Style style;
    QColor fill = DesignTokens::cardColor(dark);
    fill.setAlphaF(dark ? 0.85 : 0.92);
    style.fill = fill;
    style.border = DesignTokens::cardBorder(dark);
    style.borderWidth = 1;
    style.radius = 20;
    style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
    // Replaces the whole style, so a fill or border set on the card from outside lasts only until
    // the next theme change. The outer margins are held apart from the style and stay.
    setPanelStyle(style);
    if (m_title) {
        QPalette pal = m_title->palette();
        pal.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
        m_title->setPalette(pal);
    }
}
