/*
 * Builds the first-run agreement page as a widget tree that is thrown away and made again when the
 * width class or the theme changes. The constructor sets up a lasting host layout, and rebuild()
 * fills it with header, cards and bottom panel in one of two arrangements. Data runs in a circle:
 * clicks call the controller, its observables notify, and refresh() writes their values into the
 * agreement row and the agree button. The child pointers refresh() uses belong to the current
 * content, so rebuild() replaces them before it refreshes.
 */
#include "modules/terms/terms_agreement_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/terms/terms_agreement_controller.h"
#include "modules/terms/views/agreement_row.h"
#include "modules/terms/views/bottom_panel.h"
#include "modules/terms/views/gradient_title.h"
#include "modules/terms/views/notice_card.h"
#include "modules/terms/views/terms_logo.h"
#include "widgets/app_background.h"
#include "widgets/gradient_action_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int narrowLogo = 100;
constexpr int wideLogo = 140;
constexpr int narrowTitle = 28;
constexpr int wideTitle = 32;
constexpr int browseTextSize = 13;
constexpr int columnMaxWidth = 720;

QFont pageFont(qreal pixelSize, int weight = QFont::Normal)
{
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(AppFont::scaledPixels(pixelSize));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Made afresh on each call; buildCards() passes the list to the third notice card, which shows one
// line per entry in this order.
QList<PermissionRow> permissionRows()
{
    return {
        { Icons::wifi, QColor(Palette::blue500), QStringLiteral("网络权限"),
            QStringLiteral("用于在线功能与云端 TTS、词库同步等网络访问") },
        { Icons::volume_up, QColor(Palette::purple500), QStringLiteral("音频播放权限"),
            QStringLiteral("用于播放发音、听力训练音频，支持后台播放") },
        { Icons::mic, QColor(Palette::orange500), QStringLiteral("麦克风权限"),
            QStringLiteral("用于发音分享的录音功能，仅在您使用录音功能时申请") },
        { Icons::notifications, QColor(Palette::green500), QStringLiteral("通知权限"),
            QStringLiteral("用于发送学习提醒通知和应用角标显示") },
        { Icons::photo_library, QColor(Palette::pink500), QStringLiteral("相册权限"),
            QStringLiteral("用于选择照片，头像设置和分享学习内容") },
        { Icons::storage, QColor(Palette::teal500), QStringLiteral("存储权限"),
            QStringLiteral("用于缓存离线数据与学习音频，提升离线体验") },
    };
}

} // namespace

// The container hands out a reference, so the page does not own the controller. It keeps a
// QPointer to it, which turns null if the controller is destroyed before the page.
QWidget *TermsAgreementPage::build(const fw::RouteContext &)
{
    return new TermsAgreementPage(&fw::Container::instance().find<TermsAgreementController>());
}

TermsAgreementPage::TermsAgreementPage(TermsAgreementController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("TermsAgreementPage"));
    // The host outlives each rebuild(): it sits inside the AppBackground, and just the content
    // widget in its layout is exchanged, so the background stays.
    auto *host = new QWidget;
    m_hostLayout = new QVBoxLayout(host);
    m_hostLayout->setContentsMargins(0, 0, 0, 0);
    m_hostLayout->setSpacing(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    // Must be set before the first rebuild(), which reads m_wide to choose the arrangement. A
    // widget not yet laid out has Qt's small default width, below 800, so the page starts narrow
    // and resizeEvent() switches it once the real width is known.
    m_wide = width() >= wideMinWidth;
    rebuild();
    if (controller) {
        // All three observables lead to the same refresh. A countdown tick changes the button
        // label without disturbing the tick box, because AgreementRow::setChecked() returns early
        // when the state is unchanged.
        fw::bindView(this, {controller->isAgreed.notifier(), controller->countdown.notifier(), controller->canAgree.notifier()},
                     [this] { refresh(true); });
    }
    // Frosted cards take their look when built: rebuild on a change of look.
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
}

// While `canAgree` is false the seconds are appended: (false, 3) gives "同意并使用(3s)". Once it is
// true the countdown value is ignored.
QString TermsAgreementPage::agreeLabel(bool canAgree, int countdown)
{
    return canAgree ? QStringLiteral("同意并使用") : QStringLiteral("同意并使用(%1s)").arg(countdown);
}

