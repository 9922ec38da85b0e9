/*
 * Shows the pages of a book, with a loading notice until they exist, and turns mouse, wheel and
 * key input into page turns, text selection and toolbar toggles. The controller holds the
 * chapters, pages and position; changes to its observables rebuild either a paged view or a
 * page-curl widget. Pagination needs the real page size, so it is asked for after the area has
 * one, and again once a resize settles. The content area lets the mouse through, so this widget
 * receives the gestures and forwards them to the text or the curl. Bars and the chapter drawer lie
 * over that area.
 */
#include "modules/epub_reader/epub_reader_view_page.h"

#include "design/app_font.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/epub_reader/epub_page_controller.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/widgets/enhanced_page_flip_widget.h"
#include "modules/epub_reader/widgets/epub_paged_view.h"
#include "modules/epub_reader/widgets/epub_reader_bars.h"
#include "modules/epub_reader/widgets/epub_reader_page_content.h"
#include "modules/epub_reader/widgets/epub_reader_page_view.h"
#include "modules/epub_reader/widgets/epub_reader_paper_page.h"
#include "widgets/page_loading.h"
#include "widgets/tap_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// An upper limit: the drawer also stays within four fifths of the window. A 300 wide window gives
// 240, and from 400 on it is 320.
constexpr int drawerWidth = 320;

} // namespace

EpubReaderViewPage::EpubReaderViewPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EpubReaderViewPage"));
    setFocusPolicy(Qt::StrongFocus);
    m_controller = fw::Container::instance().tryFind<EpubReaderViewController>();
    m_area = new QWidget(this);
    // Qt then skips the area and its children when delivering mouse events, so presses on a page
    // reach this widget's handlers, which map the positions themselves.
    m_area->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Empty until the page is laid out: pagination waits for the real size.
    m_area->setGeometry(QRect());
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_loading = new PageLoading(QStringLiteral("加载书籍..."));
    areaLayout->addWidget(m_loading);
    m_top = new EpubReaderTopBar(this);
    m_bottom = new EpubReaderBottomBar(this);
    m_topSlide = new QPropertyAnimation(m_top, "pos", this);
    m_bottomSlide = new QPropertyAnimation(m_bottom, "pos", this);
    for (QPropertyAnimation *a : { m_topSlide, m_bottomSlide }) {
        a->setDuration(barSlideMs);
        a->setEasingCurve(QEasingCurve::InOutCubic);
    }
    if (m_controller) {
        // The controller stores the two callbacks below, so they hold a guarded pointer and do
        // nothing once the view is gone.
        QPointer<EpubReaderViewPage> self = this;
        m_controller->setDrawerHandler([self] {
            if (self)
                self->openDrawer();
        });
        m_controller->setPageSizeSource([self]() -> std::optional<QSizeF> {
            if (!self)
                return std::nullopt;
            return self->pageSize();
        });
        // Several of these can fire for one change, so rebuildArea must be cheap to repeat and
        // must keep a view that is still current.
        fw::bindView(this,
            { m_controller->chapters.notifier(), m_controller->pages.notifier(),
                m_controller->paginationVersion.notifier(), m_controller->isVerticalScroll.notifier(),
                m_controller->isPageFlip.notifier() },
            [this] { rebuildArea(); });
        fw::bindView(this, { m_controller->showToolbar.notifier() }, [this] { placeBars(true); });
        fw::bindView(
            this, { m_controller->backgroundColor.notifier(), m_controller->backgroundImagePath.notifier() }, [this] {
                repaperFlip();
                update();
            });
    }
    rebuildArea();
    placeBars(false);
}

// Empty once pages are shown; the hidden loading widget still holds its last message.
QString EpubReaderViewPage::loadingMessage() const
{
    return m_state == AreaState::pages ? QString() : m_loading->message();
}

