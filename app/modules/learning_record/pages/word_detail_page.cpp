/*
 * Shows one learned word at a time as a scrolling page and moves through the words by swipe,
 * sideways wheel or arrow keys. These inputs all end in showPage, which only sets the controller's
 * index; the notifiers bound in the constructor then redraw the counter and body, so the
 * controller alone holds the position. What is on show is remembered as an index and a record, and
 * _rebuildBody compares both with the controller to keep the page, replace it, slide it or fall
 * back to the empty state. Without a controller the page still builds and shows that empty state.
 */
#include "modules/learning_record/pages/word_detail_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/page_transition.h"
#include "framework/picture.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/learning_record/controllers/word_detail_controller.h"
#include "modules/learning_record/views/learning_record_palette.h"
#include "modules/learning_record/views/word_detail_sections.h"
#include "modules/listening_training/views/view_rebuild.h"
#include "modules/word_notes/word_note_widget.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/feedback/word_feedback_bottom_sheet.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/outside_text.h"
#include "widgets/page_frame.h"
#include "widgets/tap_area.h"
#include "widgets/toasts/app_snackbar.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

namespace P = LearningRecordPalette;

// The row is made without a parent and gets one when the caller adds it to the sheet's column.
// Rows share one object name, so the optionTitle property is what tells them apart.
QWidget *sheetRow(IconName icon, const QString &title, bool dark, std::function<void()> onTap)
{
    auto *row = new TapArea;
    row->setObjectName(QStringLiteral("moreOption"));
    row->setProperty("optionTitle", title);
    row->setCursor(Qt::PointingHandCursor);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(8, 10, 8, 10);
    l->setSpacing(14);
    QWidget *tile = FavoritesUi::panel(10, P::tint(DesignTokens::primary(), 0.12), Qt::transparent, 0);
    tile->setFixedSize(40, 40);
    auto *tl = new QVBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new GlyphIcon(icon, 22, DesignTokens::primary()), 0, Qt::AlignCenter);
    l->addWidget(tile);
    l->addWidget(FavoritesUi::label(title, 15, QFont::Medium, DesignTokens::mainText(dark)), 1);
    row->onTap = std::move(onTap);
    return row;
}

} // namespace

