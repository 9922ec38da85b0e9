/*
 * Shows the station being played on a full page: a pager of station covers, signal pills, a
 * waveform or failure text, and the playback controls. The page holds little state of its own;
 * user actions go to the controller, whose observables then call _rebuild or, for the sleep timer,
 * the lighter _refreshControls. The pager reports only moves made by the user, through
 * userMovedTo, while moves that follow the controller are animated silently, so the two do not set
 * each other off. The page also works without a controller and then shows the empty text.
 */
#include "modules/radio/radio_detail_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/radio/models/radio_category_palette.h"
#include "modules/radio/radio_controller.h"
#include "modules/radio/services/radio_sleep_timer_service.h"
#include "modules/radio/views/radio_legal_disclaimer_dialog.h"
#include "modules/radio/views/radio_sleep_timer_dialog.h"
#include "modules/radio/views/radio_style.h"
#include "modules/radio/views/radio_waveform_visualizer.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/progress_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The 72 px white play button with a glow in the category colour.
class DetailPlayButton : public QWidget {
public:
    // The widget is 92 px wide to leave a 10 px ring for the glow around the 72 px disc. The 24 px
    // spinner at 34 is centred on the same point, 46.
    explicit DetailPlayButton(QPointer<RadioController> controller) : m_controller(std::move(controller))
    {
        setObjectName(QStringLiteral("radioDetailPlay"));
        setFixedSize(92, 92);
        setCursor(Qt::PointingHandCursor);
        m_spinner = new ProgressSpinner(24, 2.5, RadioStyle::grey(), this);
        m_spinner->move(34, 34);
        // Lets clicks pass through the spinner to the button, so a tap still counts while loading.
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    std::function<void()> onTap;
    bool showsLoading() const { return m_loading; }
    // Takes the whole look in one call and keeps it for paintEvent; the spinner is a child widget
    // that paints itself, so it is shown and coloured here.
    void refresh(const QColor &colour, bool loading, bool playing)
    {
        m_colour = colour;
        m_loading = loading;
        m_playing = playing;
        m_spinner->setVisible(loading);
        m_spinner->setArcColor(colour);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The radius of 46 reaches the widget's edge. Full glow lasts to 0.7 of it, about 32 px,
        // which the white disc of radius 36 covers; only the fading part shows outside.
        QRadialGradient glow(QRectF(rect()).center(), 46);
        glow.setColorAt(0.7, RadioStyle::withAlpha(m_colour, 0.45));
        glow.setColorAt(1.0, RadioStyle::withAlpha(m_colour, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QRectF(rect()));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(10, 10, 72, 72));
        // While loading the spinner takes the place of the glyph.
        if (!m_loading)
            AppIcon::paint(p, m_playing ? Icons::pause : Icons::play_arrow, QRectF(28, 28, 36, 36), m_colour);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the button cancels the tap, and the handler may be unset.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

private:
    QPointer<RadioController> m_controller;
    ProgressSpinner *m_spinner = nullptr;
    QColor m_colour = Qt::white;
    bool m_loading = false;
    bool m_playing = false;
};

/// A signal pill: its icon, then its text, on a rounded tinted ground.
QWidget *signalPill(IconName icon, QLabel *label, const QColor &colour, const QColor &background, bool mono)
{
    QFont font = AppFont::font(12, QFont::Bold);
    if (mono)
        font.setFamilies({ QStringLiteral("Courier"), QStringLiteral("monospace") });
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; }").arg(colour.name(QColor::HexArgb)));
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("radioSignalPill"));
    // The rule is bound to the object name because QLabel is itself a QFrame: a bare QFrame
    // selector would also give the label inside a ground and rounded corners.
    pill->setStyleSheet(QStringLiteral("QFrame#radioSignalPill { background: %1; border-radius: 12px; }")
                            .arg(background.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    row->addWidget(new GlyphIcon(icon, 14, colour), 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return pill;
}

} // namespace

// Two values carry the position: `m_page` is the page settled on or headed for, `m_offset` the
// fractional place drawn now. An offset of 1.5 shows halves of pages 1 and 2. Strong focus lets
// the arrow keys work after a click or a tab.
RadioStationPager::RadioStationPager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RadioStationPager"));
    setFocusPolicy(Qt::StrongFocus);
    m_animation = new QPropertyAnimation(this, "offset", this);
    m_animation->setDuration(followMs);
    m_animation->setEasingCurve(QEasingCurve::OutQuart);
}

void RadioStationPager::setStations(const QList<RadioStation> &stations)
{
    m_stations = stations;
    // Keeps the page inside a shorter list; an empty list gives 0. The offset is not touched, so a
    // refresh of the list during a slide does not cut the slide short.
    m_page = std::clamp(m_page, 0, std::max(0, int(stations.size()) - 1));
    update();
}

void RadioStationPager::jumpTo(int page)
{
    // A running animation would overwrite the new offset at its next step, so it is stopped first.
    m_animation->stop();
    m_page = std::clamp(page, 0, std::max(0, int(m_stations.size()) - 1));
    m_offset = m_page;
    update();
}

void RadioStationPager::animateTo(int page)
{
    page = std::clamp(page, 0, std::max(0, int(m_stations.size()) - 1));
    // The page is set to the target at once, before the slide ends. Two quick steps from page 2
    // therefore lead to 4, not twice to 3.
    m_page = page;
    m_animation->stop();
    // Starts from what is drawn now, so a slide that interrupts another, or follows a drag, goes
    // on without a jump.
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(qreal(page));
    m_animation->start();
}

void RadioStationPager::swipeTo(int page)
{
    // Out-of-range targets are dropped rather than clamped, so a step past either end neither
    // moves nor reports anything.
    if (page < 0 || page >= m_stations.size())
        return;
    animateTo(page);
    // The one place that reports a move; jumpTo and animateTo stay silent, which lets the page
    // follow the controller without selecting the station again.
    Q_EMIT userMovedTo(page);
}

bool RadioStationPager::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void RadioStationPager::setOffset(qreal offset)
{
    m_offset = offset;
    update();
}

// Draws one page from top to bottom: cover, category icon, name of at most two lines, category
// tag. The parts hang on each other's edges, so moving the cover moves the rest.
void RadioStationPager::paintStation(QPainter &p, const RadioStation &station, const QRectF &box) const
{
    const QColor colour = RadioStyle::detailColor(station.category);
    const qreal side = isTablet ? 240 : 180;
    const qreal nameH = isTablet ? 76 : 60;
    // Height of the whole stack, used to centre it: 180 + 24 + 60 + 12 + 26 = 302, or 378 on a
    // tablet. In a box 400 high the phone layout starts 49 px down; a box that is too low starts
    // at its top.
    const qreal total = side + 24 + nameH + 12 + 26;
    const qreal top = box.top() + std::max<qreal>(0, (box.height() - total) / 2);
    const QRectF cover(box.center().x() - side / 2, top, side, side);
    p.setPen(QPen(RadioStyle::white(0.08), 1));
    p.setBrush(RadioStyle::detailCover());
    p.drawRoundedRect(cover, 30, 30);
    // The gradient ends at half the cover's height, and below that it stays fully transparent, so
    // only the upper half shines.
    QLinearGradient sheen(cover.topLeft(), QPointF(cover.left(), cover.center().y()));
    sheen.setColorAt(0, RadioStyle::white(0.1));
    sheen.setColorAt(1, RadioStyle::white(0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(cover, 30, 30);
    // An inset of 0.28 on each side leaves the icon 44 % of the cover, about 79 px of 180.
    AppIcon::paint(p, RadioStyle::detailIcon(station.category),
        cover.adjusted(side * 0.28, side * 0.28, -side * 0.28, -side * 0.28), colour);

    const QFont nameFont = AppFont::font(isTablet ? 28 : 22, QFont::Bold);
    p.setFont(nameFont);
    p.setPen(Qt::white);
    const QRectF nameBox(box.left() + 24, cover.bottom() + 24, box.width() - 48, nameH);
    const QFontMetrics metrics(nameFont);
    QString name = station.displayName();
    // A name is shortened only if its wrapped text is too high for the box. It is then elided to
    // two line widths less 20 px, which leaves some room for the word wrap: a 312 px box allows
    // 604 px of text.
    if (metrics.boundingRect(nameBox.toRect(), Qt::AlignHCenter | Qt::TextWordWrap, name).height() > nameH)
        name = metrics.elidedText(name, Qt::ElideRight, int(nameBox.width() * 2 - 20));
    TextPaint::draw(p, nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);

    const QString label = RadioCategoryHelper::getLabel(station.category);
    const QFont tagFont = AppFont::font(13, QFont::Bold);
    p.setFont(tagFont);
    // 12 px of padding on each side; the corner radius of 13 is half the height of 26, which makes
    // the ends round.
    const qreal tagW = QFontMetrics(tagFont).horizontalAdvance(label) + 24;
    const QRectF tag(box.center().x() - tagW / 2, nameBox.bottom() + 12, tagW, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(RadioStyle::withAlpha(colour, 0.2));
    p.drawRoundedRect(tag, 13, 13);
    p.setPen(colour);
    TextPaint::draw(p, tag, Qt::AlignCenter, label);
}

void RadioStationPager::paintEvent(QPaintEvent *)
{
    if (m_stations.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At most two pages can be in view: the one at the whole part of the offset and the next. With
    // offset 1.25 and width 400, page 1 is drawn at -100 and page 2 at 300.
    const int first = std::max(0, int(std::floor(m_offset)));
    for (int i = first; i <= first + 1 && i < m_stations.size(); ++i) {
        const qreal x = (i - m_offset) * width();
        // At a whole offset the second page lies exactly one width away and is skipped.
        if (x <= -width() || x >= width())
            continue;
        paintStation(p, m_stations.at(i), QRectF(x, 0, width(), height()));
    }
}

void RadioStationPager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Pressing holds a moving pager where it is, and the drag then goes on from that offset.
    m_animation->stop();
    m_dragStartX = event->position().x();
    m_dragStartOffset = m_offset;
}

void RadioStationPager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragStartX || width() <= 0)
        return;
    // Measured in page widths, positive when dragging to the left: from 300 to 200 in a 400 px
    // pager is 0.25, towards the next page.
    const qreal delta = (*m_dragStartX - event->position().x()) / width();
    // The clamp stops the drag at the first and last station.
    setOffset(std::clamp(m_dragStartOffset + delta, 0.0, qreal(std::max(0, int(m_stations.size()) - 1))));
}

void RadioStationPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragStartX)
        return;
    // Taken from the pointer's whole way since the press, not from the clamped offset.
    const qreal delta = width() > 0 ? (*m_dragStartX - event->position().x()) / width() : 0;
    m_dragStartX.reset();
    // More than a fifth of the width turns the page, and by one page however long the drag was. At
    // width 400 that is a drag of over 80 px.
    int target = m_page;
    if (delta > 0.2)
        target = m_page + 1;
    else if (delta < -0.2)
        target = m_page - 1;
    // A short drag, or one past either end, slides back to the current page and reports nothing.
    if (target != m_page && target >= 0 && target < m_stations.size())
        swipeTo(target);
    else
        animateTo(m_page);
}

