/*
 * Shows the controller's current letter and turns sideways drags and arrow keys into moves between
 * letters. The page keeps no letter of its own: dragEnded() asks the controller to move, the
 * controller's updated signal leads to scheduleRebuild(), and rebuild() drops the body's content
 * and builds it again from currentLetter(). Drags are measured by one event filter that sits on
 * the body and on the widgets of the content, so rebuild() has to install it again on whatever it
 * builds. The width is sorted into three size classes, which choose a one-column or two-column
 * layout and scale the fonts.
 */
#include "modules/alphabet/alphabet_detail_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/handwriting_fonts.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/alphabet/alphabet_controller.h"
#include "modules/alphabet/alphabet_palette.h"
#include "utils/screen_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/aspect_ratio_box.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/phonetics_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace K = PhoneticsKit;

// Size classes: 0 mobile, 1 tablet, 2 desktop.
int detailSizeClass(int width)
{
    // The larger bound is tested first, because a desktop width would pass the tablet test as
    // well.
    if (width >= ScreenUtils::desktopMinWidth)
        return 2;
    return width >= ScreenUtils::tabletMinWidth ? 1 : 0;
}

// The sizes run from desktop down to mobile, the reverse of the class numbers: detailPick(1, 120,
// 96, 80) gives the tablet's 96.
int detailPick(int sizeClass, int desktop, int tablet, int mobile)
{
    return sizeClass == 2 ? desktop : sizeClass == 1 ? tablet : mobile;
}

// Returns the button without a parent; the layout it is added to gives it one. Its colours are
// read once, here, so a new theme reaches it only because rebuild() makes another button.
AudioPlayButton *detailPlayButton(int size, std::function<QCoro::Task<>()> onTap)
{
    AudioPlayButton::Params params;
    params.onTap = std::move(onTap);
    params.size = size;
    params.gradientColors = { DesignTokens::primary(), DesignTokens::primary().lighter(125) };
    params.shadowColor = DesignTokens::primary();
    params.icon = Icons::volume_up;
    params.iconColor = QColor(Qt::white);
    return new AudioPlayButton(params);
}

// Scrolls vertically only. setWidget() hands ownership of inner to the scroll area, and the
// resizable setting makes inner follow the viewport's width; with the horizontal bar switched off,
// anything wider could not be reached.
QScrollArea *detailScroll(QWidget *inner)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    scroll->setWidget(inner);
    return scroll;
}

// Shows the capital and the small form side by side, centred by a stretch at each end. An empty
// family means the printed forms in the label's own font; otherwise the forms are handwritten and
// get the object name "handForm".
QWidget *formSection(
    const QString &heading, const QColor &bg, const QColor &fg, const RerororLetter &l, int px, const QString &family)
{
    auto *box = new K::Box(bg, 16);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(20, 16, 20, 20);
    v->addWidget(K::label(heading, 16, QFont::Bold, fg));
    auto *row = new QHBoxLayout;
    row->setSpacing(32);
    row->addStretch(1);
    for (const QString &form : { l.upperCase, l.lowerCase }) {
        QLabel *label = K::label(form, px, QFont::Bold, fg, Qt::AlignCenter, false);
        if (!family.isEmpty()) {
            // Works on a copy of the label's font so that only the family changes; the size and
            // weight set by K::label stay.
            QFont f = label->font();
            f.setFamily(family);
            label->setFont(f);
        }
        label->setObjectName(family.isEmpty() ? QStringLiteral("printForm") : QStringLiteral("handForm"));
        row->addWidget(label);
    }
    row->addStretch(1);
    v->addLayout(row);
    return box;
}

} // namespace

// Builds the fixed frame (app bar, body, background) once; later rebuilds replace only what lies
// in m_bodyLayout. The handwriting fonts are registered before rebuild(), which asks for a family
// by the learner's setting.
AlphabetDetailPage::AlphabetDetailPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AlphabetDetailPage"));
    setFocusPolicy(Qt::StrongFocus);
    HandwritingFonts::ensureRegistered();
    // Stays null when no controller is registered. The page then shows its app bar over an empty
    // body, and swipes and arrow keys do nothing.
    m_controller = fw::Container::instance().tryFind<AlphabetController>();
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AppBarFactory::standard(QStringLiteral("字母详情")));
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("alphabetDetailBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);
    // Where the content leaves the body bare, a drag starts on the body itself.
    m_body->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    ThemeWatch::onThemeChanged(this, [this] { scheduleRebuild(); });
    // Two sources are needed: updated covers moves between letters, while the handwriting font is
    // an observable of its own and is watched through its notifier.
    if (m_controller) {
        connect(m_controller.data(), &AlphabetController::updated, this, &AlphabetDetailPage::scheduleRebuild);
        fw::bindView(this, { m_controller->handwritingFont.notifier() }, [this] { scheduleRebuild(); });
    }
    rebuild();
}

