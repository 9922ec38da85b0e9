/*
 * Builds the recruitment dialog: a hand-painted panel with a gradient tile and titles, rows of
 * benefits and two buttons. AgentRecruitmentDialog::build only creates the widget; showing it is
 * up to the caller. The buttons close it through the current window's modal layer, passing true
 * for applying and false for later, so the panel has to be presented on that layer for them to
 * take effect. No application is sent from here; acting on the result is left to whoever presented
 * the dialog.
 */
#include "modules/mine/views/agent_recruitment_dialog.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/mine/views/mine_cards_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog's rounded background at a fixed width. Its fill follows the theme at each paint,
// whereas build() colours the texts from its `dark` argument, so that argument should match the
// current theme.
class RecruitmentPanel : public QWidget {
public:
    RecruitmentPanel()
    {
        setObjectName(QStringLiteral("AgentRecruitmentDialog"));
        setFixedWidth(AgentRecruitmentDialog::panelWidth);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(MineCardsPalette::dialogFill(DesignTokens::isDark()));
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }
};

/// The 48 px gradient tile with the business icon.
class RecruitmentTile : public QWidget {
public:
    RecruitmentTile() { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Runs diagonally from the top left to the bottom right corner.
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, MineCardsPalette::recruitStart());
        g.setColorAt(1, MineCardsPalette::recruitEnd());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        // An offset of 12 centres the 24 px icon: 12 + 24 + 12 = 48.
        AppIcon::paint(p, Icons::business, QRectF(12, 12, 24, 24), MineCardsPalette::white());
    }
};

// One benefit row: a tinted icon square beside a title and a muted description. The single tint
// colours the icon at full strength and the square behind it at 0.12 opacity, so the two stay
// matched.
QWidget *recruitmentInfoItem(IconName icon, const QColor &tint, const QString &title, const QString &text, bool dark)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *square = new QLabel;
    square->setFixedSize(36, 36);
    square->setAlignment(Qt::AlignCenter);
    // The 20 px icon is centred in the 36 px square, leaving 8 px on each side.
    square->setPixmap(AppIcon::pixmap(icon, 20, tint));
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                              .arg(settingsui::css(MineCardsPalette::argb(tint.rgba(), 0.12))));
    // Top alignment keeps the square beside the title when the text grows taller than 36 px.
    layout->addWidget(square, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsui::label(title, settingsui::font(14, QFont::Bold), MineCardsPalette::dialogText(dark)));
    texts->addWidget(settingsui::label(text, settingsui::font(12), MineCardsPalette::dialogMuted(dark), nullptr, true));
    layout->addLayout(texts, 1);
    return row;
}

// Closes the panel with `apply` as its result. The window is looked up at the time of the click;
// with no window or no modal layer the call does nothing.
void closeRecruitment(QWidget *panel, bool apply)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (window && window->modalLayer())
        window->modalLayer()->close(panel, apply);
}

} // namespace

// Returns the panel without a parent, so the caller must hand it on or delete it. The layouts take
// over the child widgets, which is why they are created without parents.
QWidget *AgentRecruitmentDialog::build(bool dark)
{
    auto *panel = new RecruitmentPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new RecruitmentTile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(settingsui::label(
        QStringLiteral("招募代理"), settingsui::font(18, QFont::ExtraBold), MineCardsPalette::dialogText(dark)));
    titles->addWidget(settingsui::label(QStringLiteral("一起推广Zorvik，赚取丰厚收益"), settingsui::font(12),
        MineCardsPalette::dialogMuted(dark), nullptr, true));
    head->addLayout(titles, 1);
    column->addLayout(head);
    column->addWidget(recruitmentInfoItem(Icons::attach_money, MineCardsPalette::recruitMoney(),
        QStringLiteral("丰厚收益"), QStringLiteral("代理推广可获得高额佣金，多劳多得"), dark));
    column->addWidget(recruitmentInfoItem(Icons::trending_up, MineCardsPalette::recruitTrend(),
        QStringLiteral("低门槛加入"), QStringLiteral("推广即可开始赚钱"), dark));
    column->addWidget(recruitmentInfoItem(Icons::support_agent, MineCardsPalette::recruitSupport(),
        QStringLiteral("专业支持"), QStringLiteral("提供完整的推广素材和培训支持以及售后支持"), dark));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *later = new QPushButton(QStringLiteral("稍后了解"));
    later->setObjectName(QStringLiteral("recruitLater"));
    later->setFont(settingsui::font(14, QFont::DemiBold));
    later->setCursor(Qt::PointingHandCursor);
    later->setMinimumHeight(44);
    // No fill and no border: the button reads as plain text, leaving the weight to the apply
    // button.
    later->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }")
                             .arg(settingsui::css(MineCardsPalette::dialogMuted(dark))));
    auto *apply = new QPushButton(QStringLiteral("立即申请"));
    apply->setObjectName(QStringLiteral("recruitApply"));
    apply->setFont(settingsui::font(14, QFont::Bold));
    apply->setCursor(Qt::PointingHandCursor);
    apply->setMinimumHeight(44);
    // The fill is the start colour of the tile's gradient, which ties the button to the heading.
    apply->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 12px; }")
            .arg(settingsui::css(MineCardsPalette::white()), settingsui::css(MineCardsPalette::recruitStart())));
    // The handlers hold a guarded pointer that turns null once the panel is destroyed, so
    // closeRecruitment is not called with a dangling one. The panel is also the context object,
    // which ends the connections with it.
    QPointer<QWidget> self(panel);
    QObject::connect(later, &QPushButton::clicked, panel, [self] {
        if (self)
            closeRecruitment(self, false);
    });
    QObject::connect(apply, &QPushButton::clicked, panel, [self] {
        if (self)
            closeRecruitment(self, true);
    });
    buttons->addWidget(later, 1);
    // Applying gets twice the width of the other button: of 300 px left after the spacing, 100 go
    // to later and 200 to apply.
    buttons->addWidget(apply, 2);
    column->addLayout(buttons);
    return panel;
}