// Other keys go to the base class, which leaves them unaccepted so that parent widgets can handle
// them.
void RadioStationPager::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right)
        swipeTo(m_page + 1);
    else if (event->key() == Qt::Key_Left)
        swipeTo(m_page - 1);
    else
        QWidget::keyPressEvent(event);
}

// Builds the widgets once and connects them; what they show is set later by _rebuild and
// _refreshControls. Controller and timer may each be null, so the handlers and bindings here check
// for them.
RadioDetailPage::RadioDetailPage(QWidget *parent)
    : QWidget(parent), m_controller(RadioController::to()), m_timer(RadioSleepTimerService::to())
{
    setObjectName(QStringLiteral("RadioDetailPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 0);
    auto *back = new GlyphButton(Icons::arrow_back, 24, Qt::white, 44);
    back->setObjectName(QStringLiteral("radioDetailBack"));
    connect(back, &GlyphButton::clicked, this, [] { fw::Navigator::instance().back(); });
    bar->addWidget(back);
    bar->addStretch(1);
    m_sleep = new GlyphButton(RadioIcons::nightlight, 24, Qt::white, 44);
    m_sleep->setObjectName(QStringLiteral("radioDetailSleep"));
    m_sleep->setToolTip(QStringLiteral("睡眠定时器"));
    connect(m_sleep, &GlyphButton::clicked, this, [] { RadioSleepTimerDialog::show(); });
    // A child of the sleep button, so it moves and hides with it. At 8 px square, a radius of 4
    // makes it a circle.
    m_sleepDot = new QWidget(m_sleep);
    m_sleepDot->setFixedSize(8, 8);
    m_sleepDot->move(30, 8);
    m_sleepDot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(DesignTokens::error().name()));
    bar->addWidget(m_sleep);
    auto *info = new GlyphButton(Icons::info_outline, 24, Qt::white, 44);
    info->setObjectName(QStringLiteral("radioDetailInfo"));
    connect(info, &GlyphButton::clicked, this, [] { RadioLegalDisclaimerDialog::show(); });
    bar->addWidget(info);
    column->addLayout(bar);

    m_empty = new QLabel(QStringLiteral("暂无电台"));
    m_empty->setObjectName(QStringLiteral("radioDetailEmpty"));
    static_cast<QLabel *>(m_empty)->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(RadioCategoryPalette::onFill).name()));
    AppFont::setScaledFont(m_empty, 16);
    column->addWidget(m_empty, 1);

    // Shares the column with the empty text at equal stretch; _rebuild shows just one of the two.
    m_body = new QWidget;
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 4, 0, 24);
    body->setSpacing(0);
    auto *signal = new QHBoxLayout;
    signal->addStretch(1);
    auto *stereo = new QLabel(QStringLiteral("STEREO"));
    stereo->setObjectName(QStringLiteral("radioSignalStereo"));
    m_stereoPillBox = signalPill(RadioIcons::sensors, stereo, RadioStyle::stereoGreen(), RadioStyle::black(0.6), false);
    signal->addWidget(m_stereoPillBox);
    signal->addSpacing(8);
    m_timerPill = new QLabel;
    m_timerPill->setObjectName(QStringLiteral("radioSignalTimer"));
    m_timerPillBox = signalPill(Icons::timer, m_timerPill, Qt::white, DesignTokens::primary(), true);
    signal->addWidget(m_timerPillBox);
    signal->addStretch(1);
    body->addLayout(signal);
    m_pager = new RadioStationPager;
    body->addWidget(m_pager, 1);
    connect(m_pager, &RadioStationPager::userMovedTo, this, [this](int page) {
        // Noted before the station is selected: when the controller then announces the new
        // station, _rebuild finds the index unchanged and starts no second slide.
        _currentIndex = page;
        // The page number is checked against the controller's own list, since that list is the one
        // read here.
        if (m_controller && page < m_controller->stations.size())
            fw::fireAndForget(m_controller->selectStation(m_controller->stations.value().at(page)),
                QStringLiteral("RadioDetailPage.swipe"));
    });
    // The fixed height keeps the controls from shifting when the waveform is replaced or the
    // failure text appears.
    auto *waveHost = new QWidget;
    waveHost->setFixedHeight(40);
    m_waveSlot = new QVBoxLayout(waveHost);
    m_waveSlot->setContentsMargins(0, 0, 0, 0);
    // Where the waveform would move, a failed connection says why nothing plays.
    m_failure = new QLabel;
    m_failure->setObjectName(QStringLiteral("radioDetailFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setFont(AppFont::font(14, QFont::DemiBold));
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(RadioStyle::failureText().name()));
    m_failure->hide();
    m_waveSlot->addWidget(m_failure);
    body->addWidget(waveHost);
    body->addSpacing(24);
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(24, 0, 24, 0);
    m_favorite = new GlyphButton(Icons::favorite_border, 24, RadioStyle::withAlpha(Qt::white, 0.54), 48);
    m_favorite->setObjectName(QStringLiteral("radioDetailFavorite"));
    connect(m_favorite, &GlyphButton::clicked, this, [this] {
        if (m_controller && m_controller->currentStation.value())
            m_controller->toggleFavorite(*m_controller->currentStation.value());
    });
    auto *previous = new GlyphButton(Icons::skip_previous, 32, Qt::white, 52);
    previous->setObjectName(QStringLiteral("radioDetailPrevious"));
    connect(previous, &GlyphButton::clicked, this, [this] { _switchToPreviousStation(); });
    auto *play = new DetailPlayButton(m_controller);
    play->onTap = [this] { onPlayButton(); };
    m_play = play;
    auto *next = new GlyphButton(Icons::skip_next, 32, Qt::white, 52);
    next->setObjectName(QStringLiteral("radioDetailNext"));
    connect(next, &GlyphButton::clicked, this, [this] { _switchToNextStation(); });
    auto *list = new GlyphButton(Icons::menu, 24, RadioStyle::withAlpha(Qt::white, 0.54), 48);
    list->setObjectName(QStringLiteral("radioDetailList"));
    connect(list, &GlyphButton::clicked, this, [] { fw::Navigator::instance().back(); });
    // A stretch before each button and one after the last spread the five evenly.
    for (QWidget *w : QList<QWidget *>{ m_favorite, previous, play, next, list }) {
        controls->addStretch(1);
        controls->addWidget(w, 0, Qt::AlignVCenter);
    }
    controls->addStretch(1);
    body->addLayout(controls);
    column->addWidget(m_body, 1);

    if (m_controller) {
        const int first = _indexOfCurrent();
        _currentIndex = first < 0 ? 0 : first;
        // The stations must be set before the jump, because jumpTo clamps to the pager's list and
        // would give 0 while it is empty.
        m_pager->setStations(m_controller->stations.value());
        m_pager->jumpTo(_currentIndex);
        // Any of these four changes leads to a full _rebuild, while the timer, whose remaining
        // seconds change often, only refreshes the controls.
        fw::bindView(this,
            { m_controller->stations.notifier(), m_controller->currentStation.notifier(),
                m_controller->playbackState.notifier(), m_controller->favoriteStationIds.notifier() },
            [this] { _rebuild(); });
    }
    if (m_timer)
        fw::bindView(this, { m_timer->isActive.notifier(), m_timer->remainingSeconds.notifier() },
            [this] { _refreshControls(); });
    // Sets the first view, with or without a controller.
    _rebuild();
}

