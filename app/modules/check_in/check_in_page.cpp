/*
 * Picks and swaps the check-in screen, and draws the join screen with its poster and animated
 * button. The outer page derives a screen from the controller's state on each bound change and
 * replaces its single child only when that choice differs or the theme has switched. The join
 * screen runs a similar loop for its poster: a status change yields an address, a loading view
 * goes up, and the awaited image replaces it if the address is still current. The button keeps its
 * own frame loop while visible. Screens report nothing upwards; joining goes through the
 * controller, whose notifiers drive the next swap.
 */
#include "modules/check_in/check_in_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/network_image_cache.h"
#include "modules/check_in/check_in_content_page.h"
#include "modules/check_in/check_in_controller.h"
#include "modules/check_in/check_in_messages.h"
#include "modules/check_in/check_in_palette.h"
#include "utils/app_utils.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/plain_ui.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>

#include <cmath>

namespace {
constexpr int sideMargin = 24;
constexpr int bottomMargin = 44;
constexpr int buttonHeight = 60;
constexpr int glowRoom = 8;

/// The poster at the full width, its height following the picture.
class PosterImage : public QWidget {
public:
    explicit PosterImage(QImage image) : m_image(std::move(image))
    {
        setObjectName(QStringLiteral("posterImage"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounds up so that no fraction of the picture's height is lost: a 1080 x 1920 image at
        // width 360 gives 640. A null image has width 0 and gets height 0 instead of a division by
        // zero.
        return m_image.width() > 0 ? int(std::ceil(width * double(m_image.height()) / m_image.width())) : 0;
    }
    QSize sizeHint() const override { return { 360, heightForWidth(360) }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_image);
    }

private:
    QImage m_image;
};
} // namespace

JoinButton::JoinButton(QWidget *parent) : QAbstractButton(parent), m_startMs(fw::Clock::instance().nowMs())
{
    setObjectName(QStringLiteral("joinButton"));
    setText(QStringLiteral("立即参与挑战"));
    setCursor(Qt::PointingHandCursor);
    // 60 + 2 * 8 = 76 high. The pill grows to 60 * 1.02 = 61.2 at its largest, so the extra room
    // keeps it from being clipped at the widget's edge.
    setFixedHeight(buttonHeight + 2 * glowRoom);
}

double JoinButton::breathingValue(qint64 ms)
{
    // One cycle is 4000 ms: 2000 up, then 2000 back down. At 1000 ms `forward` is 0.5, the curve
    // gives 0.5 and the result is 1.00; at 3000 ms it is 2.0 - 1.5 = 0.5, the same scale on the
    // way back. At 500 ms the easing turns 0.25 into 0.125, so the scale is 0.985.
    const qint64 cycle = ms % (2 * breathMs);
    const double forward = cycle < breathMs ? double(cycle) / breathMs : 2.0 - double(cycle) / breathMs;
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    return 0.98 + 0.04 * curve.valueForProgress(forward);
}

double JoinButton::glowOpacity(double v, bool first)
{
    // Over the breathing range `raw` runs from 0.4 at 0.98 to 0.5 at 1.02. The first glow takes
    // 0.5 as it is, while the second is capped at 0.4.
    const double raw = (v - 0.98) * 2.5 + 0.4;
    return first ? std::clamp(raw, 0.3, 0.6) : std::clamp(raw, 0.2, 0.4);
}

void JoinButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    scheduleFrame();
}

void JoinButton::scheduleFrame()
{
    // At most one frame is pending, so repeated show events can't start parallel loops. The flag
    // is cleared before the visibility test, which lets the loop end while hidden and `showEvent`
    // start it again.
    if (m_frameQueued)
        return;
    m_frameQueued = true;
    fw::Clock::instance().singleShot(16, this, [this] {
        m_frameQueued = false;
        if (!isVisible())
            return;
        update();
        scheduleFrame();
    });
}

void JoinButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double v = breathingValue(fw::Clock::instance().nowMs() - m_startMs);
    const QRectF base(glowRoom, glowRoom, width() - 2 * glowRoom, buttonHeight);
    // Scaling works from the origin, so the centre is moved there and back; without this the pill
    // would drift sideways as it breathes. Everything painted below scales with it.
    painter.translate(base.center());
    painter.scale(v, v);
    painter.translate(-base.center());
    const QColor gold = CheckInPalette::rgba(CheckInPalette::gold);
    const QColor orange = CheckInPalette::rgba(CheckInPalette::goldEnd);
    // Two soft glows under the pill.
    for (int pass = 0; pass < 2; ++pass) {
        QColor glow = pass == 0 ? gold : orange;
        glow.setAlphaF(float(glowOpacity(v, pass == 0) * 0.35));
        const qreal spread = pass == 0 ? 2 : 1;
        const qreal dy = pass == 0 ? 6 : 4;
        // The rings are filled shapes drawn from the largest to the smallest, so their translucent
        // fills add up towards the middle and the glow fades outwards. At the peak scale each ring
        // of the first pass has opacity 0.5 * 0.35 = 0.175.
        for (int ring = 3; ring >= 1; --ring) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            const QRectF r = base.adjusted(-spread - ring, -spread - ring + dy, spread + ring, spread + ring + dy);
            painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
    }
    QLinearGradient fill(base.topLeft(), base.bottomRight());
    fill.setColorAt(0, gold);
    fill.setColorAt(1, orange);
    QPainterPath pill;
    pill.addRoundedRect(base, 30, 30);
    painter.fillPath(pill, fill);
    const QColor white = CheckInPalette::rgba(CheckInPalette::white);
    QFont font = AppFont::font(19, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    // Trophy box 32, gap 10, text, gap 8, arrow 20. With a text 120 wide the row is 190, so it
    // starts 95 left of the centre. The steps of `x` below (42, then the text width + 8) must
    // match these parts, or the row is no longer centred.
    const qreal total = 32 + 10 + textWidth + 8 + 20;
    qreal x = base.center().x() - total / 2;
    const qreal cy = base.center().y();
    QPainterPath box;
    box.addRoundedRect(QRectF(x, cy - 16, 32, 32), 8, 8);
    painter.fillPath(box, CheckInPalette::alpha(CheckInPalette::white, 0.2));
    AppIcon::paint(painter, Icons::emoji_events, QRectF(x + 6, cy - 10, 20, 20), white);
    x += 42;
    painter.setFont(font);
    painter.setPen(CheckInPalette::alpha(CheckInPalette::black, 0.25));
    // The dark copy, shifted by one pixel right and down, goes first so that the white text covers
    // it and leaves only a shadow.
    TextPaint::draw(
        painter, QRectF(x + 1, base.top() + 1, textWidth + 2, base.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    painter.setPen(white);
    TextPaint::draw(
        painter, QRectF(x, base.top(), textWidth + 2, base.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + 8;
    AppIcon::paint(
        painter, Icons::arrow_forward, QRectF(x, cy - 10, 20, 20), CheckInPalette::alpha(CheckInPalette::white, 0.9));
}

CheckInIntroPage::CheckInIntroPage(CheckInController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("CheckInIntroPage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, CheckInPalette::rgba(CheckInPalette::black));
    setPalette(p);
    // The host is created before the two buttons, and posters are put inside it, so a new poster
    // doesn't cover them. None of the three is in a layout; `resizeEvent` places them.
    m_posterHost = new QWidget(this);
    PlainUi::vbox(m_posterHost);
    auto *back = new GlyphButton(Icons::arrow_back, 24, CheckInPalette::rgba(CheckInPalette::white), 40, this);
    back->setObjectName(QStringLiteral("introBack"));
    connect(back, &GlyphButton::clicked, this, [] { fw::Navigator::instance().back(); });
    m_back = back;
    m_join = new JoinButton(this);
    connect(m_join, &QAbstractButton::clicked, this, [this] { _handleJoin(); });
    showPoster();
    if (m_controller)
        fw::bindView(this, { m_controller->activityStatus.notifier() }, [this] { showPoster(); });
}

QWidget *CheckInIntroPage::_buildPlaceholder()
{
    auto *box = PlainUi::panel(RoundedPanel::diagonalGradient({ CheckInPalette::rgba(CheckInPalette::introSlate),
                                   CheckInPalette::rgba(CheckInPalette::black) }),
        0, QBoxLayout::TopToBottom, {}, 12);
    box->setObjectName(QStringLiteral("posterPlaceholder"));
    auto *column = PlainUi::boxOf(box);
    column->addStretch(1);
    column->addWidget(
        new GlyphIcon(Icons::broken_image, 64, CheckInPalette::alpha(CheckInPalette::white, 0.2)), 0, Qt::AlignHCenter);
    column->addWidget(PlainUi::label(QStringLiteral("活动海报无法显示"), 16, QFont::Normal,
        CheckInPalette::alpha(CheckInPalette::white, 0.5), Qt::AlignCenter));
    column->addWidget(PlainUi::label(QStringLiteral("(无法显示海报)"), 12, QFont::Normal,
        CheckInPalette::alpha(CheckInPalette::white, 0.3), Qt::AlignCenter));
    column->addStretch(1);
    return box;
}

void CheckInIntroPage::setPosterWidget(QWidget *widget, PosterState state)
{
    // The old view leaves the layout at once but is destroyed only when control is back in the
    // event loop. Adding the new one makes the host its owner.
    if (m_poster) {
        m_posterHost->layout()->removeWidget(m_poster);
        m_poster->deleteLater();
    }
    m_poster = widget;
    m_state = state;
    m_posterHost->layout()->addWidget(widget);
}

void CheckInIntroPage::showPoster()
{
    const std::optional<ActivityStatus> status = m_controller ? m_controller->activityStatus() : std::nullopt;
    const QString link = status && status->rulesLink ? *status->rulesLink : QString();
    if (link.isEmpty()) {
        // Clearing the address also makes a load still under way fail its address check below, so
        // its picture can't replace the placeholder.
        m_address.clear();
        setPosterWidget(_buildPlaceholder(), PosterState::placeholder);
        return;
    }
    const QString address = AppUtils::appendHost(link);
    // A repeated status with the same link neither restarts a running load nor rebuilds a shown
    // poster. After a failed load the state is `placeholder`, so the next status change tries the
    // same address again.
    if (address == m_address && m_state != PosterState::placeholder)
        return;
    m_address = address;
    auto *loading = new QWidget;
    auto *column = PlainUi::vbox(loading);
    column->addStretch(1);
    column->addWidget(
        new LoadingAnimation(LoadingType::gif, LoadingSize::medium, std::nullopt, DesignTokens::primary()), 0,
        Qt::AlignHCenter);
    column->addStretch(1);
    setPosterWidget(loading, PosterState::loading);
    QPointer<CheckInIntroPage> self(this);
    // The page and address are passed as arguments because a coroutine copies its parameters into
    // its own frame. Captures would live in the temporary lambda, which is gone before the load
    // resumes.
    fw::fireAndForget(
        [](QPointer<CheckInIntroPage> page, QString url) -> QCoro::Task<> {
            QCoro::Task<ImageLoadResult> load = NetworkImageCache::instance().load(QUrl(url));
            const ImageLoadResult result = co_await std::move(load);
            // During the wait the page may have been deleted, which nulls the QPointer, or given
            // another address; either way this result is dropped.
            if (!page || page->m_address != url)
                co_return;
            if (!result.ok()) {
                page->setPosterWidget(_buildPlaceholder(), PosterState::placeholder);
                co_return;
            }
            auto *image = new PosterImage(result.image);
            auto *holder = new QWidget;
            auto *col = PlainUi::vbox(holder);
            col->addWidget(image);
            // 44 + 60 + 24 = 128 of empty space, so the poster's end can be scrolled clear of the
            // pinned button with 24 to spare.
            col->addSpacing(bottomMargin + buttonHeight + 24);
            QScrollArea *scroll = makeBouncingScrollArea(holder);
            scroll->setObjectName(QStringLiteral("posterScroll"));
            page->setPosterWidget(scroll, PosterState::shown);
        }(self, address),
        QStringLiteral("CheckInIntroPage.poster"));
}

void CheckInIntroPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_posterHost->setGeometry(rect());
    m_back->move(8, 8);
    m_back->raise();
    const int h = m_join->height();
    // The widget is larger than the pill by `glowRoom` on each side, so that is subtracted to put
    // the visible pill on the margins. In a 360 x 800 page the widget starts at (16, 688) and is
    // 328 wide; the pill starts at (24, 696), is 312 wide and ends 44 above the bottom.
    m_join->setGeometry(sideMargin - glowRoom, height() - bottomMargin - buttonHeight - glowRoom,
        width() - 2 * (sideMargin - glowRoom), h);
    m_join->raise();
}

void CheckInIntroPage::_handleJoin()
{
    if (!m_controller)
        return;
    // Without the activity's data this tap only shows a hint and starts a reload; the user has to
    // tap again to join.
    if (!m_controller->activityInfo()) {
        CheckInMessages::show(QStringLiteral("提示"), QStringLiteral("数据加载中，请稍后再试"),
            CheckInMessages::Look{ CheckInPalette::neutralFill() });
        fw::fireAndForget(m_controller->cargarActivityInfo(), QStringLiteral("CheckInIntroPage.reload"));
        return;
    }
    fw::fireAndForget(m_controller->joinChallenge(), QStringLiteral("CheckInIntroPage.join"));
}

CheckInPage::Screen CheckInPage::chooseScreen(const CheckInController &c)
{
    const std::optional<ActivityInfo> &info = c.activityInfo();
    if (!info)
        return Screen::skeleton;
    const bool joined = info->partStatus == PartStatus::joinCompleted;
    // Holds a participant on the skeleton only during the first load of the challenge. A refresh
    // with a detail already present keeps the content page, and so does a finished load that
    // brought none. For someone who hasn't joined, the loading flag doesn't matter.
    if (c.isLoading() && joined && !c.challengeDetail())
        return Screen::skeleton;
    return joined ? Screen::content : Screen::intro;
}

CheckInPage::CheckInPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CheckInPage"));
    m_controller = fw::Container::instance().tryFind<CheckInController>();
    m_layout = PlainUi::vbox(this);
    sync();
    if (m_controller)
        fw::bindView(this,
            { m_controller->isLoading.notifier(), m_controller->activityInfo.notifier(),
                m_controller->challengeDetail.notifier() },
            [this] { sync(); });
    // The screens take the theme's colours when built: a switch builds the shown one again.
    ThemeWatch::onThemeChanged(this, [this] {
        // Clearing the flag gets past the early return in `sync`, which would otherwise keep the
        // old page because the screen is unchanged.
        m_built = false;
        sync();
    });
}

void CheckInPage::sync()
{
    const Screen next = m_controller ? chooseScreen(*m_controller) : Screen::skeleton;
    // Keeps the page, with whatever state it holds, while the choice stays the same. `m_built` is
    // needed because `m_screen` starts as `skeleton`: without it a first choice of `skeleton`
    // would build nothing.
    if (m_built && next == m_screen)
        return;
    m_built = true;
    m_screen = next;
    QWidget *page = nullptr;
    switch (next) {
    case Screen::skeleton:
        page = new CheckInSkeletonPage;
        break;
    case Screen::content:
        page = new CheckInContentPage(m_controller);
        break;
    case Screen::intro:
        page = new CheckInIntroPage(m_controller);
        break;
    }
    if (m_current) {
        m_layout->removeWidget(m_current);
        // Deletion waits for the event loop, so the old page is hidden now to keep it from showing
        // beside the new one.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = page;
    m_layout->addWidget(page);
}
