/*
 * Builds the quest map: a bar with a menu, a loading view and a scrolling canvas with one node
 * widget per level over a painted path. The geometry comes from relayout, which computes a layout
 * from the window size and the viewport width, has the canvas rebuild its nodes and tells the
 * controller the row pitch. It runs on resizes and when the levels or the loading state change.
 * Taps on nodes and menu entries go to the controller, whose reload leads back to relayout.
 */
#include "modules/quest_learning/quest_map_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/observable.h"
#include "modules/quest_learning/quest_map_controller.h"
#include "modules/quest_learning/views/quest_level_node.h"
#include "modules/quest_learning/views/quest_palette.h"
#include "modules/quest_learning/views/quest_path_painter.h"
#include "modules/quest_learning/views/quest_widgets.h"
#include "utils/dialog_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_loading.h"
#include "widgets/scroll_controller.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace QuestPalette;

QuestMapCanvas::QuestMapCanvas(QuestMapController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("questMapCanvas"));
    setAutoFillBackground(false);
}

// Rebuilds everything: the old nodes are deleted at once and new ones made from the controller's
// current levels. No pointer to a node may be kept across a call.
void QuestMapCanvas::_buildLevelsPath(const QuestMapLayout &layout, int availableWidth)
{
    m_layout = layout;
    qDeleteAll(findChildren<QuestLevelNode *>(QString(), Qt::FindDirectChildrenOnly));
    const QuestLevelList levels = m_controller ? m_controller->levels() : QuestLevelList{};
    m_count = int(levels.size());
    if (m_count == 0) {
        setFixedHeight(0);
        return;
    }
    // Centres the level area: 400 available and 300 used leave 50 on the left. An area wider than
    // the canvas starts at 0 and not at a negative position.
    m_left = std::max(0.0, (availableWidth - layout.areaWidth) / 2.0);
    setFixedHeight(int(layout.areaHeight(m_count)));
    // The nodes hold a guarded pointer, so a tap after the controller has gone does nothing.
    QPointer<QuestMapController> c(m_controller);
    const auto onTap = [c](QuestLevelPtr level) {
        if (c)
            fw::fireAndForget(c->startLevel(std::move(level)), QStringLiteral("QuestMapPage.startLevel"));
    };
    for (int i = 0; i < m_count; ++i) {
        auto *node = new QuestLevelNode(levels[i], layout.nodeSize, onTap, this);
        node->setObjectName(QStringLiteral("levelNode%1").arg(i));
        // Goes from the node's centre to the widget's left edge. With m_left 50, a centre of 150
        // and a node size of 80 this is 160, less the sideRoom the widget has beside the node.
        const double x = m_left + layout.nodeCenterX(i) - layout.nodeSize / 2 - QuestLevelNode::sideRoom;
        // Rows are one pitch apart below a top gap of 20: with a pitch of 110, node 2 sits at y =
        // 240.
        node->move(int(std::round(x)), int(std::round(i * layout.itemHeight + 20)));
        // A child added to a parent already on screen stays hidden until it is shown.
        node->show();
    }
    // The path is painted by the canvas itself and may change while the canvas keeps its size, so
    // a repaint is asked for here.
    update();
}

void QuestMapCanvas::paintEvent(QPaintEvent *)
{
    // A path needs two nodes to join.
    if (m_count < 2)
        return;
    QPainter p(this);
    // The painter's coordinates start at the level area, so they get the same left shift as the
    // nodes. Without it the path would miss them on a wide canvas.
    p.translate(m_left, 0);
    QuestPathPainter painter(m_count, m_layout.nodeSize, m_layout.itemHeight, m_layout.amplitude, m_layout.centerX);
    painter.paint(p, QSizeF(m_layout.areaWidth, m_count * m_layout.itemHeight));
}

QuestMapPage::QuestMapPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("questMapPage"));
    // The lookup may give null; the page is then built all the same, with an empty map.
    m_controller = fw::Container::instance().tryFind<QuestMapController>();
    auto *page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *menu = new UnifiedAppBarButton(Icons::more_vert, [this] { _showMenuDialog(); }, QStringLiteral("更多选项"));
    menu->setObjectName(QStringLiteral("questMenuButton"));
    column->addWidget(AppBarFactory::standard(QStringLiteral("俄语闯关"), {menu}));
    auto *body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_loading = new PageLoading(QStringLiteral("加载中..."));
    m_stack->addWidget(m_loading);
    // Needs m_stack, to which it adds the scroll area as the second page beside the loading view.
    _buildMapContent();
    column->addWidget(body, 1);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppBackground(page));
    // Sets the first state; without a controller this is the map and not the loading view.
    showLoading(m_controller && m_controller->isLoading());
    if (m_controller) {
        fw::bindView(this, {m_controller->isLoading.notifier(), m_controller->levels.notifier()}, [this] {
            // The canvas reads the levels only during a relayout, so a new list needs one even
            // when no size has changed.
            relayout();
            showLoading(m_controller && m_controller->isLoading());
        });
    }
}

void QuestMapPage::_buildMapContent()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("questMapScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas = new QuestMapCanvas(m_controller);
    m_scroll->setWidget(m_canvas);
    makeSeeThrough(m_scroll);
    m_stack->addWidget(m_scroll);
    // The viewport can change width while the page does not, for example when a vertical scroll
    // bar appears, so it is watched separately from resizeEvent.
    m_scroll->viewport()->installEventFilter(this);
    // Until this attachment scrollToCurrentLevel returns early, having no area to move.
    if (m_controller && m_controller->scrollController)
        m_controller->scrollController->attach(m_scroll);
}

