/*
 * Shows a login prompt that switches between a narrow form, with the buttons below the text, and a
 * wide one, with the buttons beside it. The two buttons are made once and keep their connections,
 * while _arrange rebuilds the icon, the texts and the layout around them. resizeEvent calls
 * _arrange only when the width crosses the limit. _restyle applies the theme's colours, both after
 * a rebuild and on a theme change.
 */
#include "modules/mine/views/login_cta_card.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "widgets/settings/mine_palette.h"
#include "widgets/settings/settings_text.h"
#include "widgets/tinted_glyph_box.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
QString loginCtaButtonStyle(bool filled)
{
    const QString primary = DesignTokens::primary().name(QColor::HexArgb);
    const QString white = MinePalette::onPrimary().name(QColor::HexArgb);
    if (filled)
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; }")
            .arg(primary, white);
    // The single argument replaces both %1 marks, so text and border share the primary colour.
    return QStringLiteral(
        "QPushButton { background: transparent; color: %1; border: 2px solid %1; border-radius: 12px; }")
        .arg(primary);
}
} // namespace

LoginCtaCard::LoginCtaCard(std::function<void()> onLogin, std::function<void()> onRegister, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginCtaCard"));
    m_login = new QPushButton(QStringLiteral("一键登录"), this);
    m_login->setObjectName(QStringLiteral("loginCtaLogin"));
    m_register = new QPushButton(QStringLiteral("新用户注册"), this);
    m_register->setObjectName(QStringLiteral("loginCtaRegister"));
    for (QPushButton *button : { m_login, m_register }) {
        button->setCursor(Qt::PointingHandCursor);
        settingsui::setFont(button, settingsui::font(15, QFont::Bold));
    }
    // An empty callback is allowed; the click then does nothing.
    connect(m_login, &QPushButton::clicked, this, [onLogin] {
        if (onLogin)
            onLogin();
    });
    connect(m_register, &QPushButton::clicked, this, [onRegister] {
        if (onRegister)
            onRegister();
    });
    // Gives the card a layout before its first resize. The buttons must exist by now, because
    // _arrange sizes and places them.
    _arrange(false);
    ThemeWatch::onThemeChanged(this, [this] { _restyle(); });
}

void LoginCtaCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideMinWidth;
    if (wide != m_wide)
        _arrange(wide);
}

void LoginCtaCard::_arrange(bool wide)
{
    m_wide = wide;
    // A widget holds one layout at a time, so the old one must go before a new one is installed.
    // Deleting a layout does not delete its widgets, which is why the buttons survive.
    delete layout();
    delete m_icon;
    // Takes the old title and subtitle with it, so _restyle can find only the new ones by name.
    delete m_texts;
    const bool dark = DesignTokens::isDark();
    m_icon = new TintedGlyphBox(Icons::person_add, DesignTokens::primary(), wide ? 68 : 56, 16, wide ? 34 : 28);
    m_texts = new QWidget;
    auto *texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    auto *title = settingsui::label(QStringLiteral("登录以解锁完整体验"),
        settingsui::font(wide ? 20 : 16, QFont::ExtraBold), MinePalette::promptTitle(dark));
    title->setObjectName(QStringLiteral("loginCtaTitle"));
    auto *subtitle = settingsui::label(QStringLiteral("同步学习进度 · 智能复习曲线 "),
        settingsui::font(wide ? 13.5 : 12), MinePalette::promptSubtitle(dark), nullptr, true);
    subtitle->setObjectName(QStringLiteral("loginCtaSubtitle"));
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(title);
    texts->addWidget(subtitle);

    const int buttonHeight = wide ? 48 : 44;
    for (QPushButton *button : { m_login, m_register }) {
        button->setFixedHeight(buttonHeight);
        // Undoes the fixed width of 240 a previous wide form left on the buttons; otherwise they
        // could not fill the row in the narrow form.
        button->setMinimumWidth(0);
        button->setMaximumWidth(wide ? 240 : QWIDGETSIZE_MAX);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(16);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_texts, 1, Qt::AlignVCenter);
    if (wide) {
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(10);
        m_login->setFixedWidth(240);
        m_register->setFixedWidth(240);
        buttons->addWidget(m_login);
        buttons->addWidget(m_register);
        row->addLayout(buttons);
        outer->addLayout(row);
    } else {
        outer->addLayout(row);
        outer->addWidget(m_login);
        outer->addWidget(m_register);
    }
    // The rebuilt card needs its button styles and label colours applied, and a repaint.
    _restyle();
}

// Style sheets and label colours hold fixed values and must be set again for a new theme; the
// panel reads its colours in paintEvent, so update() is enough for it.
void LoginCtaCard::_restyle()
{
    m_login->setStyleSheet(loginCtaButtonStyle(true));
    m_register->setStyleSheet(loginCtaButtonStyle(false));
    const bool dark = DesignTokens::isDark();
    if (auto *title = findChild<QLabel *>(QStringLiteral("loginCtaTitle")))
        settingsui::setLabelColour(title, MinePalette::promptTitle(dark));
    if (auto *subtitle = findChild<QLabel *>(QStringLiteral("loginCtaSubtitle")))
        settingsui::setLabelColour(subtitle, MinePalette::promptSubtitle(dark));
    update();
}

void LoginCtaCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // The 1.5 px outline reaches 0.75 px beyond its path, so an inset of 1 keeps it from being cut
    // off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(MinePalette::gridOutline(dark), 1.5));
    p.setBrush(MinePalette::promptFill(dark));
    p.drawRoundedRect(box, 24, 24);
}
