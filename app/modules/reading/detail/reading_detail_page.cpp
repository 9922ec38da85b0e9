/*
 * Builds the article reader from the state of its controller and rebuilds parts of it as that
 * state changes. A change of article, paragraphs or theme goes through rebuild(), which picks a
 * layout, replaces the whole view and ends in rebuildFloating(); a change of the player, session
 * or completed flags replaces the read-aloud button alone, so the article keeps its scroll
 * position. Clicks go back to the controller as calls, and the resulting flag changes come round
 * again as a new button. The scroll area built here is also handed to the controller, which
 * scrolls it during a run.
 */
#include "modules/reading/detail/reading_detail_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/detail/widgets/article_detail_views.h"
#include "modules/reading/detail/widgets/article_paragraph_widget.h"
#include "modules/reading/detail/widgets/reading_controls_widget.h"
#include "modules/reading/widgets/font_settings_dialog.h"
#include "modules/reading/widgets/reading_palette.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/loading_animation.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Page widths from 600 up to 1199 count as a tablet window; 1200 and more is desktop class.
constexpr int kDetailDesktopWidth = 1200;
constexpr int kDetailTabletWidth = 600;

/// The floating read-aloud control: a gradient pill when idle, the reading pill with its stop
/// button during a run.
class DetailFloatingButton : public QAbstractButton {
public:
    // Both flags are fixed for the button's lifetime. The page makes a new button when either
    // changes, so text and size need computing only once.
    DetailFloatingButton(bool session, bool completed) : m_session(session), m_completed(completed)
    {
        // A running session wins over completed, so a second reading shows the running text.
        setText(session ? QStringLiteral("正在朗读全文...")
                        : (completed ? QStringLiteral("重新朗读") : QStringLiteral("朗读全文")));
        const QFontMetricsF metrics(font16());
        // The extra width pays for the offsets in paintEvent(). Idle: text starts at 50, so 72
        // leaves 22 on the right. Session: text starts at 48 and leaves 52 for the stop circle; at
        // width 200 the text ends at 148 and the circle spans 154 to 190. Change these numbers
        // together.
        setFixedSize(int(metrics.horizontalAdvance(text())) + (session ? 100 : 72), 52);
        // During a session only the stop circle reacts, so the pill as a whole doesn't show a
        // hand.
        setCursor(session ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    /// The stop button's place inside the reading pill.
    QRect stopRect() const { return QRect(width() - 46, (height() - 36) / 2, 36, 36); }
    bool isSession() const { return m_session; }

protected:
    static QFont font16() { return AppFont::font(16, QFont::Bold); }
    bool hitButton(const QPoint &pos) const override
    {
        // QAbstractButton asks this before it takes a press. In a session a press on the text does
        // nothing, so a run can't be stopped by touching the pill beside the circle.
        return m_session ? stopRect().contains(pos) : rect().contains(pos);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        // The 1 px inset keeps the border line and its smoothed edge inside the widget, where they
        // aren't clipped.
        pill.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 26, 26);
        if (m_session) {
            const bool dark = DesignTokens::isDark();
            p.fillPath(pill, withOpacity(DesignTokens::cardColor(dark), 0.92));
            p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
            p.drawPath(pill);
            p.setFont(AppFont::font(14, QFont::DemiBold));
            p.setPen(DesignTokens::mainText(dark));
            // The width given here equals the text width measured in the constructor with the
            // larger 16 font, so the 14 font fits.
            TextPaint::draw(p, QRectF(48, 0, width() - 100, height()), Qt::AlignVCenter, text());
            // Without this the circle would be outlined with the text pen set above.
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(ReadingPalette::stopRed(), 0.1));
            p.drawEllipse(stopRect());
            AppIcon::paint(p, Icons::stop, QRectF(stopRect()).adjusted(6, 6, -6, -6), ReadingPalette::stopRed());
            return;
        }
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, DesignTokens::primary());
        g.setColorAt(1, DesignTokens::secondary());
        p.fillPath(pill, g);
        AppIcon::paint(
            p, m_completed ? Icons::refresh : Icons::play_arrow, QRectF(20, 14, 24, 24), ReadingPalette::white());
        p.setFont(font16());
        p.setPen(ReadingPalette::white());
        TextPaint::draw(p, QRectF(50, 0, width() - 50, height()), Qt::AlignVCenter, text());
    }