// Picks one of three states from the controller's data: no chapters means the book is loading,
// chapters without pages means it is being cut, otherwise the page view is shown. Each call starts
// from the data, so repeated or out-of-order notifications do no harm.
void EpubReaderViewPage::rebuildArea()
{
    if (!m_controller)
        return;
    if (m_controller->chapters.isEmpty()) {
        m_state = AreaState::loadingBook;
        m_loading->setMessage(QStringLiteral("加载书籍..."));
        m_loading->show();
        return;
    }
    if (m_controller->pages.isEmpty()) {
        m_state = AreaState::paginating;
        m_loading->setMessage(QStringLiteral("正在分页..."));
        m_loading->show();
        // After the current frame, once the area has its size (a resize asks again).
        if (!m_paginationAsked && !m_area->size().isEmpty()) {
            // Set before the timer runs, so further notifications while `pages` is empty do not
            // start a second pagination. It is taken back only if the area has lost its size by
            // then, which lets resizeEvent ask again.
            m_paginationAsked = true;
            QTimer::singleShot(0, this, [this] {
                if (!m_controller)
                    return;
                if (m_area->size().isEmpty()) {
                    m_paginationAsked = false;
                    return;
                }
                // The size is read here rather than when the timer was set, so a resize or a
                // change of turn mode in between is taken into account.
                fw::fireAndForget(m_controller->initializePagination(pageSize(), false, AppFont::scale()),
                    QStringLiteral("EpubReaderViewPage.paginate"));
            });
        }
        return;
    }
    m_state = AreaState::pages;
    m_loading->hide();
    // Another turn mode draws pages at another size.
    relayOutIfResized();
    // A fresh view for every pagination (and direction), at the new page controller.
    const int version = m_controller->paginationVersion();
    const bool vertical = m_controller->isVerticalScroll();
    // The curl widget is given a fixed page count, so it is rebuilt when chapters cut later
    // lengthen `pages`, even within one pagination version.
    if (m_controller->isPageFlip()) {
        // Rebuilt at the current page when the page list grows (and for a new layout).
        if (m_flip && version == m_builtVersion && m_flipPages == m_controller->pages.size())
            return;
        // The view of the other mode is deleted and its pointer cleared, so switching back finds
        // null and builds anew although both modes share `m_builtVersion`.
        delete m_paged;
        m_paged = nullptr;
        buildFlip(m_controller->currentPageIndex());
        m_builtVersion = version;
        m_top->raise();
        m_bottom->raise();
        return;
    }
    delete m_flip;
    m_flip = nullptr;
    // Growth of the page list alone keeps the paged view; a new pagination version or another
    // scroll direction replaces it.
    if (m_paged && version == m_builtVersion && vertical == m_builtVertical)
        return;
    delete m_paged;
    m_paged = new EpubPagedView(m_controller->pageController(), vertical, m_area);
    m_paged->setGeometry(m_area->rect());
    m_paged->show();
    m_builtVersion = version;
    m_builtVertical = vertical;
    m_top->raise();
    m_bottom->raise();
}

// The size text is laid out for. In curl mode this is the page size the paper page derives from
// the area, otherwise the whole area.
QSizeF EpubReaderViewPage::pageSize() const
{
    const QSize area = m_area->size();
    if (m_controller && m_controller->isPageFlip())
        return QSizeF(EpubReaderPaperPage::pageSizeFor(area));
    return QSizeF(area);
}

// Compares the size of the last layout with the one needed now, so calling it without a change
// costs nothing. Before the first pages exist it does nothing, since the first pagination reads
// the size itself.
void EpubReaderViewPage::relayOutIfResized()
{
    if (!m_controller || m_controller->pages.isEmpty() || m_area->size().isEmpty())
        return;
    const std::optional<QSizeF> cut = m_controller->lastPageSize();
    if (cut && *cut == pageSize())
        return;
    fw::fireAndForget(m_controller->relayOutForSize(pageSize()), QStringLiteral("EpubReaderViewPage.relayOut"));
}

void EpubReaderViewPage::repaperFlip()
{
    // The binding also fires for a new background image; comparing the colour avoids rebuilding
    // the curl for that.
    if (!m_flip || !m_controller || m_flipPaper == m_controller->backgroundColor())
        return;
    // The paper colour is baked into each page's card and into the pictures the curl keeps.
    buildFlip(m_controller->currentPageIndex());
    m_top->raise();
    m_bottom->raise();
}