// setFixedWidth() makes the minimum and maximum width equal, and that equality is how the wide
// arrangement is recognised here. A missing button also gives 0.
int TermsAgreementPage::agreeButtonFixedWidth() const
{
    if (!m_agreeButton)
        return 0;
    return m_agreeButton->minimumWidth() == m_agreeButton->maximumWidth() ? m_agreeButton->width() : 0;
}

void TermsAgreementPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compares the width class, not the width: a resize from 900 to 1000 keeps the content, one
    // from 820 to 780 rebuilds it. This spares the widgets, and the scroll position with them,
    // during an ordinary resize.
    const bool wide = event->size().width() >= wideMinWidth;
    if (wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}

// Exchanges the content for one that fits the current m_wide and theme. The new widgets know
// nothing of the controller's state, so the closing refresh(false) must come last; it sets the
// state without animation, as the user has not just changed it.
void TermsAgreementPage::rebuild()
{
    if (m_content) {
        // May run from inside one of the old widgets' handlers: let them finish first.
        m_content->hide();
        // The old content stays in the host layout until the event loop deletes it. Since it is
        // hidden, the layout gives it no room, and the old and new content do not share the page
        // meanwhile.
        m_content->deleteLater();
    }
    auto *content = new QWidget;
    if (m_wide) {
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = buildHeader(true);
        left->setFixedWidth(wideColumnWidth);
        row->addWidget(left);
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        // In the wide arrangement the cards scroll alone; stretch 1 gives them the height the
        // panel leaves.
        right->addWidget(scrolling(buildCards()), 1);
        right->addWidget(buildBottomPanel(true));
        row->addLayout(right, 1);
    } else {
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // In the narrow arrangement the header scrolls together with the cards, while the bottom
        // panel is added outside the scroll area and so stays in view.
        auto *inner = new QWidget;
        auto *innerColumn = new QVBoxLayout(inner);
        innerColumn->setContentsMargins(0, 0, 0, 0);
        innerColumn->setSpacing(0);
        innerColumn->addWidget(buildHeader(false));
        innerColumn->addWidget(buildCards());
        column->addWidget(scrolling(inner), 1);
        column->addWidget(buildBottomPanel(false));
    }
    m_content = content;
    m_hostLayout->addWidget(content);
    refresh(false);
}

// The other sizes follow from the title size, before text scaling: 32 gives a gap of qRound(12.8)
// = 13 and a subtitle of 16, 28 gives a gap of 11 and a subtitle of 14. In the wide form a stretch
// above and one below centre the group vertically in its column.
QWidget *TermsAgreementPage::buildHeader(bool wide)
{
    const bool dark = DesignTokens::isDark();
    const int titleSize = wide ? wideTitle : narrowTitle;
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(24, wide ? 24 : 32, 24, wide ? 24 : 8);
    column->setSpacing(0);
    if (wide)
        column->addStretch(1);
    auto *logo = new TermsLogo(wide ? wideLogo : narrowLogo);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(new GradientTitle(title, titleSize));
    column->addSpacing(qRound(titleSize * 0.4));
    auto *sub = new QLabel(subtitle);
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    sub->setFont(pageFont(titleSize / 2.0));
    QPalette palette = sub->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::secondaryText(dark));
    sub->setPalette(palette);
    column->addWidget(sub);
    if (wide)
        column->addStretch(1);
    return header;
}

QWidget *TermsAgreementPage::buildCards()
{
    auto *cards = new QWidget;
    auto *column = new QVBoxLayout(cards);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(new NoticeCard(
        Icons::tune, DesignTokens::primary(), QStringLiteral("首次使用可在学习设置"),
        QStringLiteral("为确保您的使用体验，可在登录之后前往调整\"学习设置\"中的调整你喜欢的相关设置。")));
    column->addWidget(new NoticeCard(Icons::record_voice_over, QColor(Palette::orange500),
        QStringLiteral("发音读音提示"),
        QStringLiteral(
            "如果在学习过程中遇到发音不准确、发音慢、语速慢、单词读音不准等问题，可前往\"学习设置\"页面切换发音引擎，"
            "或调整语速、音调与播放速度等参数，帮你快速找到最适合的发音效果。")));
    column->addWidget(
        new NoticeCard(Icons::info, QColor(Palette::blue500), QStringLiteral("权限使用说明"), permissionRows()));
    // Takes the spare height of a tall viewport, so the cards keep their own height and stay at
    // the top.
    column->addStretch(1);

    // On a very wide window the cards keep a readable line length.
    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    // Up to 720 the cards take the full width, since they alone have a stretch factor. In a
    // 1000-wide viewport the remaining 280 goes to the two side stretches, 140 each.
    cards->setMaximumWidth(columnMaxWidth);
    // Centred by stretches, not by an alignment: the scroll area makes the column as high as the
    // row's width needs, and an aligned column was laid out narrower than that, so its wrapped
    // lines (a permission line's last character) fell outside the height it got.
    row->addStretch(0);
    row->addWidget(cards, 1);
    row->addStretch(0);
    return centred;
}