// Finds the current station by id, since its other fields, such as the address, may differ from
// the list entry. Gives -1 when there is no current station or the list lacks it.
int RadioDetailPage::_indexOfCurrent() const
{
    if (!m_controller || !m_controller->currentStation.value())
        return -1;
    const QString id = m_controller->currentStation.value()->id;
    const QList<RadioStation> &list = m_controller->stations.value();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).id == id)
            return i;
    return -1;
}

void RadioDetailPage::_rebuild()
{
    // All three cases show the empty text; past this point a current station is certain to exist.
    const bool none = !m_controller || m_controller->stations.isEmpty() || !m_controller->currentStation.value();
    m_empty->setVisible(none);
    m_body->setVisible(!none);
    if (none) {
        update();
        return;
    }
    m_pager->setStations(m_controller->stations.value());
    const int index = _indexOfCurrent();
    // True only when the change came from elsewhere, such as the next button; after a swipe the
    // index already matches. A station missing from the list leaves the pager where it is.
    if (index >= 0 && index != _currentIndex) {
        _currentIndex = index;
        QPointer<RadioStationPager> pager = m_pager;
        // The slide starts from the event loop, after this update has returned. The guarded
        // pointer covers a pager deleted in the meantime.
        QTimer::singleShot(0, this, [pager, index] {
            if (pager)
                pager->animateTo(index);
        });
    }
    const RadioStation station = *m_controller->currentStation.value();
    // The waveform is replaced only when the station changes; play, pause and favourite updates
    // also come through here and must leave it in place.
    if (m_waveStationId != station.id) {
        if (m_waveform) {
            // deleteLater keeps the old one alive until the event loop runs, so it is hidden first
            // to free its space for the new one.
            m_waveform->hide();
            m_waveform->deleteLater();
        }
        m_waveform = new RadioWaveformVisualizer(station, RadioStyle::detailColor(station.category), m_pager->isTablet);
        m_waveSlot->addWidget(m_waveform);
        m_waveStationId = station.id;
    }
    _refreshControls();
    update();
}

