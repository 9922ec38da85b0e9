/*
 * Lays the help centre out as one scrolling column or, on a large landscape area, as two panes
 * that scroll separately. All content below the app bar is thrown away and built anew by
 * rebuild(), which runs on construction, on a theme change, on a change of the question list and
 * when a resize crosses a layout limit. The open questions are carried over each time. Taps on the
 * cards lead to the controller's link pages, to the mail opener or to the two feedback pages,
 * whose shared controller is registered before either page is constructed.
 */
#include "modules/settings/help/help_center_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/settings/help/feedback/feedback_binding.h"
#include "modules/settings/help/feedback/feedback_controller.h"
#include "modules/settings/help/feedback/feedback_page.h"
#include "modules/settings/help/feedback/feedback_progress_page.h"
#include "modules/settings/help/help_center_controller.h"
#include "modules/settings/help/help_center_style.h"
#include "utils/toast_utils.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/ebbinghaus_algorithm_widget.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/profile_card.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The one opener shared by the whole process, kept in a function-local static so it exists on
// first use. It starts out empty, which means the desktop's own handler is used.
HelpCenterPage::UrlOpener &openerSlot()
{
    static HelpCenterPage::UrlOpener opener;
    return opener;
}

// Makes a label whose pixel size follows the app's font scale. The colour is fixed when the label
// is made, so a theme change needs a new label.
QLabel *helpCenterPageLabel(const QString &text, int px, bool bold, const QColor &colour, bool wrap = true)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(bold);
    AppFont::setScaledFont(l, f, px);
    l->setWordWrap(wrap);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    // Mouse events pass through to the widget behind, so a tap on the text of a FaqTile still
    // presses the tile.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

/// A tappable card: an icon in a tinted square, a bold title and a one-line subtitle.
class ActionCard : public QAbstractButton {
public:
    // `vertical` puts the icon above the texts, as on the contact cards; otherwise it stands to
    // their left. The title is kept as the button's text, and textLines() reads it from there.
    ActionCard(IconName glyph, const QColor &colour, const QString &title, const QString &subtitle, bool vertical)
        : m_glyph(glyph), m_colour(colour), m_subtitle(subtitle), m_vertical(vertical)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QPainterPath shape;
        // The outline is pulled in by a pixel so that the antialiased border stays inside the
        // widget and is not cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
        QColor fill = DesignTokens::cardColor(dark);
        // A pressed card turns more translucent, which is its only press feedback.
        fill.setAlphaF(isDown() ? 0.75 : 0.92);
        p.fillPath(shape, fill);
        p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
        p.drawPath(shape);
        QColor tint = m_colour;
        tint.setAlphaF(0.12);
        // The vertical card pins its 40-pixel square to the top left, while the horizontal one
        // centres a 44-pixel square by height. With 10 pixels of padding the icon gets 20 or 24
        // pixels.
        const QRectF square = m_vertical ? QRectF(16, 16, 40, 40) : QRectF(16, (height() - 44) / 2.0, 44, 44);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(square, 12, 12);
        AppIcon::paint(p, m_glyph, square.adjusted(10, 10, -10, -10), m_colour);
        // Horizontal texts start at 16 + 44 + 14 = 74 and are centred by height. Vertical ones
        // start at 16 + 40 + 10 = 66 from the top, the same sum minimumSizeHint() reserves, so the
        // two must change together.
        const qreal x = m_vertical ? 16 : square.right() + 14;
        const TextStack lines = textLines(dark);
        const qreal top = m_vertical ? square.bottom() + 10 : (height() - lines.height()) / 2.0;
        lines.paint(p, QPointF(x, top), width() - x - 12);
    }

    QSize sizeHint() const override { return minimumSizeHint(); }
    // The texts' height at the current scale decides the card's, so the subtitle never runs into
    // the title.
    QSize minimumSizeHint() const override
    {
        // Light or dark makes no difference here, since the flag picks colours and only the height
        // is used.
        const int texts = textLines(false).height();
        // The fixed minimum holds until the texts outgrow it. With texts 30 high a vertical card
        // needs 108 and stays at 110; with 50 it grows to 128. A horizontal card stays at 76 until
        // the texts pass 52.
        return { 120, m_vertical ? std::max(110, 16 + 40 + 10 + texts + 12) : std::max(76, texts + 24) };
    }

    void changeEvent(QEvent *event) override
    {
        // The height comes from the font, so the layout has to ask for the size hints again after
        // a font change.
        if (event->type() == QEvent::FontChange)
            updateGeometry();
        QAbstractButton::changeEvent(event);
    }