private:
    bool m_session;
    bool m_completed;
};

QLabel *detailPageLabel(const QString &text, qreal px, QFont::Weight weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, AppFont::font(px, weight), px);
    // HexArgb keeps the alpha of the colour, which the default colour name drops. The colour is
    // fixed here, so a theme change needs a new label.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

} // namespace

ReadingDetailPage::ReadingDetailPage(ReadingDetailController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ReadingDetailPage"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    // A null controller is accepted: nothing is bound and the page stays on the loading view.
    if (m_controller) {
        fw::bindView(
            this, { m_controller->article.notifier(), m_controller->paragraphs.notifier() }, [this] { rebuild(); });
        fw::bindView(this,
            { m_controller->isIntensivePlayerOpen.notifier(), m_controller->isReadingSession.notifier(),
                m_controller->isCompleted.notifier() },
            [this] { rebuildFloating(); });
    }
    // Labels take their theme colours when they are built, so repainting alone would leave the old
    // ones.
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
    // The first build, needed also when there is no controller to bind to.
    rebuild();
}

bool ReadingDetailPage::isLargeSpace(const QSize &space, bool desktopWindow)
{
    // Both limits are strict: 900 x 700 is large, while 700 x 500 and 800 x 800 are not unless the
    // window is desktop class.
    return desktopWindow || (space.width() > 700 && space.width() > space.height());
}

QString ReadingDetailPage::appBarTitle(const QString &title)
{
    // A title of exactly 20 units stays whole; one of 21 is cut and gets the dots.
    if (title.size() <= titleLimit)
        return title;
    return Article::cutAtUnits(title, titleLimit) + QStringLiteral("...");
}

QString ReadingDetailPage::_getChineseParagraph(const QString &, const QString &contentTranslation, int index)
{
    // Static with this signature so that its address can be passed to each ArticleParagraphWidget
    // as the source of its translation.
    return ReadingDetailController::chineseParagraph(contentTranslation, index);
}

bool ReadingDetailPage::isDesktopWindow() const
{
    // A page without a parent is its own window, and until its first resize its width is only a
    // default. The application window is asked instead.
    const QWidget *w = window();
    if (w == this && !testAttribute(Qt::WA_Resized))
        w = fw::AppWindow::current();
    // With no other window to ask, the page's own width decides.
    return (w && w != this ? w->width() : width()) >= kDetailDesktopWidth;
}

ReadingDetailPage::Layout ReadingDetailPage::wantedLayout() const
{
    // Every other result therefore implies a live controller and a known article, which rebuild()
    // relies on when it dereferences both.
    if (!m_controller || !m_controller->article())
        return Layout::loading;
    // Built before the navigator places it, the page takes the size of the window it will fill:
    // built for the default size it was built a second time on its first resize.
    QSize space = size();
    if (!parentWidget() && !testAttribute(Qt::WA_Resized))
        if (const fw::AppWindow *window = fw::AppWindow::current())
            space = window->size();
    // Measured below the app bar, with the height kept from going negative. A 900 x 950 page
    // leaves 900 x 870, which is wider than high, so it gets the tablet layout although the whole
    // page is not large.
    const QSize body(space.width(), qMax(0, space.height() - appBarHeight));
    return isLargeSpace(body, isDesktopWindow()) ? Layout::tablet : Layout::phone;
}

void ReadingDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The view is replaced only when the kind of layout changes, so an ordinary resize keeps the
    // scroll position. The floating button is made anew in both cases, since its place depends on
    // the page size.
    if (wantedLayout() != m_layout)
        rebuild();
    else
        rebuildFloating();
}