// Replaces the curl widget with one opened at `index`. Colour and page count are recorded first,
// because rebuildArea and repaperFlip compare against them to decide whether the widget is still
// current.
void EpubReaderViewPage::buildFlip(int index)
{
    delete m_flip;
    QPointer<EpubReaderViewController> controller = m_controller;
    const QColor paper = m_controller->backgroundColor();
    m_flipPaper = paper;
    m_flipPages = m_controller->pages.size();
    m_flip = new EnhancedPageFlipWidget(
        m_flipPages,
        [paper](int page) -> QWidget * {
            // On a box of the paper colour, which its picture keeps too.
            auto *view = new EpubReaderPaperPage(new EpubReaderPageView(page), paper);
            QPalette palette = view->palette();
            palette.setColor(QPalette::Window, paper);
            view->setPalette(palette);
            view->setAutoFillBackground(true);
            return view;
        },
        index, paper,
        [controller](int turned) {
            if (controller)
                controller->onPageChanged(turned);
        },
        m_area);
    m_flip->setGeometry(m_area->rect());
    m_flip->show();
    if (EpubPageController *pages = m_controller->pageController()) {
        // A turn the reader asks for (side zones, keys) curls one page; a jump builds afresh.
        connect(
            pages, &EpubPageController::moveRequested, m_flip, [this](int target, bool) { followController(target); });
        // A turn asked for while another was under way is caught up once that one rests.
        connect(m_flip, &EnhancedPageFlipWidget::turnFinished, this, [this] {
            if (m_controller)
                followController(m_controller->currentPageIndex());
        });
    }
}

// Brings the curl to the controller's page. With page 4 shown, target 5 curls forward, 3 curls
// back and 9 rebuilds at 9. A target already shown is ignored, and one that comes during a turn is
// dropped here, then picked up through turnFinished.
void EpubReaderViewPage::followController(int target)
{
    if (!m_flip || target == m_flip->currentIndex() || m_flip->isTurning())
        return;
    if (target == m_flip->currentIndex() + 1) {
        fw::fireAndForget(m_flip->nextPage(), QStringLiteral("EpubReaderViewPage.flipNext"));
    } else if (target == m_flip->currentIndex() - 1) {
        fw::fireAndForget(m_flip->previousPage(), QStringLiteral("EpubReaderViewPage.flipPrevious"));
    } else {
        // Deferred because this can run inside a signal handled for or sent by the curl widget,
        // and buildFlip deletes that widget.
        QTimer::singleShot(0, this, [this, target] {
            if (m_flip)
                buildFlip(target);
            m_top->raise();
            m_bottom->raise();
        });
    }
}

// Hidden bars rest 200 beyond the edge. With a 50 high top bar and an 800 high window, the top bar
// hides at y -250 and the bottom bar at y 1000.
void EpubReaderViewPage::placeBars(bool animate)
{
    const bool shown = m_controller && m_controller->showToolbar();
    const QPoint topTarget(0, shown ? 0 : -200 - m_top->height());
    const QPoint bottomTarget(0, shown ? height() - m_bottom->height() : height() + 200);
    if (!animate) {
        m_top->move(topTarget);
        m_bottom->move(bottomTarget);
        return;
    }
    // No start value is set, so Qt starts from the bar's present position, and a toggle halfway
    // through a slide turns back from there without a jump.
    m_topSlide->stop();
    m_topSlide->setEndValue(topTarget);
    m_topSlide->start();
    m_bottomSlide->stop();
    m_bottomSlide->setEndValue(bottomTarget);
    m_bottomSlide->start();
}

void EpubReaderViewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_area->setGeometry(rect());
    // Covers the case where the chapters arrived while the area had no size, so no pagination
    // could be asked for.
    if (m_state == AreaState::paginating && !m_paginationAsked)
        rebuildArea();
    if (m_paged)
        m_paged->setGeometry(m_area->rect());
    if (m_flip)
        m_flip->setGeometry(m_area->rect());
    if (m_state == AreaState::pages) {
        // Once the size holds: a drag of the window edge lays the book out once, not per step.
        const quint64 run = ++m_resizeRun;
        fw::Clock::instance().singleShot(resizeSettleMs, this, [this, run] {
            if (run == m_resizeRun)
                relayOutIfResized();
        });
    }
    m_top->setFixedWidth(width());
    m_bottom->setFixedWidth(width());
    // The height is fitted after the width is fixed, and placeBars comes last because the hidden
    // and shown positions depend on these heights.
    m_bottom->adjustSize();
    placeBars(false);
    if (m_drawer) {
        m_scrim->setGeometry(rect());
        m_drawer->setGeometry(0, 0, qMin(drawerWidth, width() * 4 / 5), height());
    }
}

void EpubReaderViewPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The arrow keys turn the pages without a click first.
    setFocus(Qt::OtherFocusReason);
}

void EpubReaderViewPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_controller)
        return;
    p.fillRect(rect(), m_controller->backgroundColor());
    const QString path = m_controller->backgroundImagePath();
    if (path.isEmpty())
        return;
    // The picture is loaded once per path. A failed load is remembered too, so the file is not
    // read again at each repaint.
    if (path != m_imagePath) {
        m_imagePath = path;
        m_image = QPixmap(path);
    }
    // An image that will not load leaves the background colour.
    if (m_image.isNull())
        return;
    // Scaled to cover the window and centred, with the excess cut off: a 1000 by 500 image in a
    // 400 by 400 window becomes 800 by 400, drawn from x -200.
    const QPixmap scaled = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}

// In an 800 wide window, x below 200 goes back, above 600 goes forward, and 200 to 600 toggles the
// toolbar. While text is selected, a tap anywhere just clears the selection.
void EpubReaderViewPage::tapAt(double x)
{
    if (!m_controller)
        return;
    if (m_controller->selectionStart() != m_controller->selectionEnd()) {
        m_controller->clearSelection();
        return;
    }
    const double w = width();
    if (x < 0.25 * w)
        m_controller->previousPage();
    else if (x > 0.75 * w)
        m_controller->nextPage();
    else
        m_controller->toggleToolbar();
}

// Finds the visible text under `pos`, given in this widget's coordinates. In curl mode the page
// view sits inside a paper page and has to be unwrapped first; null means the position is outside
// the text.
EpubReaderPageContent *EpubReaderViewPage::contentAt(QPointF pos) const
{
    EpubReaderPageView *view = m_paged ? m_paged->currentPageView() : nullptr;
    if (m_flip)
        if (auto *paper = qobject_cast<EpubReaderPaperPage *>(m_flip->liveView(m_flip->currentIndex())))
            view = qobject_cast<EpubReaderPageView *>(paper->page());
    EpubReaderPageContent *content = view ? view->content() : nullptr;
    if (!content || !content->isVisible())
        return nullptr;
    return content->rect().contains(content->mapFrom(this, pos.toPoint())) ? content : nullptr;
}

void EpubReaderViewPage::mousePressEvent(QMouseEvent *event)
{
    EpubReaderPageContent *content = contentAt(event->position());
    if (event->button() == Qt::RightButton) {
        if (content)
            content->showMenu();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressAt = event->position();
    m_lastDrag = event->position();
    // On the curl view a drag turns the page; the text is selected with the other views.
    if (m_flip)
        content = nullptr;
    // Null on the curl view or outside the text, which makes the move and release handlers treat
    // the gesture as a turn or tap.
    m_textPress = content;
    if (content)
        content->pointerDown(content->mapFrom(this, event->position()));
}

void EpubReaderViewPage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click selects the word under it, also on the curl view where a drag turns.
    if (event->button() != Qt::LeftButton)
        return;
    if (EpubReaderPageContent *content = contentAt(event->position())) {
        // The release that ends the double click then finds no press and returns, so it neither
        // turns a page nor toggles the toolbar.
        m_pressed = false;
        m_textPress.clear();
        content->selectWordAt(content->mapFrom(this, event->position()));
    }
}

void EpubReaderViewPage::mouseMoveEvent(QMouseEvent *event)
{
    // A drag that starts on the text selects it.
    if (m_textPress && (event->buttons() & Qt::LeftButton))
        m_textPress->pointerMove(m_textPress->mapFrom(this, event->position()));
    if (m_flip && m_pressed && (event->buttons() & Qt::LeftButton)) {
        const double dx = event->position().x() - m_lastDrag.x();
        // Updated before the 8 pixel test, so small first movements are not added to the curl
        // later. Pressed at 100, a move to 105 is ignored and a move on to 110 passes 5.
        m_lastDrag = event->position();
        if (std::abs(event->position().x() - m_pressAt.x()) >= 8 && dx != 0)
            m_flip->_turnPage(dx);
    }
}