namespace {
// Slower than this (px/s) a release is no fling.
constexpr qreal kFlingVelocity = 100;
// A mouse drag at least this far sideways turns the letter even when it rested before release.
constexpr qreal kDragDistance = 60;
} // namespace

// Only the sign of the velocity counts here. The fling threshold is applied by eventFilter()
// beforehand, which lets keyPressEvent() pass a bare 1 or -1.
void AlphabetDetailPage::dragEnded(qreal velocityX)
{
    if (!m_controller || velocityX == 0)
        return;
    if (velocityX > 0)
        m_controller->previousLetter();
    else
        m_controller->nextLetter();
}

bool AlphabetDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse and touch (synthesised as mouse) drags: the velocity of the last moves decides; a
    // mouse drag that rested before release goes by the way it went. Filters sit on every widget
    // of the content, so an ignored event that climbs to the parents passes here again.
    const qint64 now = fw::Clock::instance().nowMs();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Only a left-button press starts a drag. A press with another button clears the flag, so
        // its moves and release are ignored below.
        m_dragging = e->button() == Qt::LeftButton;
        m_pressPos = m_lastPos = e->globalPosition();
        m_velocity = 0;
        m_lastMoveMs = now;
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPointF d = e->globalPosition() - m_lastPos;
        // A move that climbs to a parent arrives again with the same position. Its step is null
        // and must be skipped, or it would overwrite the measured velocity with 0.
        if (!m_dragging || d.isNull())
            break;
        // At least 1 ms, so two moves within the same millisecond do not divide by zero. A step of
        // 12 px in 10 ms gives 12 * 1000 / 10 = 1200 px/s.
        const qint64 ms = std::max<qint64>(1, now - m_lastMoveMs);
        m_lastMoveMs = now;
        m_lastPos = e->globalPosition();
        // A mostly vertical step, as in scrolling, does not set the velocity, though its time and
        // position have already been taken over for the next step.
        if (std::abs(d.x()) >= std::abs(d.y()))
            m_velocity = d.x() * 1000.0 / ms;
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging)
            break;
        // Cleared before anything else so that the same release, passing through the filter again
        // on a parent, cannot turn a second letter.
        m_dragging = false;
        // A drag that rested before release has no velocity left.
        qreal velocity = now - m_lastMoveMs > 150 ? 0 : m_velocity;
        // Measured from the press, not from the last move, so it gives the way of the whole drag.
        const QPointF travel = static_cast<QMouseEvent *>(event)->globalPosition() - m_pressPos;
        // Too slow for a fling, the drag still counts when it went 60 px or more and more sideways
        // than up or down. It then gets a velocity just past the threshold: 80 px to the right
        // with a rest before release becomes 101 and passes the next test.
        if (std::abs(velocity) <= kFlingVelocity && std::abs(travel.x()) >= kDragDistance
            && std::abs(travel.x()) > std::abs(travel.y()))
            velocity = travel.x() > 0 ? kFlingVelocity + 1 : -kFlingVelocity - 1;
        // Put off to the event loop because a turn leads to a rebuild that removes the content,
        // and the widget that received this release is part of it. With the page as context, the
        // call is dropped if the page is destroyed first.
        if (std::abs(velocity) > kFlingVelocity)
            QTimer::singleShot(0, this, [this, velocity] { dragEnded(velocity); });
        break;
    }
    default:
        break;
    }
    // The base filter returns false, so the drag is only watched: buttons and scroll areas below
    // still receive their presses, moves and releases.
    return QWidget::eventFilter(watched, event);
}

// The left arrow acts like a drag to the right (previous letter), the right arrow like a drag to
// the left (next letter). Other keys go to the base class, which leaves them for the parents.
void AlphabetDetailPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        dragEnded(1);
    else if (event->key() == Qt::Key_Right)
        dragEnded(-1);
    else
        QWidget::keyPressEvent(event);
}

