/*
 * Draws the reader's translucent top and bottom bars and the contents drawer, and turns clicks on
 * them into calls on the reader controller. Each widget looks the controller up once while it is
 * built, so it has to be registered before; without one the widgets still appear, but the actions
 * that need it do nothing. State flows back through bindings: the book sets the title, while
 * pages, chapters and their current indexes move the slider and its count. The helpers take
 * colours as functions, so a change of theme or page background can colour the bars again.
 */
#include "modules/epub_reader/widgets/epub_reader_bars.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/widgets/epub_reader_chapter_list.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/tap_area.h"
#include "widgets/toasts/app_snackbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using EpubReaderStyle::rgba;

namespace {

/// The bars are dark in dark mode and over a dark page, so their text always reads.
bool barsDark()
{
    // The theme is asked first, so the page colour matters only in light mode. Without a
    // controller the theme alone decides.
    if (DesignTokens::isDark())
        return true;
    const auto *c = fw::Container::instance().tryFind<EpubReaderViewController>();
    return c && EpubReaderPalette::isDarkBackground(c->backgroundColor());
}

/// Runs `apply` now and again after a theme change or a new page background.
void styled(QObject *context, const std::function<void()> &apply)
{
    ThemeWatch::styled(context, apply);
    // The controller is looked up at the time of the call; if there is none, only theme changes
    // run `apply` again.
    if (auto *c = fw::Container::instance().tryFind<EpubReaderViewController>())
        fw::bindView(context, { c->backgroundColor.notifier() }, apply);
}

QColor iconColour(bool dark)
{
    return QColor::fromRgba(dark ? EpubReaderStyle::iconDark : EpubReaderStyle::iconLight);
}

// Ignores the mode but keeps the parameter, so that it can be passed to plain() like the other
// colour functions.
QColor greyText(bool)
{
    return QColor::fromRgba(EpubReaderStyle::grey);
}

QColor labelColour(bool dark)
{
    return QColor::fromRgba(dark ? EpubReaderStyle::labelDark : EpubReaderStyle::labelLight);
}

// Takes a colour function, not a colour, because the style is worked out again on each theme or
// background change and must ask barsDark() afresh. PlainText keeps a title with angle brackets
// from being read as markup.
QLabel *plain(const QString &text, qreal px, int weight, ThemeWatch::TokenColour colour)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(l, AppFont::font(px, weight), px);
    styled(l, [l, colour = std::move(colour)] {
        l->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(colour(barsDark()).name(QColor::HexArgb)));
    });
    return l;
}

QToolButton *iconButton(IconName icon, const QString &name, std::function<void()> onTap)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setAccessibleName(name);
    b->setCursor(Qt::PointingHandCursor);
    styled(b, [b, icon] { b->setIcon(AppIcon::icon(icon, iconColour(barsDark()))); });
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 16px; background: transparent; }"));
    QObject::connect(b, &QToolButton::clicked, b, std::move(onTap));
    return b;
}

// Shared by both bars: a see-through fill, then a faint line along one edge, drawn last so that
// the fill does not cover it. The half-pixel offset keeps the line inside the widget: a 56 px bar
// with the border below draws it at y = 55.5.
void paintStrip(QWidget *w, bool borderBelow)
{
    QPainter p(w);
    const bool dark = barsDark();
    p.fillRect(w->rect(), dark ? rgba(EpubReaderStyle::black, 0.7) : rgba(EpubReaderStyle::white, 0.85));
    QColor border = DesignTokens::getThemeBorderColor(dark);
    border.setAlphaF(border.alphaF() * 0.3f);
    p.setPen(QPen(border, 0.5));
    const qreal y = borderBelow ? w->height() - 0.5 : 0.5;
    p.drawLine(QPointF(0, y), QPointF(w->width(), y));
}

void hint(const QString &message)
{
    SnackbarOptions options;
    options.title = QStringLiteral("提示");
    options.message = message;
    options.colour = DesignTokens::primary();
    AppSnackbar::show(options);
}

} // namespace

EpubReaderTopBar::EpubReaderTopBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EpubReaderTopBar"));
    m_controller = fw::Container::instance().tryFind<EpubReaderViewController>();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(iconButton(Icons::arrow_back, QStringLiteral("返回"), [] { fw::Navigator::instance().back(); }));
    m_title = plain(QString(), 17, QFont::DemiBold, &iconColour);
    m_title->setAlignment(Qt::AlignCenter);
    QFont f = m_title->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_title->setFont(f);
    // Ignored makes the label take whatever width the row has left, so a long title cannot widen
    // the bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    // A guarded copy for the click handlers, which check that the controller still exists when
    // they run.
    QPointer<EpubReaderViewController> c = m_controller;
    row->addWidget(iconButton(Icons::info_outline, QStringLiteral("书籍信息"), [c] {
        if (c)
            c->openBookInfo();
    }));
    row->addWidget(iconButton(Icons::reorder, QStringLiteral("目录"), [c] {
        if (c)
            c->openDrawer();
    }));
    setFixedHeight(56);
    styled(this, [this] { update(); });
    if (m_controller)
        fw::bindView(this, { m_controller->book.notifier() }, [this] { syncTitle(); });
    syncTitle();
}