QWidget *TermsAgreementPage::scrolling(QWidget *inner)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long texts wrap. With the horizontal bar
    // switched off, content that kept its own width could be cut off.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(inner);
    // setWidget turns the content's background on; the page background must show through.
    inner->setAutoFillBackground(false);
    // A thin handle in the muted text colour instead of the platform's scroll bar.
    const bool dark = DesignTokens::isDark();
    // HexArgb writes the colour with its alpha; the default form of name() would drop it and the
    // handle would be painted opaque.
    area->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 4px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(withOpacity(DesignTokens::secondaryText(dark), 0.35).name(QColor::HexArgb)));
    return area;
}

QWidget *TermsAgreementPage::buildBottomPanel(bool wide)
{
    const bool dark = DesignTokens::isDark();
    auto *panel = new BottomPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(10);

    TermsAgreementController *c = m_controller;
    // The callbacks capture this guarded pointer by value, so a click that comes after the
    // controller is gone does nothing.
    QPointer<TermsAgreementController> controller(c);
    AgreementRow::Actions actions;
    actions.toggle = [controller] {
        if (controller)
            controller->toggleAgreement();
    };
    actions.openUserAgreement = [controller] {
        if (controller)
            controller->openUserAgreement();
    };
    actions.openPrivacyPolicy = [controller] {
        if (controller)
            controller->openPrivacyPolicy();
    };
    // From here on the member points into the new content. The old row may live until the event
    // loop runs, but refresh() no longer reaches it.
    m_agreementRow = new AgreementRow(std::move(actions));
    column->addWidget(m_agreementRow);

    // The label given here is provisional: refresh(false) at the end of rebuild() puts in the real
    // state, so a page rebuilt after the countdown shows the plain label.
    m_agreeButton = new GradientActionButton(agreeLabel(false, TermsAgreementController::countdownSeconds),
                                             agreeButtonHeight, [controller] {
                                                 // The click handler cannot await the coroutine, so
                                                 // it hands the task to fireAndForget with a name
                                                 // that tells where it was started.
                                                 if (controller)
                                                     fw::fireAndForget(controller->agreeAndContinue(),
                                                                       QStringLiteral("TermsAgreementPage.agree"));
                                             });
    m_agreeButton->setObjectName(QStringLiteral("agreeButton"));
    if (wide) {
        m_agreeButton->setFixedWidth(wideAgreeButtonWidth);
        column->addWidget(m_agreeButton, 0, Qt::AlignHCenter);
    } else {
        column->addWidget(m_agreeButton);
    }

    auto *browse = new QPushButton(browseText);
    browse->setFlat(true);
    browse->setCursor(Qt::PointingHandCursor);
    browse->setFont(pageFont(browseTextSize));
    QPalette palette = browse->palette();
    palette.setColor(QPalette::ButtonText, DesignTokens::secondaryText(dark));
    browse->setPalette(palette);
    connect(browse, &QPushButton::clicked, this, [controller] {
        if (controller)
            controller->enterBrowseMode();
    });
    m_browseButton = browse;
    column->addWidget(browse, 0, Qt::AlignHCenter);
    return panel;
}

// Copies the controller's current values into the widgets, so it may be called at any time and
// repeatedly. Without a controller the widgets keep the state they were built with.
void TermsAgreementPage::refresh(bool animate)
{
    if (!m_controller)
        return;
    if (m_agreementRow)
        m_agreementRow->setChecked(m_controller->isAgreed.value(), animate);
    if (m_agreeButton) {
        m_agreeButton->setText(agreeLabel(m_controller->canAgree.value(), m_controller->countdown.value()));
        // Dimmed rather than disabled through setEnabled(): agreeAndContinue() itself answers a
        // click that comes too early, with a toast.
        m_agreeButton->setDimmed(!m_controller->canAgree.value());
    }
}