// Rebuilds only when the new width falls into another size class than the one built for; within a
// class the layouts stretch by themselves.
void AlphabetDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (detailSizeClass(width()) != detailSizeClass(m_builtWidth))
        scheduleRebuild();
}

// Signals and resizes come through here instead of calling rebuild() directly, since they can
// arrive while a widget of the old content is still handling an event. m_rebuildQueued is the flag
// that K::runOnceQueued works with.
void AlphabetDetailPage::scheduleRebuild()
{
    K::runOnceQueued(this, m_rebuildQueued, [this] { rebuild(); });
}

void AlphabetDetailPage::rebuild()
{
    K::clearLayout(m_bodyLayout);
    // Recorded even when nothing can be built below, as resizeEvent() compares against it. A page
    // without any width yet is laid out as if it were 1280 wide.
    m_builtWidth = width() > 0 ? width() : 1280;
    const int sc = detailSizeClass(m_builtWidth);
    m_large = sc > 0;
    // currentLetter() needs a filled table, and letterDisplay() divides by the number of letters,
    // so an empty table must stop here.
    if (!m_controller || m_controller->letters.isEmpty())
        return;
    QWidget *content = nullptr;
    // From tablet width up, the letter stands still in the left half, centred between two
    // stretches, and only the sections scroll. On mobile, letter and sections share one scroll
    // area.
    if (m_large) {
        content = new QWidget;
        auto *h = new QHBoxLayout(content);
        h->setContentsMargins(16, 8, 16, 0);
        h->setSpacing(16);
        auto *left = new QWidget;
        auto *lv = new QVBoxLayout(left);
        lv->addStretch(1);
        lv->addWidget(letterDisplay(sc));
        lv->addStretch(1);
        h->addWidget(left, 1);
        h->addWidget(detailScroll(sections(sc)), 1);
    } else {
        auto *inner = new QWidget;
        auto *v = new QVBoxLayout(inner);
        v->setContentsMargins(12, 8, 12, 16);
        v->setSpacing(16);
        v->addWidget(letterDisplay(sc));
        v->addWidget(sections(sc));
        content = detailScroll(inner);
    }
    m_bodyLayout->addWidget(content);
    // Children receive mouse events before the page does, so each one needs the filter for a drag
    // to be noticed wherever it starts. findChildren() searches the whole tree but leaves out
    // content itself, which is added afterwards.
    for (QWidget *w : content->findChildren<QWidget *>())
        w->installEventFilter(this);
    content->installEventFilter(this);
    // The focus may have been on a widget that was just removed. Taking it back keeps the arrow
    // keys arriving at keyPressEvent().
    setFocus();
}