// Cuts the title from the controller's full text, not from the label, so a widened bar can show
// more of it again. At 400 px the room is 400 - 32 - 120 - 18 = 230 px; at 200 px the sum gives 30
// and the floor of 40 applies. The tool tip gets the whole title.
void EpubReaderTopBar::syncTitle()
{
    if (!m_controller)
        return;
    const QString title = m_controller->book().title;
    // The room between the back button and the two icons at the right.
    const int room = qMax(40, width() - 2 * 16 - 3 * 40 - 3 * 6);
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, room));
    OutsideText::setToolTip(m_title, title);
}

void EpubReaderTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncTitle();
}

// The full title, also when the label shows it shortened.
QString EpubReaderTopBar::titleText() const
{
    return m_controller ? m_controller->book().title : QString();
}

void EpubReaderTopBar::paintEvent(QPaintEvent *)
{
    paintStrip(this, true);
}

// A tap on the bar stays on the bar: it neither turns the page nor hides the bars.
void EpubReaderTopBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void EpubReaderTopBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

EpubReaderBottomBar::EpubReaderBottomBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EpubReaderBottomBar"));
    m_controller = fw::Container::instance().tryFind<EpubReaderViewController>();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    auto *progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(24, 8, 24, 8);
    progressRow->setSpacing(12);
    progressRow->addWidget(plain(QStringLiteral("进度"), 12, QFont::Normal, &greyText));
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("progressSlider"));
    // A fixed scale of thousandths, so the range stays the same when the number of pages or
    // chapters changes; sync() and releaseAt() convert to and from it.
    m_slider->setRange(0, 1000);
    styled(m_slider, [slider = m_slider] {
        const QString primary = DesignTokens::primary().name();
        const QString groove = DesignTokens::getThemeBorderColor(barsDark()).name(QColor::HexArgb);
        slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 3px; background: %2; "
                                             "border-radius: 1px; }"
                                             "QSlider::sub-page:horizontal { background: %1; border-radius: 1px; }"
                                             "QSlider::handle:horizontal { background: %1; width: 16px; "
                                             "height: 16px; margin: -7px 0; border-radius: 8px; }")
                                  .arg(primary, groove));
    });
    progressRow->addWidget(m_slider, 1);
    m_position = plain(QString(), 12, QFont::Normal, &greyText);
    // Room for the widest count, so the slider does not shift as the digits change.
    m_position->setMinimumWidth(m_position->fontMetrics().horizontalAdvance(QStringLiteral("0000/0000")));
    m_position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressRow->addWidget(m_position);
    column->addLayout(progressRow);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    styled(divider,
        [divider] { divider->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(barsDark()))); });
    column->addWidget(divider);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 0);
    // The label is also the object name and the key that press() compares, so a text changed here
    // must be changed there too or the button does nothing.
    const struct {
        IconName icon;
        const char *label;
    } items[] = { { Icons::skip_previous, "上一章" }, { Icons::menu_book, "目录" }, { Icons::note, "笔记" },
        { Icons::tune, "设置" }, { Icons::skip_next, "下一章" } };
    for (const auto &item : items) {
        const QString label = QString::fromUtf8(item.label);
        auto *tap = new TapArea;
        tap->setObjectName(label);
        tap->setCursor(Qt::PointingHandCursor);
        auto *cell = new QVBoxLayout(tap);
        cell->setContentsMargins(16, 8, 16, 8);
        cell->setSpacing(2);
        auto *glyph = new GlyphIcon(item.icon, 24, iconColour(barsDark()));
        styled(glyph, [glyph] { glyph->setColour(iconColour(barsDark())); });
        cell->addWidget(glyph, 0, Qt::AlignHCenter);
        auto *text = plain(label, 10, QFont::Normal, &labelColour);
        text->setAlignment(Qt::AlignHCenter);
        cell->addWidget(text);
        tap->onTap = [this, label] { press(label); };
        buttons->addStretch(1);
        buttons->addWidget(tap);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    styled(this, [this] { update(); });
    // While the handle is held, sync() updates the count but leaves the slider alone, so a page
    // change cannot pull the handle from under the user.
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_dragging = true; });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        // Cleared first, since releaseAt() ends in sync(), which then has to move the handle.
        m_dragging = false;
        releaseAt(m_slider->value() / 1000.0);
    });
    if (m_controller)
        fw::bindView(this,
            { m_controller->pages.notifier(), m_controller->currentPageIndex.notifier(),
                m_controller->currentChapterIndex.notifier(), m_controller->chapters.notifier() },
            [this] { sync(); });
    sync();
}