// The widgets must exist before the first rebuild calls, because the rebuild methods use
// m_counter, m_hideButton, m_body and m_pager without checking them.
WordDetailPage::WordDetailPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WordDetailPage"));
    // Arrow keys reach keyPressEvent only while the page can hold keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    m_controller = fw::Container::instance().tryFind<WordDetailController>();
    QPointer<WordDetailPage> self(this);

    auto *counter = new QWidget;
    counter->setObjectName(QStringLiteral("positionCounter"));
    counter->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background off the icon and label inside, and HexArgb keeps the
    // alpha of the tint, which the default colour name would drop.
    counter->setStyleSheet(QStringLiteral("#positionCounter { background: %1; border-radius: 12px; }")
                               .arg(P::tint(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    auto *counterRow = new QHBoxLayout(counter);
    counterRow->setContentsMargins(8, 3, 10, 3);
    counterRow->setSpacing(4);
    counterRow->addWidget(new GlyphIcon(Icons::swipe, 14, DesignTokens::primary()));
    m_counter = new QLabel;
    OutsideText::useAppMarkup(m_counter);
    AppFont::setScaledFont(m_counter, AppFont::basePixelSize);
    counterRow->addWidget(m_counter);
    // The holder keeps the button's place in the app bar, so _rebuildHideButton can swap the
    // button without touching the bar.
    auto *hideHolder = new QWidget;
    auto *hideLayout = new QHBoxLayout(hideHolder);
    hideLayout->setContentsMargins(0, 0, 0, 0);
    m_hideButton = new UnifiedAppBarButton(Icons::visibility, {}, QString());
    hideLayout->addWidget(m_hideButton);
    auto *more = new UnifiedAppBarButton(
        Icons::more_vert,
        [self] {
            if (self)
                self->openMoreOptions();
        },
        QStringLiteral("更多"));
    m_body = framePage(this, AppBarFactory::standard(QStringLiteral("单词详情"), { counter, hideHolder, more }));
    // The word pages come and go inside one host that keeps its place, so a turn can slide.
    m_pager = new QStackedWidget;
    m_pager->setObjectName(QStringLiteral("wordPager"));
    m_body->addWidget(m_pager);

    if (m_controller) {
        WordDetailController &c = *m_controller;
        // The word list is watched as well as the index, since a reload can change the total or
        // the current record while the index stays put.
        fw::bindView(this, { c.currentIndex.notifier(), c.words() ? c.words()->notifier() : nullptr }, [this] {
            _rebuildCounter();
            _rebuildBody();
        });
        // Bound on its own, so switching the translation replaces only this button and leaves the
        // body and its scroll position alone.
        fw::bindView(this, { c.hideTranslation.notifier() }, [this] { _rebuildHideButton(); });
    }
    // With no controller nothing is bound, so these direct calls are what fill the page.
    _rebuildCounter();
    _rebuildHideButton();
    _rebuildBody();
}

// The counter as plain text, without the colour markup of the label: index 4 of 20 words gives
// "5/20".
QString WordDetailPage::counterText() const
{
    const int total = m_controller ? m_controller->totalCount() : 0;
    const int index = m_controller ? m_controller->currentIndex() : 0;
    return QStringLiteral("%1/%2").arg(index + 1).arg(total);
}

// m_pageContent is cleared at each rebuild and set again only when a word page is built, so null
// means no word is on show.
bool WordDetailPage::showsEmptyState() const
{
    return !m_pageContent;
}

void WordDetailPage::_rebuildCounter()
{
    const int total = m_controller ? m_controller->totalCount() : 0;
    const int index = m_controller ? m_controller->currentIndex() : 0;
    m_counter->setText(QStringLiteral("<b style=\"color:%1\">%2</b><span style=\"color:%3\">/%4</span>")
                           .arg(DesignTokens::primary().name())
                           .arg(index + 1)
                           .arg(P::grey().name())
                           .arg(total));
}

// The icon shows the present state while the text names what a tap will do: with translations
// hidden, the crossed-out eye goes with the text for showing them.
void WordDetailPage::_rebuildHideButton()
{
    auto *holder = m_hideButton->parentWidget();
    QLayout *layout = holder->layout();
    // Deletion is deferred because the rebuild can start from this button's own tap. Hiding it at
    // once frees its place in the layout until then.
    m_hideButton->hide();
    m_hideButton->deleteLater();
    const bool hidden = m_controller && m_controller->hideTranslation();
    QPointer<WordDetailController> guard = m_controller;
    m_hideButton = new UnifiedAppBarButton(
        hidden ? Icons::visibility_off : Icons::visibility,
        [guard] {
            if (guard)
                fw::fireAndForget(guard->toggleHideTranslation(), QStringLiteral("WordDetailPage.toggleHide"));
        },
        hidden ? QStringLiteral("显示中文释义") : QStringLiteral("隐藏中文释义"));
    m_hideButton->setObjectName(QStringLiteral("hideTranslationButton"));
    layout->addWidget(m_hideButton);
}

void WordDetailPage::_rebuildBody()
{
    const std::optional<LearnedWordDto> word = m_controller ? m_controller->currentWord() : std::nullopt;
    const int index = m_controller ? m_controller->currentIndex() : -1;
    // A grown list keeps the page on show as it is; a reload that put another word (or a changed
    // record) at this index brings a new page, so the page and the counter, sheet and copy agree.
    if (word && m_pageContent && index == m_shownIndex && m_shownWord == word)
        return;
    // From one word to another the old page slides away: next comes in from the right, the
    // previous one is uncovered as the old page leaves to the right.
    const bool slide = word && m_pageContent && index != m_shownIndex && m_pager->isVisible();
    // Going from index 3 to 4 is forward; going from 4 to 3 is not, and the slide is then played
    // in reverse.
    const bool forward = index > m_shownIndex;
    // The picture has to be taken before the loop below empties the pager, or there would be
    // nothing left to slide away.
    const QPixmap leaving = slide ? fw::grabPicture(m_pager) : QPixmap();
    // removeWidget does not delete the page, so that is done here. It is deferred because a swipe
    // can lead here while its event is still being delivered to the old page.
    while (m_pager->count() > 0) {
        QWidget *old = m_pager->widget(0);
        m_pager->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The empty view sits in m_body beside the pager, so the loop above does not reach it.
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    // Recorded before the empty branch returns. A null m_pageContent then makes the next word
    // build a fresh page, without a slide.
    m_pageContent = nullptr;
    m_shownIndex = index;
    m_shownWord = word;
    const bool dark = DesignTokens::isDark();
    if (!word) {
        m_pager->hide();
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("wordDetailEmpty"));
        auto *col = new QVBoxLayout(empty);
        col->setSpacing(12);
        // Stretches of 1 above and 2 below set the message above the middle: 300 spare pixels
        // split into 100 over it and 200 under it.
        col->addStretch(1);
        col->addWidget(
            new GlyphIcon(Icons::inbox, 80, P::tint(DesignTokens::secondaryText(dark), 0.4)), 0, Qt::AlignHCenter);
        QLabel *text
            = FavoritesUi::label(QStringLiteral("暂无单词数据"), 16, QFont::Normal, DesignTokens::secondaryText(dark));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        auto *back = new TapArea;
        back->setObjectName(QStringLiteral("emptyBack"));
        back->setCursor(Qt::PointingHandCursor);
        auto *bl = new QHBoxLayout(back);
        bl->addWidget(new GlyphIcon(Icons::arrow_back, 18, DesignTokens::primary()));
        bl->addWidget(FavoritesUi::label(QStringLiteral("返回"), 15, QFont::Medium, DesignTokens::primary()));
        back->onTap = [] { fw::Navigator::instance().back(); };
        col->addWidget(back, 0, Qt::AlignHCenter);
        col->addStretch(2);
        m_body->addWidget(empty);
        m_empty = empty;
        return;
    }
    m_pager->show();
    WordDetailController *c = m_controller;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("wordPage"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 12, 16, 48);
    col->setSpacing(16);
    col->addWidget(new WordHeroCard(*word, c));
    col->addWidget(new TranslationSection(*word, c));
    // A missing list and an empty one are treated alike: the section is left out.
    if (word->examples && !word->examples->isEmpty())
        col->addWidget(new ExampleSection(*word, c));
    if (WordDetailController::isRerororWord(word->word))
        col->addWidget(new GrammarSection(*word, c));
    col->addWidget(new CommunityPronunciationSection(*word));
    col->addWidget(new WordNoteWidget(word->wordId, word->word, true, 16));
    col->addWidget(new LearningStatsSection(*word, c));
    // Takes up spare height, so a short page keeps its sections at the top instead of spreading
    // them out.
    col->addStretch(1);
    QScrollArea *scroll = makeTransparentScrollArea(content);
    // Both the viewport and the content are watched, because a mouse event goes to the widget
    // under the pointer and climbs to its parents only while nobody accepts it.
    scroll->viewport()->installEventFilter(this);
    content->installEventFilter(this);
    m_pageContent = content;
    m_pager->addWidget(scroll);
    m_pager->setCurrentWidget(scroll);
    if (slide)
        m_slide = fw::PageTransition::play(m_pager, leaving, fw::Transition::Slide, !forward);
}

// Does not redraw anything itself. The index is passed on unchanged, so from the first word a step
// back asks for -1, and setCurrentIndex decides what to do with it.
void WordDetailPage::showPage(int index)
{
    if (m_controller)
        m_controller->setCurrentIndex(index);
}

// Returning true consumes the event, which happens only when a swipe or wheel move turns the page;
// the rest carries on to scrolling and taps.
bool WordDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_controller)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Global coordinates stay comparable even if press and release arrive through different
        // watched widgets or the content has scrolled in between.
        m_dragStartX = int(static_cast<QMouseEvent *>(event)->globalPosition().x());
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragStartX >= 0) {
            const int dx = int(static_cast<QMouseEvent *>(event)->globalPosition().x()) - m_dragStartX;
            // Cleared before the distance test, so a release that passes through both watched
            // widgets is measured once.
            m_dragStartX = -1;
            // A press at x 500 released at 300 gives dx -200; if that reaches swipeDistance, the
            // move to the left brings the next word. Shorter drags fall through as ordinary
            // releases.
            if (std::abs(dx) >= swipeDistance) {
                showPage(m_controller->currentIndex() + (dx < 0 ? 1 : -1));
                return true;
            }
        }
        break;
    case QEvent::Wheel: {
        const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
        // 120 is one notch of a standard wheel. A delta of (-120, 30) turns to the next word,
        // while (30, -120) is mostly vertical and is left to the scroll area. Each event is judged
        // alone; small deltas are not added up.
        if (std::abs(delta.x()) > std::abs(delta.y()) && std::abs(delta.x()) >= 120) {
            showPage(m_controller->currentIndex() + (delta.x() < 0 ? 1 : -1));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Keys other than left and right go to the base class, so the parent widgets can still handle
// them.
void WordDetailPage::keyPressEvent(QKeyEvent *event)
{
    if (m_controller && (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left)) {
        showPage(m_controller->currentIndex() + (event->key() == Qt::Key_Right ? 1 : -1));
        return;
    }
    QWidget::keyPressEvent(event);
}

void WordDetailPage::copyWord(const QString &word)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(word);
    SnackbarOptions options;
    options.title = QStringLiteral("已复制");
    options.message = word;
    options.colour = DesignTokens::primary();
    options.durationMs = 2000;
    AppSnackbar::show(options);
}

// Does nothing without a window to show the sheet in or a current word to act on.
void WordDetailPage::openMoreOptions()
{
    fw::AppWindow *window = fw::AppWindow::current();
    const std::optional<LearnedWordDto> word = m_controller ? m_controller->currentWord() : std::nullopt;
    if (!window || !word)
        return;
    const bool dark = DesignTokens::isDark();
    QWidget *sheet = FavoritesUi::panel(24, P::card(dark), P::cardBorder(dark));
    sheet->setProperty("role", QStringLiteral("wordMoreSheet"));
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(20, 10, 20, 24);
    col->setSpacing(4);
    QWidget *handle = FavoritesUi::panel(2, P::tint(P::grey(), 0.3), Qt::transparent, 0);
    handle->setFixedSize(40, 4);
    col->addWidget(handle, 0, Qt::AlignHCenter);
    col->addSpacing(8);
    // Here self is the sheet, not the page. The rows use it to close the sheet before they act,
    // and it turns null if the sheet is already gone.
    QPointer<QWidget> self(sheet);
    QPointer<WordDetailController> guard = m_controller;
    // A copy held by the rows, so copying and feedback refer to the word the sheet was opened for
    // even if the list reloads meanwhile.
    const LearnedWordDto w = *word;
    col->addWidget(sheetRow(Icons::volume_up, QStringLiteral("播放发音"), dark, [self, guard] {
        FavoritesUi::closeOverlay(self);
        if (guard)
            fw::fireAndForget(guard->playWordPronunciation(), QStringLiteral("WordDetailPage.play"));
    }));
    col->addWidget(sheetRow(Icons::content_copy, QStringLiteral("复制单词"), dark, [self, w] {
        FavoritesUi::closeOverlay(self);
        copyWord(w.word);
    }));
    col->addWidget(sheetRow(Icons::warning, QStringLiteral("反馈错误"), dark, [self, w] {
        FavoritesUi::closeOverlay(self);
        WordFeedbackBottomSheet::show(w.word, QVariant(w.wordId), w.translation, w.pronunciation,
            { { QStringLiteral("词书"), w.wordbookTitle },
                { QStringLiteral("掌握状态"), w.isMastered ? QStringLiteral("已掌握") : QStringLiteral("学习中") } });
    }));
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("WordDetailPage.more"));
}