private:
    // Measuring and painting both go through this stack, which keeps the reserved height equal to
    // the drawn one. Pixel sizes are scaled anew on each call, so a new text scale needs no stored
    // state.
    TextStack textLines(bool dark) const
    {
        QFont title = font();
        title.setPixelSize(AppFont::scaledPixels(15));
        title.setBold(true);
        QFont subtitle = font();
        subtitle.setPixelSize(AppFont::scaledPixels(12));
        TextStack lines;
        lines.add(text(), title, DesignTokens::mainText(dark));
        lines.add(m_subtitle, subtitle, DesignTokens::secondaryText(dark));
        return lines;
    }

    IconName m_glyph;
    QColor m_colour;
    QString m_subtitle;
    bool m_vertical;
};

/// One built-in question: a tap shows the answer in a box below it, another tap hides it.
class FaqTile : public QAbstractButton {
public:
    // Builds the question row and the hidden answer beneath it. Checked means open, so the
    // button's own checked state is the only record of it.
    FaqTile(const HelpFaqItem &item)
    {
        setObjectName(QStringLiteral("faqTile"));
        // paintEvent() does not draw this text, as the label shows the question. rebuild() reads
        // it as the key for restoring open tiles.
        setText(item.questionText);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        const bool dark = DesignTokens::isDark();
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(16, 12, 16, 12);
        col->setSpacing(10);
        auto *row = new QHBoxLayout;
        row->addWidget(helpCenterPageLabel(item.questionText, 14, true, DesignTokens::mainText(dark)), 1);
        m_arrow = new GlyphIcon(Icons::chevron_right, 16, DesignTokens::secondaryText(dark));
        row->addWidget(m_arrow);
        col->addLayout(row);
        m_answer = helpCenterPageLabel(item.answerText, 13, false, DesignTokens::secondaryText(dark));
        m_answer->setObjectName(QStringLiteral("faqAnswer"));
        QColor tint = DesignTokens::primary();
        tint.setAlphaF(0.06);
        m_answer->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 10px 12px; }")
                .arg(QStringLiteral("rgba(%1,%2,%3,0.06)").arg(tint.red()).arg(tint.green()).arg(tint.blue())));
        // Hidden explicitly, so that showing the page does not show the answer along with it.
        m_answer->hide();
        col->addWidget(m_answer);
        // Connected in the constructor, so a later setChecked(true) from buildFaqs() opens the
        // answer by the same path as a tap. updateGeometry() makes the surrounding column take up
        // the new height.
        connect(this, &QAbstractButton::toggled, this, [this](bool open) {
            m_answer->setVisible(open);
            m_arrow->setGlyph(Icons::chevron_right);
            updateGeometry();
        });
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    // The question and answer wrap, so a narrower tile must be taller. These two overrides pass
    // the inner layout's answer on to the column.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->heightForWidth(w); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        QColor fill = DesignTokens::cardColor(dark);
        fill.setAlphaF(0.92);
        p.fillPath(shape, fill);
        p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
        p.drawPath(shape);
    }

private:
    QLabel *m_answer = nullptr;
    GlyphIcon *m_arrow = nullptr;
};

QWidget *sectionTitle(const QString &text)
{
    return helpCenterPageLabel(text, 17, true, DesignTokens::mainText(DesignTokens::isDark()));
}