// Position from 0 and count, in pages once there are pages and in chapters before that.
// releaseAt() chooses its target by the same test; the two must agree, or a value read in one unit
// would be applied in the other.
std::pair<int, int> EpubReaderBottomBar::progress() const
{
    if (!m_controller)
        return { 0, 0 };
    if (!m_controller->pages.isEmpty())
        return { m_controller->currentPageIndex(), int(m_controller->pages.size()) };
    return { m_controller->currentChapterIndex(), int(m_controller->chapters.size()) };
}

QString EpubReaderBottomBar::positionText() const
{
    const auto [position, count] = progress();
    return QStringLiteral("%1/%2").arg(position + 1).arg(count);
}

// The first item sits at 0 and the last at 1000, hence count - 1: position 49 of 200 gives 49 /
// 199 = 0.246, so 246. For a single item the divisor is held at 1 to avoid dividing by zero.
void EpubReaderBottomBar::sync()
{
    const auto [position, count] = progress();
    m_position->setText(positionText());
    if (m_dragging)
        return;
    const double value = qBound(0.0, double(position) / (count - 1 > 0 ? count - 1 : 1), 1.0);
    // Keeps setValue() from emitting signals, so a move made here is not taken for one by the
    // user.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(value * 1000)));
}

// The inverse of sync(): 0.246 with 200 pages is 0.246 * 199 = 48.95, rounded to index 49.
void EpubReaderBottomBar::releaseAt(double value)
{
    if (!m_controller)
        return;
    const auto [position, count] = progress();
    Q_UNUSED(position);
    const int target = int(std::lround(qBound(0.0, value, 1.0) * (count - 1)));
    if (!m_controller->pages.isEmpty()) {
        // Releasing on the page already shown moves nothing. Otherwise the page controller jumps
        // and the new index is reported to the reader controller right after.
        if (EpubPageController *pc = m_controller->pageController(); pc && target != m_controller->currentPageIndex()) {
            pc->jumpToPage(target);
            m_controller->onPageChanged(target);
        }
    } else {
        m_controller->goToChapter(target);
    }
    // Snaps the handle from where it was dropped to the exact place of the current position.
    sync();
}

// Finds the action by the label text. At either end of the book a hint replaces the move: with 10
// chapters, index 9 is the last, as 9 < 9 fails.
void EpubReaderBottomBar::press(const QString &label)
{
    if (!m_controller)
        return;
    const int chapter = m_controller->currentChapterIndex();
    if (label == QStringLiteral("上一章")) {
        if (chapter < 1)
            hint(QStringLiteral("已经是第一章了"));
        else
            m_controller->goToChapter(chapter - 1);
    } else if (label == QStringLiteral("目录")) {
        m_controller->openDrawer();
    } else if (label == QStringLiteral("笔记")) {
        m_controller->openNotesDrawer();
    } else if (label == QStringLiteral("设置")) {
        m_controller->openSettingsSheet();
    } else if (label == QStringLiteral("下一章")) {
        if (chapter < m_controller->chapters.size() - 1)
            m_controller->goToChapter(chapter + 1);
        else
            hint(QStringLiteral("已经是最后一章了"));
    }
}

void EpubReaderBottomBar::paintEvent(QPaintEvent *)
{
    paintStrip(this, false);
}

// Accepting the event keeps a click between the buttons from passing on to the parent widget.
void EpubReaderBottomBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void EpubReaderBottomBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

EpubReaderDrawer::EpubReaderDrawer(std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_close(std::move(close))
{
    setObjectName(QStringLiteral("EpubReaderDrawer"));
    m_controller = fw::Container::instance().tryFind<EpubReaderViewController>();
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget;
    auto *headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(24, 16, 24, 16);
    headRow->addWidget(plain(QStringLiteral("目录"), 20, QFont::Bold, &iconColour), 1);
    // Read once, as the drawer has no binding to the chapters; 0 without a controller.
    const int count = m_controller ? int(m_controller->chapters.size()) : 0;
    headRow->addWidget(plain(QStringLiteral("共 %1 章").arg(count), 14, QFont::Normal, &greyText));
    column->addWidget(header);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(dark)));
    column->addWidget(line);
    m_list = new EpubChapterListView(m_controller, this);
    connect(m_list, &EpubChapterListView::chapterTapped, this, [this](int row) { tapChapter(row); });
    column->addWidget(m_list, 1);
    // Opens at the current chapter.
    m_list->scrollToCurrentOnceShown();
}

void EpubReaderDrawer::tapChapter(int index)
{
    if (!m_controller)
        return;
    // A local guarded copy, because m_close may destroy the drawer and its members with it. The
    // step after the close touches only this copy, and only if the controller is still there.
    QPointer<EpubReaderViewController> c = m_controller;
    // Rows are the contents entries when the book has contents, else the chapters.
    if (c->contents.isEmpty())
        c->goToChapter(index);
    else
        c->goToContentsEntry(index);
    if (m_close)
        m_close();
    if (c)
        c->showToolbar.set(false);
}

void EpubReaderDrawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(),
        QColor::fromRgba(DesignTokens::isDark() ? EpubReaderStyle::darkSurface : EpubReaderStyle::lightSurface));
}