// Updates everything that depends on timer, playback or favourite state without touching pager or
// waveform. The timer part comes before the station check, so it is right even when no station is
// chosen.
void RadioDetailPage::_refreshControls()
{
    const bool active = m_timer && m_timer->isActive.value();
    m_sleep->setGlyph(active ? RadioIcons::bedtime : RadioIcons::nightlight);
    m_sleep->setColour(active ? DesignTokens::primary() : RadioStyle::white());
    m_sleepDot->setVisible(active);
    m_timerPillBox->setVisible(active);
    m_timerPill->setText(active ? m_timer->formattedRemainingTime() : QString());
    if (!m_controller || !m_controller->currentStation.value())
        return;
    const RadioStation station = *m_controller->currentStation.value();
    const bool favourite = m_controller->isFavorite(station);
    m_stereoPillBox->setVisible(m_controller->isPlaying());
    // Empty unless the last attempt failed, so the text vanishes as soon as the state leaves
    // `error`.
    const QString failure = m_controller->playbackFailure();
    m_failure->setText(failure);
    m_failure->setVisible(!failure.isEmpty());
    m_favorite->setGlyph(favourite ? Icons::favorite : Icons::favorite_border);
    m_favorite->setColour(favourite ? RadioStyle::favoriteRed() : RadioStyle::withAlpha(Qt::white, 0.54));
    // The cast holds because the constructor assigns a DetailPlayButton to `m_play`.
    static_cast<DetailPlayButton *>(m_play)->refresh(
        RadioStyle::detailColor(station.category), m_controller->isRadioLoading(), m_controller->isPlaying());
}