// Slides in a page that is already built. The route's builder just hands back that one pointer, so
// each call needs a new page. The navigation task is not awaited; the text names it for
// fireAndForget.
void pushPage(QWidget *page)
{
    fw::fireAndForget(fw::Navigator::instance().to([page](const fw::RouteContext &) -> QWidget * { return page; }, {},
                          {}, {}, fw::Transition::Slide),
        QStringLiteral("HelpCenterPage.pushFeedback"));
}

// Registers the feedback controller unless it is there already, so opening both feedback pages in
// turn keeps one controller and its typed text.
void ensureFeedbackBinding()
{
    if (!fw::Container::instance().isRegistered<FeedbackController>())
        FeedbackBinding::dependencies();
}

} // namespace

// Sets up the fixed frame, app bar and background, and leaves everything below the bar to
// rebuild(). With no controller registered the page still opens, with no questions and a blank
// e-mail subtitle.
HelpCenterPage::HelpCenterPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpCenterPage"));
    m_controller = fw::Container::instance().tryFind<HelpCenterController>();
    m_host = new QWidget;
    auto *page = new QVBoxLayout(m_host);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(AppBarFactory::standard(QStringLiteral("帮助中心")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(m_host));
    if (m_controller)
        fw::bindView(this, { m_controller->faqs.notifier() }, [this] { rebuild(); });
    // The panes, their divider and scroll bars take the theme's colours when they are built.
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
    // Builds the first content directly, before any resize or notification has arrived.
    rebuild();
}

// Replaces the opener for all help pages, as the slot is shared. The opener returns whether it
// could open the URL; passing an empty one brings the desktop handler back.
void HelpCenterPage::setUrlOpener(UrlOpener opener)
{
    openerSlot() = std::move(opener);
}

QList<QAbstractButton *> HelpCenterPage::faqTiles() const
{
    return m_faqTiles;
}

void HelpCenterPage::_openFeedbackPage()
{
    // This has to come before the page is constructed, because the page looks its controller up in
    // its constructor. FeedbackProgressPage would otherwise stay on its loader.
    ensureFeedbackBinding();
    pushPage(new FeedbackPage);
}

void HelpCenterPage::_openFeedbackProgressPage()
{
    ensureFeedbackBinding();
    pushPage(new FeedbackProgressPage);
}

void HelpCenterPage::_launchSupportEmail()
{
    // Scheme and path are set apart, which gives "mailto:" followed by the address, without the
    // slashes of a web URL.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(m_controller ? m_controller->supportEmail : QString());
    const UrlOpener &opener = openerSlot();
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        ToastUtils::showInfo(QStringLiteral("无法打开邮箱应用"), QStringLiteral("提示"));
}

// Rebuilds only when the outcome changes, not on each pixel of a drag. Crossing largeMinWidth
// always changes the margin between 20 and 32, so that test also catches the switch of the
// column's width cap. Turning a large area from landscape to portrait is caught by `twoPane`.
void HelpCenterPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool large = width() >= largeMinWidth;
    const bool twoPane = large && width() > height();
    const int margin = large ? 32 : 20;
    if (twoPane != m_twoPane || margin != m_margin || !m_built)
        rebuild();
}

