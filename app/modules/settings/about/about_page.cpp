/*
 * Draws the about page and passes its clicks to AboutController. Two label helpers and three
 * painted buttons (logo, info tile, contact button) are the building blocks, and the constructor
 * stacks them in one scrolling column. Painted buttons read the theme colours at each paint, while
 * labels store theirs in the palette; the tagged ones are therefore recoloured by a theme handler.
 * Clicks go through a weak pointer to the controller, so the page can be shown without one, with
 * empty version and filing texts.
 */
#include "modules/settings/about/about_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/app_logo.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/settings/about/about_controller.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/settings/profile_card.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Makes a wrapping label with a fixed colour. The bold flag is set on the font before AppFont
// applies the scaled size, so weight and size arrive together.
QLabel *aboutPageLabel(
    const QString &text, int px, bool bold, const QColor &colour, Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(bold);
    AppFont::setScaledFont(l, f, px);
    l->setWordWrap(true);
    l->setAlignment(align);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// A label in the page's main or muted text colour; it takes the new colour when the theme changes.
const char *const kAboutMutedProperty = "aboutMuted";

QLabel *aboutPageThemedLabel(const QString &text, int px, bool bold, bool muted, Qt::Alignment align = Qt::AlignLeft)
{
    // These colours are only the starting values; the handler in AboutPage picks them again on a
    // theme change.
    const bool dark = DesignTokens::isDark();
    QLabel *l = aboutPageLabel(
        text, px, bold, muted ? DesignTokens::secondaryText(dark) : DesignTokens::mainText(dark), align);
    // The tag is set for both kinds: true means muted, false means main text. Its mere presence
    // marks the label as one to recolour.
    l->setProperty(kAboutMutedProperty, muted);
    return l;
}

/// The 100 × 100 rounded app logo; taps count towards the hidden developer entry.
class LogoButton : public QAbstractButton {
public:
    LogoButton()
    {
        setObjectName(QStringLiteral("aboutLogo"));
        setFixedSize(100, 100);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Painting fills the whole widget, and the button has no text or pressed look of its own.
        AppLogo::paint(p, QRectF(rect()), 24);
    }
};

/// An info tile: icon, title, optional subtitle and a chevron.
class InfoTile : public QAbstractButton {
public:
    InfoTile(IconName glyph, const QString &title, const QString &subtitle) : m_glyph(glyph), m_subtitle(subtitle)
    {
        // The title is kept as the button's text, which also makes it available to accessibility
        // tools; the painting code reads it back from there.
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // 56 high (64 with a subtitle) at the normal text step; what the lines need at a larger one.
    QSize sizeHint() const override
    {
        return { 200, std::max(m_subtitle.isEmpty() ? 56 : 64, lines(false).height() + 20) };
    }
    // The height may not shrink below the hint, or enlarged text would be cut; only the width can
    // give way, down to 120.
    QSize minimumSizeHint() const override { return { 120, sizeHint().height() }; }

protected:
    void changeEvent(QEvent *event) override
    {
        // The size hint depends on the font, and layouts cache it. Without this call the tile
        // would keep its old height after a text size change.
        if (event->type() == QEvent::FontChange)
            updateGeometry();
        QAbstractButton::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QPainterPath shape;
        // Inset by 1 px so that the antialiased border stays inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        QColor fill = DesignTokens::cardColor(dark);
        // A pressed tile is more transparent, which is its only feedback.
        fill.setAlphaF(isDown() ? 0.7 : 0.9);
        p.fillPath(shape, fill);
        p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
        p.drawPath(shape);
        AppIcon::paint(p, m_glyph, QRectF(16, (height() - 22) / 2.0, 22, 22), DesignTokens::primary());
        const TextStack texts = lines(dark);
        // Text starts after the icon (16 + 22, plus a 14 px gap) and stops 36 px before the right
        // edge. On a 200 px tile it covers 52 to 164, and the chevron begins at 168.
        texts.paint(p, QPointF(52, (height() - texts.height()) / 2.0), width() - 52 - 36);
        AppIcon::paint(p, Icons::chevron_right, QRectF(width() - 32, (height() - 16) / 2.0, 16, 16),
            DesignTokens::secondaryText(dark));
    }

private:
    // Builds the title and optional subtitle for both sizeHint and paintEvent, so what is measured
    // is what gets drawn.
    TextStack lines(bool dark) const
    {
        QFont title = font();
        title.setPixelSize(AppFont::scaledPixels(15));
        title.setBold(true);
        TextStack stack;
        stack.add(text(), title, DesignTokens::mainText(dark));
        // An empty subtitle adds no line, so the title alone is centred in the tile.
        if (!m_subtitle.isEmpty()) {
            QFont subtitle = font();
            subtitle.setPixelSize(AppFont::scaledPixels(12));
            stack.add(m_subtitle, subtitle, DesignTokens::secondaryText(dark));
        }
        return stack;
    }

    IconName m_glyph;
    QString m_subtitle;
};

/// A round icon button with its label under it.
class ContactButton : public QAbstractButton {
public:
    ContactButton(IconName glyph, const QString &title) : m_glyph(glyph)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // 72 × 80 at the normal text step; the label under the circle takes what it needs.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(labelFont());
        // 58 is where the label starts, below the circle. A 17 px label needs 77 and keeps the
        // height at 80; a 25 px label raises it to 85. The width grows with a long title, leaving
        // 8 px to spare.
        return { std::max(72, metrics.horizontalAdvance(text()) + 8), std::max(80, 58 + metrics.height() + 2) };
    }
    // Equal to the hint, so a narrow row cannot squeeze the label.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override
    {
        // Label width and height both enter the size hint, so the layout has to ask again when the
        // font changes.
        if (event->type() == QEvent::FontChange)
            updateGeometry();
        QAbstractButton::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = DesignTokens::primary();
        tint.setAlphaF(isDown() ? 0.2 : 0.12);
        // Centred in the actual width, which exceeds 72 when the title is long. It spans 2 to 54
        // in height, leaving 4 px above the label.
        const QRectF circle((width() - 52) / 2.0, 2, 52, 52);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(circle);
        // Taking 14 px off each side of the 52 px circle leaves a 24 px icon.
        AppIcon::paint(p, m_glyph, circle.adjusted(14, 14, -14, -14), DesignTokens::primary());
        p.setFont(labelFont());
        p.setPen(DesignTokens::mainText(DesignTokens::isDark()));
        TextPaint::draw(p, QRectF(0, 58, width(), height() - 58), Qt::AlignHCenter | Qt::AlignTop, text());
    }

    // Shared by sizeHint and paintEvent; a size changed in only one of them would clip or misplace
    // the label.
    QFont labelFont() const
    {
        QFont f = font();
        f.setPixelSize(AppFont::scaledPixels(13));
        return f;
    }

private:
    IconName m_glyph;
};

} // namespace