bool RadioDetailPage::sleepDotShown() const
{
    // isVisibleTo ignores whether the page itself is on screen, so the answer is right before the
    // page is shown. A hidden parent in between still counts: the getters below that ask about
    // parts of the body say no while the body is hidden.
    return m_sleepDot->isVisibleTo(this);
}

bool RadioDetailPage::stereoShown() const
{
    return m_stereoPillBox->isVisibleTo(this);
}

QString RadioDetailPage::failureText() const
{
    return m_failure->isVisibleTo(this) ? m_failure->text() : QString();
}

QString RadioDetailPage::signalBarTimerText() const
{
    return m_timerPillBox->isVisibleTo(this) ? m_timerPill->text() : QString();
}

void RadioDetailPage::onPlayButton()
{
    if (!m_controller || !m_controller->currentStation.value())
        return;
    fw::fireAndForget(m_controller->togglePlayPause(), QStringLiteral("RadioDetailPage.play"));
}

void RadioDetailPage::_switchToNextStation()
{
    if (!m_controller || m_controller->stations.isEmpty())
        return;
    const int index = _indexOfCurrent();
    const QList<RadioStation> &list = m_controller->stations.value();
    // Wraps round: after the last station comes the first, which is also the choice when the
    // current one is not in the list.
    const RadioStation target = index >= 0 && index < list.size() - 1 ? list.at(index + 1) : list.first();
    fw::fireAndForget(m_controller->selectStation(target), QStringLiteral("RadioDetailPage.next"));
}