// Recomputes the layout choice and replaces the whole content. The order matters: open questions
// are read from the old tiles, the list of tiles is cleared, and only then is the content that
// owns them deleted.
void HelpCenterPage::rebuild()
{
    const bool large = width() >= largeMinWidth;
    m_twoPane = large && width() > height();
    m_margin = large ? 32 : 20;
    m_built = isVisible() || width() > 0;
    // A rebuild (theme, width) keeps the questions the learner opened open.
    m_openFaqs.clear();
    for (QAbstractButton *tile : std::as_const(m_faqTiles))
        if (tile->isChecked())
            m_openFaqs.insert(tile->text());
    m_faqTiles.clear();
    // Deletes the old tree at once, which also takes it out of the host's layout. On the first run
    // the pointer is null and nothing happens.
    delete m_content.data();
    // Stacks the parts in a scroll area and centres them under a width cap. The stretch of 100
    // against 1 on each side gives the column nearly all the room until it meets the cap: 1000
    // pixels with a cap of 700 leave about 150 on each side.
    auto pane = [](std::initializer_list<QWidget *> parts, QMargins margins, int maxWidth) {
        auto *inner = new QWidget;
        inner->setMaximumWidth(maxWidth);
        auto *col = new QVBoxLayout(inner);
        col->setContentsMargins(margins);
        col->setSpacing(16);
        for (QWidget *part : parts)
            col->addWidget(part);
        col->addStretch(1);
        auto *outer = new QWidget;
        auto *centre = new QHBoxLayout(outer);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addStretch(1);
        centre->addWidget(inner, 100);
        centre->addStretch(1);
        return new AccountScrollArea(outer);
    };
    // The panes share the width 3 to 2 around a one-pixel divider. Braced lists are evaluated from
    // left to right, so the sections are built in the order shown.
    if (m_twoPane) {
        auto *row = new QWidget;
        auto *split = new QHBoxLayout(row);
        split->setContentsMargins(0, 0, 0, 0);
        split->setSpacing(0);
        split->addWidget(
            pane({ buildIntro(), buildSelfService(), buildFaqs() }, QMargins(24, 8, 16, 24), QWIDGETSIZE_MAX), 3);
        auto *divider = new QWidget;
        divider->setObjectName(QStringLiteral("helpPaneDivider"));
        divider->setFixedWidth(1);
        // css() keeps the dark divider's translucency (name() would make it opaque white).
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(DesignTokens::isDark())));
        split->addWidget(divider);
        split->addWidget(
            pane({ buildContacts(), new EbbinghausAlgorithmWidget }, QMargins(16, 8, 24, 24), QWIDGETSIZE_MAX), 2);
        m_content = row;
    } else {
        // The same sections in one column. The width cap applies only on a large portrait area; a
        // narrow one uses its full width within the margins.
        m_content
            = pane({ buildIntro(), buildSelfService(), buildFaqs(), buildContacts(), new EbbinghausAlgorithmWidget },
                QMargins(m_margin, 8, m_margin, 24), large ? columnMaxWidth : QWIDGETSIZE_MAX);
    }
    m_content->setObjectName(m_twoPane ? QStringLiteral("helpTwoPane") : QStringLiteral("helpColumn"));
    // The cast relies on the constructor giving m_host a QVBoxLayout. The app bar is already in
    // it, so the content lands below and takes the remaining height.
    static_cast<QVBoxLayout *>(m_host->layout())->addWidget(m_content, 1);
}

// Texts and icon are white in both themes, since they stand on the gradient of the two brand
// colours and not on the page background.
QWidget *HelpCenterPage::buildIntro()
{
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("helpIntro"));
    const QColor primary = DesignTokens::primary();
    const QColor secondary = DesignTokens::secondary();
    banner->setStyleSheet(
        QStringLiteral("#helpIntro { border-radius: 20px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                       " stop:0 %1, stop:1 %2); }")
            .arg(primary.name(), secondary.name()));
    auto *col = new QVBoxLayout(banner);
    col->setContentsMargins(22, 18, 22, 20);
    col->setSpacing(6);
    auto *tag = new QHBoxLayout;
    tag->addWidget(new GlyphIcon(Icons::support_agent, 18, Qt::white));
    tag->addWidget(helpCenterPageLabel(QStringLiteral("客服中心"), 13, true, Qt::white));
    tag->addStretch(1);
    col->addLayout(tag);
    col->addWidget(helpCenterPageLabel(QStringLiteral("有什么可以帮您？"), 22, true, Qt::white));
    col->addWidget(helpCenterPageLabel(
        QStringLiteral("查看常见问题，或直接向我们反馈"), 13, false, Palette::withAlpha(Qt::white, 220)));
    return banner;
}