void ReadingDetailPage::rebuild()
{
    // The old view leaves the layout and the page at once but is destroyed later, from the event
    // loop. A rebuild may be started from a signal of a widget inside it, which must survive until
    // that signal returns.
    if (m_view) {
        m_root->removeWidget(m_view);
        m_view->hide();
        m_view->setParent(nullptr);
        m_view->deleteLater();
        m_view = nullptr;
    }
    // Set before building, because rebuildFloating() reads it at the end and resizeEvent()
    // compares against it.
    m_layout = wantedLayout();
    if (m_layout == Layout::loading) {
        auto *loading = new QWidget;
        auto *column = new QVBoxLayout(loading);
        column->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::large, QStringLiteral("正在加载文章...")),
            0, Qt::AlignCenter);
        m_view = loading;
    } else {
        // Safe to dereference because the layout isn't loading. The copy keeps the build on one
        // article even if the controller's value changes.
        const Article article = *m_controller->article();
        auto *frame = new QWidget;
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The button callback holds a guarded pointer, so a click after the controller is gone
        // does nothing.
        QPointer<ReadingDetailController> c = m_controller;
        auto *intensive = new UnifiedAppBarButton(
            Icons::headphones,
            [c] {
                if (c)
                    c->toggleIntensivePlayer();
            },
            QStringLiteral("精听模式"));
        auto *settings = new UnifiedAppBarButton(
            Icons::settings, [this] { _showFontSettingsDialog(); }, QStringLiteral("阅读设置"));
        column->addWidget(AppBarFactory::standard(appBarTitle(article.title), { intensive, settings }));
        // The stretch gives the article all the height the app bar leaves.
        column->addWidget(buildArticleView(article, m_layout == Layout::tablet), 1);
        m_view = new AppBackground(frame);
    }
    m_root->addWidget(m_view);
    // Last, so that the button is raised above the view just added; it's a child of the page and
    // in no layout.
    rebuildFloating();
}

QWidget *ReadingDetailPage::buildArticleView(const Article &article, bool tablet)
{
    // The phone column carries the reading controls itself. Its tablet flag only widens spacing
    // and type, for page widths of 600 to 1199.
    if (!tablet)
        return buildScrollColumn(article, width() >= kDetailTabletWidth && width() < kDetailDesktopWidth, true);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Beside the sidebar the column goes without its own controls. Its stretch lets it take the
    // width the sidebar leaves.
    layout->addWidget(buildScrollColumn(article, true, false), 1);
    layout->addWidget(new ReadingDetailSidebar(article, m_controller));
    return row;
}

QWidget *ReadingDetailPage::buildScrollColumn(const Article &article, bool tablet, bool withControls)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("readingDetailScroll"));
    // The content follows the viewport's width, which is why the horizontal bar can be switched
    // off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(scroll);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    const int inset = tablet ? 24 : 16;
    column->setContentsMargins(inset, inset, inset, 0);
    column->setSpacing(0);
    column->addWidget(new ArticleHeroSection(article, tablet));
    column->addSpacing(tablet ? 20 : 16);
    if (withControls) {
        column->addWidget(new ReadingControlsWidget(article, tablet, m_controller, false));
        column->addSpacing(tablet ? 20 : 16);
    }
    const QStringList paragraphs = m_controller->paragraphs();
    // With no paragraphs the heading is left out too, so no title stands over an empty section.
    if (!paragraphs.isEmpty()) {
        auto *heading
            = detailPageLabel(QStringLiteral("正文内容"), tablet ? 20 : 18, QFont::Bold, DesignTokens::primary());
        heading->setObjectName(QStringLiteral("contentHeading"));
        column->addWidget(heading);
        column->addSpacing(tablet ? 16 : 12);
        for (int i = 0; i < paragraphs.size(); ++i) {
            column->addWidget(new ArticleParagraphWidget(
                paragraphs[i], i, article, tablet, m_controller, &ReadingDetailPage::_getChineseParagraph));
            column->addSpacing(tablet ? 24 : 20);
        }
    }
    column->addSpacing(tablet ? 24 : 20);
    column->addWidget(new RelatedArticlesWidget(tablet, m_controller));
    column->addSpacing(tablet ? 40 : 32);
    // Takes up the spare height of a short article, so the sections stay at the top instead of
    // spreading.
    column->addStretch(1);
    scroll->setWidget(content);
    // setWidget turns the background on; the page background shows through.
    content->setAutoFillBackground(false);
    // The article column is the one the read-aloud keeps the spoken paragraph in view on.
    if (m_controller)
        m_controller->scrollController.attach(scroll);
    // Dragging the scroll bar is the user's scrolling; the controller's own scrolling is not.
    QPointer<ReadingDetailController> c = m_controller;
    // While the handle is held, _scrollToCurrentParagraph() returns early, so automatic scrolling
    // doesn't pull against the user's hand.
    connect(scroll->verticalScrollBar(), &QScrollBar::sliderPressed, this, [c] {
        if (c)
            c->isUserScrolling.set(true);
    });
    connect(scroll->verticalScrollBar(), &QScrollBar::sliderReleased, this, [c] {
        if (c)
            c->isUserScrolling.set(false);
    });
    return scroll;
}