// The order decides what the gesture was: text selection first, then a curl under way, then a
// swipe, and a tap if nothing else claimed it.
void EpubReaderViewPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed || !m_controller)
        return;
    m_pressed = false;
    // The member is cleared before the call, so the gesture is over whatever pointerUp does. When
    // it returns true the text has used the release, and no swipe or tap follows.
    if (QPointer<EpubReaderPageContent> content = m_textPress) {
        m_textPress.clear();
        if (content->pointerUp(content->mapFrom(this, event->position())))
            return;
    }
    const QPointF delta = event->position() - m_pressAt;
    if (m_flip && m_flip->direction() != EnhancedPageFlipWidget::Direction::none) {
        fw::fireAndForget(m_flip->_onDragFinish(), QStringLiteral("EpubReaderViewPage.flipRelease"));
        return;
    }
    // A long drag that started no curl is not a tap either, so it ends here.
    if (m_flip && std::abs(delta.x()) >= swipeThreshold)
        return;
    const bool vertical = m_controller->isVerticalScroll();
    const double along = vertical ? delta.y() : delta.x();
    if (std::abs(along) >= swipeThreshold) {
        // A drag is a swipe; none while text is selected.
        if (m_controller->selectionStart() != m_controller->selectionEnd() || !m_paged)
            return;
        // Dragging left or up goes forward: from page 5, a negative distance targets 6 and a
        // positive one 4.
        const int target = m_controller->currentPageIndex() + (along < 0 ? 1 : -1);
        // Past the pages laid out so far the reader cuts the next chapter first.
        if (target < 0 || target >= m_controller->pages.size()
            || (along < 0 && m_controller->nextPageIsBeingCut(m_controller->currentPageIndex())))
            along < 0 ? m_controller->nextPage() : m_controller->previousPage();
        else
            m_paged->swipeTo(target);
        return;
    }
    tapAt(event->position().x());
}

void EpubReaderViewPage::wheelEvent(QWheelEvent *event)
{
    if (!m_controller)
        return;
    // One event turns one page however large its angle; a purely horizontal scroll turns none but
    // is still accepted.
    const int dy = event->angleDelta().y();
    if (dy < 0)
        m_controller->nextPage();
    else if (dy > 0)
        m_controller->previousPage();
    event->accept();
}

void EpubReaderViewPage::keyPressEvent(QKeyEvent *event)
{
    if (!m_controller) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        m_controller->previousPage();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        m_controller->nextPage();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void EpubReaderViewPage::openDrawer()
{
    // The drawer and its scrim are created and removed together, so checking one pointer is enough
    // to prevent a second pair.
    if (m_drawer)
        return;
    QPointer<EpubReaderViewPage> self = this;
    auto *scrim = new TapArea(this);
    scrim->setObjectName(QStringLiteral("drawerScrim"));
    scrim->setAttribute(Qt::WA_StyledBackground);
    scrim->setStyleSheet(QStringLiteral("background: %1;")
                             .arg(EpubReaderStyle::rgba(EpubReaderStyle::black, 0.54).name(QColor::HexArgb)));
    scrim->onTap = [self] {
        if (self)
            self->closeDrawer();
    };
    m_scrim = scrim;
    m_scrim->setGeometry(rect());
    m_scrim->show();
    m_drawer = new EpubReaderDrawer(
        [self] {
            if (self)
                self->closeDrawer();
        },
        this);
    m_drawer->setGeometry(0, 0, qMin(drawerWidth, width() * 4 / 5), height());
    m_drawer->show();
    m_drawer->raise();
}

void EpubReaderViewPage::closeDrawer()
{
    if (m_drawer) {
        // Closing is called from callbacks of the scrim and the drawer, so they are deleted later,
        // after those callbacks return. Clearing the pointers now lets the drawer be opened again
        // at once.
        m_drawer->deleteLater();
        m_drawer = nullptr;
    }
    if (m_scrim) {
        m_scrim->deleteLater();
        m_scrim = nullptr;
    }
}