QWidget *HelpCenterPage::buildSelfService()
{
    auto *section = new QWidget;
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(sectionTitle(QStringLiteral("自助服务")));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *feedback = new ActionCard(
        Icons::edit, DesignTokens::primary(), QStringLiteral("意见反馈"), QStringLiteral("提交建议或Bug"), false);
    feedback->setObjectName(QStringLiteral("openFeedbackAction"));
    auto *progress = new ActionCard(
        Icons::search, QColor(Palette::blue500), QStringLiteral("进度查询"), QStringLiteral("查看反馈状态"), false);
    progress->setObjectName(QStringLiteral("openProgressAction"));
    // The handlers are static and capture nothing; `this` is only the context that ends the
    // connection with the page.
    connect(feedback, &QAbstractButton::clicked, this, [] { _openFeedbackPage(); });
    connect(progress, &QAbstractButton::clicked, this, [] { _openFeedbackProgressPage(); });
    row->addWidget(feedback);
    row->addWidget(progress);
    col->addLayout(row);
    // These pointers are renewed on each rebuild, as the cards they named before were deleted with
    // the old content.
    m_feedbackAction = feedback;
    m_progressAction = progress;
    return section;
}

QWidget *HelpCenterPage::buildFaqs()
{
    auto *section = new QWidget;
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(sectionTitle(QStringLiteral("常见问题")));
    if (m_controller) {
        for (const HelpFaqItem &item : m_controller->faqs.value()) {
            auto *tile = new FaqTile(item);
            // Restores tiles by question text, so a question whose wording changed comes back
            // closed. Setting false on a new tile changes nothing and emits no signal.
            tile->setChecked(m_openFaqs.contains(item.questionText));
            col->addWidget(tile);
            m_faqTiles << tile;
        }
    }
    return section;
}

// Describes the four contact cards as data and makes the tiles in one loop, so another contact is
// one more entry in the list.
QWidget *HelpCenterPage::buildContacts()
{
    auto *section = new QWidget;
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(sectionTitle(QStringLiteral("联系我们")));
    auto *grid = new QGridLayout;
    grid->setSpacing(16);
    // The link handlers check this weak pointer when tapped, so a card that outlives the
    // controller does nothing.
    QPointer<HelpCenterController> c(m_controller);
    const QString email = m_controller ? m_controller->supportEmail : QString();
    struct Card {
        IconName glyph;
        QColor colour;
        QString title;
        QString subtitle;
        std::function<void()> tap;
        QString name;
    };
    const QList<Card> cards = {
        { Icons::favorite, QColor(HelpCenterStyle::xiaohongshu), QStringLiteral("小红书"), QStringLiteral("官方动态"),
            [c] {
                if (c)
                    c->openXiaohongshu();
            },
            QStringLiteral("xiaohongshuCard") },
        { Icons::music_note, QColor(HelpCenterStyle::douyin), QStringLiteral("抖音"), QStringLiteral("视频教程"),
            [c] {
                if (c)
                    c->openDouyin();
            },
            QStringLiteral("douyinCard") },
        { Icons::group, QColor(HelpCenterStyle::qqGroup), QStringLiteral("QQ群"), QStringLiteral("交流学习"),
            [c] {
                if (c)
                    c->openQQGroup();
            },
            QStringLiteral("qqGroupCard") },
        { Icons::mail, QColor(Palette::green500), QStringLiteral("邮件支持"), email, [this] { _launchSupportEmail(); },
            QStringLiteral("emailCard") },
    };
    for (int i = 0; i < cards.size(); ++i) {
        const Card &card = cards.at(i);
        // A nearly black brand colour would vanish on a dark card, so below lightness 40 it
        // becomes white there: black (0) is replaced, a grey of 60 is kept. In the light theme the
        // colour stays as it is.
        auto *tile = new ActionCard(card.glyph,
            DesignTokens::isDark() && card.colour.lightness() < 40 ? QColor(Qt::white) : card.colour, card.title,
            card.subtitle, true);
        tile->setObjectName(card.name);
        // connect() stores its own copy of the handler, so it remains usable after the local list
        // of cards is gone.
        connect(tile, &QAbstractButton::clicked, this, card.tap);
        // Fills two columns row by row: entry 2 goes to row 1, column 0 and entry 3 to row 1,
        // column 1.
        grid->addWidget(tile, i / 2, i % 2);
    }
    col->addLayout(grid);
    return section;
}