void RadioDetailPage::_switchToPreviousStation()
{
    if (!m_controller || m_controller->stations.isEmpty())
        return;
    const int index = _indexOfCurrent();
    const QList<RadioStation> &list = m_controller->stations.value();
    // Index 0 and "not found" both lead to the last station. As in the next step, the pager
    // follows through _rebuild once the controller changes its current station.
    const RadioStation target = index >= 1 ? list.at(index - 1) : list.last();
    fw::fireAndForget(m_controller->selectStation(target), QStringLiteral("RadioDetailPage.previous"));
}

void RadioDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QWidget *w = window();
    const int width = w ? w->width() : this->width();
    // Decided by the width of the window, not of this page: 600 to 1199 counts as a tablet, 1200
    // and above does not. The pager uses it at its next paint, the waveform only when it is next
    // created.
    m_pager->isTablet = width >= 600 && width < 1200;
}

void RadioDetailPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), RadioStyle::detailBase());
    if (!m_controller || !m_controller->currentStation.value())
        return;
    const QColor colour = RadioStyle::detailColor(m_controller->currentStation.value()->category);
    // The centre lies above the middle by 0.3 of half the height: on an 800 px high page at 280
    // instead of 400.
    const QPointF centre(width() / 2.0, height() / 2.0 - 0.3 * height() / 2.0);
    // 1.2 times half the longer side, so 480 for 400 by 800. Beyond that radius the last stop goes
    // on, which darkens the far corners.
    QRadialGradient glow(centre, 1.2 * std::max(width(), height()) / 2.0);
    glow.setColorAt(0, RadioStyle::withAlpha(colour, 0.4));
    glow.setColorAt(0.5, RadioStyle::withAlpha(colour, 0.1));
    glow.setColorAt(1, RadioStyle::black(0.8));
    p.fillRect(rect(), glow);
    // Darkens the lowest 220 px towards the bottom edge, behind the white controls.
    QLinearGradient fade(0, height() - 220, 0, height());
    fade.setColorAt(0, RadioStyle::black(0));
    fade.setColorAt(1, RadioStyle::black(0.8));
    p.fillRect(QRectF(0, height() - 220, width(), 220), fade);
}