// Builds the page from top to bottom in the order shown on screen. Texts taken from the controller
// are copied once into the widgets, which suffices because they are const there.
AboutPage::AboutPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutPage"));
    m_controller = fw::Container::instance().tryFind<AboutController>();
    QPointer<AboutController> c(m_controller);
    // Turns a controller method without arguments into a click handler. The pointer is tested at
    // each click, so a handler may outlive the controller. Methods that return a task do not fit
    // this signature.
    auto act = [c](void (AboutController::*fn)()) {
        return [c, fn] {
            if (c)
                (c.data()->*fn)();
        };
    };

    auto *host = new QWidget;
    auto *page = new QVBoxLayout(host);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(AppBarFactory::standard(QStringLiteral("关于Zorvik")));

    auto *inner = new QWidget;
    inner->setMaximumWidth(1000);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 12, 20, 24);
    column->setSpacing(18);

    // The page is the context of the handler, which walks the labels that exist at the time of the
    // change rather than a stored list.
    ThemeWatch::onThemeChanged(this, [this] {
        const bool dark = DesignTokens::isDark();
        for (QLabel *label : findChildren<QLabel *>()) {
            const QVariant muted = label->property(kAboutMutedProperty);
            // Tests for presence, not for the value: false is a valid tag. Labels without it, such
            // as the version label in the primary colour, are left as they are.
            if (!muted.isValid())
                continue;
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText,
                muted.toBool() ? DesignTokens::secondaryText(dark) : DesignTokens::mainText(dark));
            label->setPalette(pal);
        }
    });

    auto *logo = new LogoButton;
    m_logo = logo;
    connect(logo, &QAbstractButton::clicked, this, act(&AboutController::onLogoTap));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(aboutPageThemedLabel(QStringLiteral("Zorvik"), 26, true, false, Qt::AlignHCenter));
    auto *version = aboutPageLabel(QStringLiteral("Version ") + (m_controller ? m_controller->appVersion : QString()),
        12, true, DesignTokens::primary(), Qt::AlignHCenter);
    version->setObjectName(QStringLiteral("versionPill"));
    QColor tint = DesignTokens::primary();
    tint.setAlphaF(0.12);
    // HexArgb is needed here: the default name() drops the alpha value and would give a solid
    // background instead of a 12 % tint.
    version->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 11px; padding: 3px 12px; }")
                               .arg(tint.name(QColor::HexArgb)));
    // Undoes the wrapping set by aboutPageLabel, so the pill stays on one line and takes its width
    // from the text.
    version->setWordWrap(false);
    column->addWidget(version, 0, Qt::AlignHCenter);

    auto *letter = new ProfileCard;
    letter->body()->addWidget(aboutPageThemedLabel(QStringLiteral("✉️ 致用户的一封信"), 17, true, false));
    letter->body()->addWidget(aboutPageThemedLabel(
        QStringLiteral("亲爱的朋友：\n\n"
                       "做这款工具，是因为我们自己也曾在学习俄语的路上找不到顺手的伙伴：查词、背词、练发音，"
                       "总要在好几个软件之间来回切换。于是我们决定把这些需要放进一个应用里。\n\n"
                       "它还远不完美，仍有许多不足，我们会认真听取每一条反馈，持续打磨、不断改进。\n\n"
                       "感谢每一位学习者的支持与陪伴，愿你在俄语的世界里越走越远。"),
        14, false, true));
    letter->body()->addWidget(aboutPageThemedLabel(QStringLiteral("—— Zorvik开发者"), 14, true, false, Qt::AlignRight));
    column->addWidget(letter);

    auto *update
        = new InfoTile(Icons::rocket_launch, QStringLiteral("检查版本更新"), QStringLiteral("当前已是最新版本"));
    update->setObjectName(QStringLiteral("checkUpdateTile"));
    // checkUpdate is a coroutine, so it cannot go through act() and is started here by hand.
    connect(update, &QAbstractButton::clicked, this, [c] {
        if (c)
            fw::fireAndForget(c->checkUpdate(), QStringLiteral("AboutPage.checkUpdate"));
    });
    column->addWidget(update);
    auto *beian = new InfoTile(
        Icons::shield, QStringLiteral("备案信息查询"), m_controller ? m_controller->beianNumber : QString());
    connect(beian, &QAbstractButton::clicked, this, act(&AboutController::openBeianInfo));
    column->addWidget(beian);
    auto *legal = new QHBoxLayout;
    legal->setSpacing(12);
    // Both tiles have no subtitle and thus the same height rule, and their expanding width policy
    // lets them share the row.
    auto *agreement = new InfoTile(Icons::info, QStringLiteral("服务协议"), QString());
    connect(agreement, &QAbstractButton::clicked, this, act(&AboutController::openUserAgreement));
    auto *privacy = new InfoTile(Icons::lock, QStringLiteral("隐私政策"), QString());
    connect(privacy, &QAbstractButton::clicked, this, act(&AboutController::openPrivacyPolicy));
    legal->addWidget(agreement);
    legal->addWidget(privacy);
    column->addLayout(legal);

    auto *contact = new ProfileCard(QStringLiteral("联系与合作"));
    auto *buttons = new QHBoxLayout;
    // Each row ties icon, title and action together; a further contact needs just one more row
    // with a void method without arguments.
    const QList<std::tuple<IconName, QString, void (AboutController::*)()>> entries = {
        { Icons::language, QStringLiteral("官网"), &AboutController::openOfficialWebsite },
        { Icons::group, QStringLiteral("QQ群"), &AboutController::openQQGroup },
        { Icons::support_agent, QStringLiteral("客服"), &AboutController::openCustomerService },
        { Icons::work, QStringLiteral("合作"), &AboutController::openBusinessCooperation },
    };
    // One stretch before the first button and one after each makes five equal stretches for four
    // buttons, which spreads them evenly over the card.
    buttons->addStretch(1);
    for (const auto &[glyph, title, fn] : entries) {
        auto *button = new ContactButton(glyph, title);
        // The member pointer is copied into the handler, so it does not depend on the local list
        // after the constructor ends.
        connect(button, &QAbstractButton::clicked, this, act(fn));
        buttons->addWidget(button);
        buttons->addStretch(1);
    }
    contact->body()->addLayout(buttons);
    column->addWidget(contact);

    column->addWidget(
        aboutPageThemedLabel(QStringLiteral("© 2025 Zorvik. 保留所有权利。"), 12, false, true, Qt::AlignHCenter));
    column->addWidget(
        aboutPageThemedLabel(QStringLiteral("用心做好每一款俄语学习工具"), 12, false, true, Qt::AlignHCenter));
    column->addStretch(1);

    auto *outer = new QWidget;
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // The large factor gives the column nearly all the width until it meets its maximum of 1000;
    // the rest then goes to the two side stretches. On a 1600 px page that leaves 300 px on each
    // side.
    centre->addWidget(inner, 100);
    centre->addStretch(1);
    // Only the content scrolls: the app bar was added to the outer layout and stays in place,
    // while the stretch gives the scroll area the remaining height.
    page->addWidget(new AccountScrollArea(outer), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));
}