// Builds the coloured box with both forms, the transcription, the play button and the swipe hint.
// The caller makes sure that the controller exists and has letters.
QWidget *AlphabetDetailPage::letterDisplay(int sc)
{
    const RerororLetter l = m_controller->currentLetter();
    const bool dark = DesignTokens::isDark();
    const AlphabetPalette::Tones tones = AlphabetPalette::letterTones(l.isVowel, dark);
    const QColor bg = tones.background;
    const QColor fg = tones.text;
    auto *box = new K::Box(bg, 24);
    box->setObjectName(QStringLiteral("alphabetLetterDisplay"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(20, 24, 20, 20);
    v->setSpacing(8);
    QLabel *upper = K::label(l.upperCase, detailPick(sc, 120, 96, 80), QFont::Bold, fg, Qt::AlignCenter, false);
    upper->setObjectName(QStringLiteral("detailUpper"));
    v->addWidget(upper);
    v->addWidget(
        K::label(l.lowerCase, detailPick(sc, 80, 64, 56), QFont::Medium, K::tint(fg, 0.8), Qt::AlignCenter, false));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addStretch(1);
    auto *pill = new K::Box(K::tint(fg, 0.1), 20);
    auto *pl = new QHBoxLayout(pill);
    pl->setContentsMargins(16, 4, 16, 4);
    pl->addWidget(K::label(l.ipa, detailPick(sc, 32, 28, 24), QFont::DemiBold, fg, Qt::AlignCenter, false));
    row->addWidget(pill);
    // The button holds a guarded pointer, so a tap after the controller is gone does nothing.
    QPointer<AlphabetController> c = m_controller;
    row->addWidget(detailPlayButton(detailPick(sc, 60, 50, 40), [c]() -> QCoro::Task<> {
        if (c)
            co_await c->playLetterPronunciation();
    }));
    row->addStretch(1);
    v->addLayout(row);

    // Swipe hint: arrows at the ends that can move, the position and a track.
    auto *hint = new K::Box(K::tint(Qt::white, dark ? 0.08 : 0.45), 14, K::tint(fg, 0.15));
    auto *hv = new QVBoxLayout(hint);
    hv->setContentsMargins(14, 8, 14, 10);
    hv->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->addStretch(1);
    const int index = m_controller->currentIndex();
    const int count = int(m_controller->letters.size());
    // At the first letter there is no left arrow and at the last no right one, matching the
    // directions in which a move is possible.
    if (index > 0) {
        auto *left = new GlyphIcon(Icons::chevron_left, 18, K::tint(fg, 0.7));
        left->setObjectName(QStringLiteral("swipeLeftArrow"));
        first->addWidget(left);
    }
    first->addWidget(
        K::label(QStringLiteral("左右滑动切换字母"), 13, QFont::Normal, K::tint(fg, 0.8), Qt::AlignCenter, false));
    if (index < count - 1) {
        auto *right = new GlyphIcon(Icons::chevron_right, 18, K::tint(fg, 0.7));
        right->setObjectName(QStringLiteral("swipeRightArrow"));
        first->addWidget(right);
    }
    first->addStretch(1);
    hv->addLayout(first);
    auto *second = new QHBoxLayout;
    second->addStretch(1);
    QLabel *position
        = K::label(QString::number(index + 1), 13, QFont::DemiBold, DesignTokens::primary(), Qt::AlignCenter, false);
    position->setObjectName(QStringLiteral("swipePosition"));
    second->addWidget(position);
    QLabel *total = K::label(
        QStringLiteral(" / ") + QString::number(count), 13, QFont::Normal, K::tint(fg, 0.6), Qt::AlignCenter, false);
    total->setObjectName(QStringLiteral("swipeTotal"));
    second->addWidget(total);
    second->addSpacing(10);
    const int trackW = detailPick(sc, 120, 100, 80);
    const qreal trackH = sc == 2 ? 4 : sc == 1 ? 3.5 : 3;
    auto *track = new K::Box(K::tint(fg, 0.15), 2);
    // The tablet's 3.5 is rounded up to 4 whole pixels, for the track and for its fill alike.
    track->setFixedSize(trackW, int(std::ceil(trackH)));
    auto *fill = new K::Box(DesignTokens::primary(), 2, Qt::transparent, 1, QColor(), track);
    fill->setObjectName(QStringLiteral("swipeTrackFill"));
    // The fill is a child of the track placed by hand, not by a layout. Its width is the share of
    // letters reached: on a 120 px track the first of 33 gets round(120 * 1 / 33) = 4 px and the
    // last all 120.
    fill->setGeometry(0, 0, int(std::round(trackW * qreal(index + 1) / count)), int(std::ceil(trackH)));
    second->addWidget(track, 0, Qt::AlignVCenter);
    second->addStretch(1);
    hv->addLayout(second);
    v->addWidget(hint);
    return box;
}

// Builds what stands beside or below the letter: the hint, both forms and the example words. The
// closing stretch keeps them at the top when there is height to spare.
QWidget *AlphabetDetailPage::sections(int sc)
{
    const RerororLetter l = m_controller->currentLetter();
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 16);
    v->setSpacing(16);

    auto *pron = new K::Box(DesignTokens::cardColor(dark), 16, DesignTokens::cardBorder(dark));
    auto *pv = new QVBoxLayout(pron);
    pv->setContentsMargins(18, 14, 18, 16);
    auto *ph = new QHBoxLayout;
    ph->addWidget(new GlyphIcon(Icons::volume_up, 20, DesignTokens::primary()));
    ph->addWidget(K::label(QStringLiteral("发音说明"), 16, QFont::Bold, DesignTokens::mainText(dark)), 1);
    pv->addLayout(ph);
    QLabel *hint = K::label(l.pronunciationHint, 14, QFont::Normal, DesignTokens::secondaryText(dark));
    hint->setObjectName(QStringLiteral("pronunciationHint"));
    pv->addWidget(hint);
    v->addWidget(pron);

    const int formPx = detailPick(sc, 80, 64, 56);
    const AlphabetPalette::Tones print = AlphabetPalette::printTones(dark);
    const AlphabetPalette::Tones hand = AlphabetPalette::handTones(dark);
    v->addWidget(formSection(QStringLiteral("印刷体"), print.background, print.text, l, formPx, {}));
    v->addWidget(formSection(QStringLiteral("手写体"), hand.background, hand.text, l, formPx,
        HandwritingFonts::family(m_controller->handwritingFont())));

    auto *ex = new K::Box(DesignTokens::cardColor(dark), 16, DesignTokens::cardBorder(dark));
    auto *ev = new QVBoxLayout(ex);
    ev->setContentsMargins(18, 14, 18, 18);
    ev->setSpacing(12);
    auto *eh = new QHBoxLayout;
    eh->setSpacing(12);
    auto *book = new K::Box(K::tint(DesignTokens::primary(), 0.12), 8);
    book->setFixedSize(36, 36);
    auto *bl = new QVBoxLayout(book);
    bl->setContentsMargins(8, 8, 8, 8);
    bl->addWidget(new GlyphIcon(Icons::menu_book, 20, DesignTokens::primary()));
    eh->addWidget(book);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(K::label(QStringLiteral("例词学习"), 16, QFont::Bold, DesignTokens::mainText(dark)));
    titles->addWidget(
        K::label(QStringLiteral("点击发音按钮听单词读音"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    eh->addLayout(titles, 1);
    ev->addLayout(eh);
    auto *grid = new QGridLayout;
    // Two columns of examples only on desktops. At tablet size the sections already have just half
    // of the page, so the examples stay in one column there.
    const int columns = sc == 2 ? 2 : 1;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(sc == 2 ? 16 : 12);
    QPointer<AlphabetController> c = m_controller;
    for (int i = 0; i < l.examples.size(); ++i) {
        // An example such as "мама (妈妈)" is split into the word "мама", which is shown and spoken,
        // and the gloss "妈妈", which is only shown.
        const QString word = RerororLetter::exampleWord(l.examples.at(i));
        const QString gloss = RerororLetter::exampleGloss(l.examples.at(i));
        auto speak = [c, word]() -> QCoro::Task<> {
            if (c)
                co_await c->playWordPronunciation(word);
        };
        auto *item = new K::Box(K::tint(DesignTokens::primary(), dark ? 0.12 : 0.06), 14,
            K::tint(DesignTokens::primary(), 0.2), 1, K::tint(DesignTokens::primary(), dark ? 0.04 : 0.02));
        item->setObjectName(QStringLiteral("exampleItem"));
        // The items all share one object name; this property tells which word an item stands for.
        item->setProperty("word", word);
        // The whole item plays the word, not just its round button. The word is captured by value
        // because the loop's variable is gone by the time of a tap.
        item->setOnTap([c, word] {
            if (c)
                fw::fireAndForget(c->playWordPronunciation(word), QStringLiteral("AlphabetDetailPage"));
        });
        auto *ih = new QHBoxLayout(item);
        ih->setContentsMargins(12, 8, 12, 8);
        ih->setSpacing(12);
        ih->addWidget(detailPlayButton(detailPick(sc, 48, 44, 40), speak));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *w = K::label(word, 16, QFont::Bold, DesignTokens::mainText(dark), Qt::AlignLeft, false);
        QFont wf = w->font();
        wf.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        w->setFont(wf);
        texts->addWidget(w);
        // An example without a parenthesis has an empty gloss and gets no second line.
        if (!gloss.isEmpty())
            texts->addWidget(
                K::label(gloss, 13, QFont::Normal, DesignTokens::secondaryText(dark), Qt::AlignLeft, false));
        ih->addLayout(texts, 1);
        ih->addWidget(new GlyphIcon(Icons::play_arrow, 18, K::tint(DesignTokens::primary(), 0.7)));
        // Cells keep the grid's aspect: 3.5 wide to 1 high on desktops, 4 to 1 in one column.
        grid->addWidget(new AspectRatioBox(item, sc == 2 ? 3.5 : 4.0), i / columns, i % columns);
    }
    ev->addLayout(grid);
    v->addWidget(ex);
    v->addStretch(1);
    return inner;
}