bool ReadingDetailPage::hasFloatingButton() const
{
    // Asks whether the button itself was hidden, not whether it is on screen, so the answer holds
    // before the page is shown.
    return m_floating && !m_floating->isHidden();
}

QString ReadingDetailPage::floatingText() const
{
    return hasFloatingButton() ? m_floatingText : QString();
}

void ReadingDetailPage::rebuildFloating()
{
    // Starts from nothing, so each early return below leaves a null pointer and an empty text,
    // meaning no button.
    delete m_floating;
    m_floating = nullptr;
    m_floatingText.clear();
    if (!m_controller || m_layout == Layout::loading || m_controller->isIntensivePlayerOpen())
        return;
    // Decided on the whole page's space: the layout below the app bar may differ.
    if (isLargeSpace(size(), isDesktopWindow()))
        return;
    auto *button = new DetailFloatingButton(m_controller->isReadingSession(), m_controller->isCompleted());
    button->setParent(this);
    button->setObjectName(QStringLiteral("readingFloatingButton"));
    m_floatingText = button->text();
    QPointer<ReadingDetailController> c = m_controller;
    // Captured as it was at building, so a click does what the label promised.
    const bool session = button->isSession();
    connect(button, &QAbstractButton::clicked, this, [c, session] {
        if (!c)
            return;
        // Neither task is awaited: the click returns at once and the controller's flags bring the
        // next button.
        if (session)
            fw::fireAndForget(c->stopAudio(), QStringLiteral("ReadingDetailPage.stop"));
        else if (c->article())
            fw::fireAndForget(c->readArticle(*c->article()), QStringLiteral("ReadingDetailPage.readArticle"));
    });
    m_floating = button;
    placeFloating();
    button->show();
    // A sibling of the view needs raising, or it could lie beneath it.
    button->raise();
}

void ReadingDetailPage::placeFloating()
{
    if (!m_floating)
        return;
    const bool tabletWindow = width() >= kDetailTabletWidth && width() < kDetailDesktopWidth;
    // The right margin is 32 in a tablet window and 16 otherwise. On an 800 x 900 page a 160 wide
    // button goes to x = 800 - 160 - 32 = 608 and y = 900 - 52 - 32 = 816.
    const int right = 16 + (tabletWindow ? 16 : 0);
    m_floating->move(width() - m_floating->width() - right, height() - m_floating->height() - 16 - 16);
}

void ReadingDetailPage::_showFontSettingsDialog()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // The sheet is shown by the window's modal layer, so without a window the request is dropped.
    if (!window || !m_controller)
        return;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    QColor barrier = ReadingPalette::black();
    barrier.setAlphaF(0.3f);
    options.barrierColor = barrier;
    options.maxHeightRatio = 0.9;
    fw::fireAndForget(window->modalLayer()->present(new FontSettingsSheet(m_controller), options),
        QStringLiteral("ReadingDetailPage.fontSettings"));
}