void QuestMapPage::showLoading(bool loading)
{
    m_stack->setCurrentWidget(loading ? m_loading : static_cast<QWidget *>(m_scroll));
}

void QuestMapPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Only a width different from the last one laid out leads to a relayout. This matters because
// relayout changes the canvas height, which can itself resize the viewport. The event is passed on
// in any case.
bool QuestMapPage::eventFilter(QObject *watched, QEvent *event)
{
    // The nodes follow the width the scroll view really offers.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize
        && m_scroll->viewport()->width() != m_laidOutWidth)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void QuestMapPage::relayout()
{
    // A resize can arrive before the canvas exists.
    if (!m_canvas)
        return;
    const QWidget *top = window();
    const QSize windowSize = top ? top->size() : size();
    // A viewport of 1 pixel or less has not been laid out yet, so the page's own width stands in,
    // and the result is at least 1.
    const int available = std::max(1, m_scroll->viewport()->width() > 1 ? m_scroll->viewport()->width() : width());
    // Stores the viewport's real width and not the substitute, because eventFilter compares
    // against the real one.
    m_laidOutWidth = m_scroll->viewport()->width();
    m_mapLayout = QuestMapLayout::compute(windowSize, available);
    m_canvas->_buildLevelsPath(m_mapLayout, available);
    if (m_controller) {
        m_controller->setItemHeight(m_mapLayout.itemHeight);
        // A layout made while no scroll is pending asks for one with its own pitch.
        if (!m_controller->scrollInitialized) {
            // Raised before the scroll call, so a further layout does not ask for a second scroll.
            m_controller->markScrollInitialized();
            m_controller->scrollToCurrentLevel(m_mapLayout.itemHeight);
        }
    }
}

namespace {

/// The menu card: two entries and a cancel button.
QWidget *questMenuCard(std::function<void()> onUnlock, std::function<void()> onReset, std::function<void()> onCancel)
{
    const bool dark = DesignTokens::isDark();
    auto *card = new QuestBox(QuestPalette::card(dark), DesignTokens::getThemeBorderColor(dark), 20);
    card->setObjectName(QStringLiteral("questMenuDialog"));
    card->setFixedWidth(320);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 22, 24, 14);
    column->setSpacing(6);
    column->addWidget(questLabel(QStringLiteral("更多选项"), 18, QFont::Bold, text(dark)));
    column->addSpacing(6);
    // Captures by reference, which works because it is called only within this function; the
    // action itself is moved into the row and lives on with it.
    const auto entry = [&](IconName icon, const QString &label, const QString &name, std::function<void()> action) {
        auto *row = new TapArea;
        row->setObjectName(name);
        row->setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 10, 4, 10);
        layout->setSpacing(14);
        layout->addWidget(new GlyphIcon(icon, 24, accent()));
        layout->addWidget(questLabel(label, 15, QFont::Medium, text(dark)), 1);
        row->onTap = std::move(action);
        column->addWidget(row);
    };
    entry(Icons::lock_open, QStringLiteral("解锁所有关卡"), QStringLiteral("menuUnlockAll"), std::move(onUnlock));
    entry(Icons::refresh, QStringLiteral("重置进度"), QStringLiteral("menuReset"), std::move(onReset));
    auto *cancel = new QuestButton(QStringLiteral("取消"), QuestButton::Style::text, accent());
    cancel->setObjectName(QStringLiteral("menuCancel"));
    // With the card as context, the connection ends when the card is destroyed.
    QObject::connect(cancel, &QAbstractButton::clicked, card, std::move(onCancel));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    column->addLayout(row);
    return card;
}

} // namespace

void QuestMapPage::_showMenuDialog()
{
    // Without a window or its modal layer there is nowhere to show the menu, and the call has no
    // effect.
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer())
        return;
    QPointer<fw::ModalLayer> layer(window->modalLayer());
    QPointer<QuestMapPage> self(this);
    // The callbacks need the card, but the card is built from the callbacks. They share this
    // holder, which is filled once the card exists and read only when an entry is tapped.
    auto holder = std::make_shared<QPointer<QWidget>>();
    QWidget *card = questMenuCard(
        [layer, holder, self] {
            if (layer && *holder)
                layer->close(*holder);
            if (self && self->m_controller)
                self->m_controller->unlockAllLevels();
        },
        [layer, holder, self] {
            // The menu is told to close before the confirmation is asked for, so the two are not
            // stacked on purpose.
            if (layer && *holder)
                layer->close(*holder);
            if (self)
                self->_showResetConfirmDialog();
        },
        [layer, holder] {
            if (layer && *holder)
                layer->close(*holder);
        });
    *holder = card;
    // Nobody waits for the result, since each choice arrives through its callback.
    fw::fireAndForget(layer->present(card, {}), QStringLiteral("QuestMapPage._showMenuDialog"));
}

void QuestMapPage::_showResetConfirmDialog()
{
    // The callback holds the controller and not the page, so a confirmed reset depends only on the
    // controller still being there.
    QPointer<QuestMapController> c(m_controller);
    fw::fireAndForget(DialogUtils::showConfirmDialog(
                          QStringLiteral("确定"), QStringLiteral("确定要重置所有闯关进度吗？此操作不可恢复。"),
                          [c] {
                              if (c)
                                  c->resetAllProgress();
                          },
                          QStringLiteral("确认重置"), QStringLiteral("取消"), true, true),
                      QStringLiteral("QuestMapPage._showResetConfirmDialog"));
}

QuestMapController *QuestMapPage::controller() const
{
    return m_controller;
}
