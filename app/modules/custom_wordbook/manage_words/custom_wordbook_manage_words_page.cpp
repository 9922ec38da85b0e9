/*
 * Builds the screen for managing one wordbook: app bar, search bar, book card, word list and a
 * floating add button. The page keeps no word data; it reads the controller's observables, and two
 * bindings rebuild parts of the view when those change. Input goes the other way, into controller
 * methods whose changes return through the bindings. _rebuild makes the whole content for the
 * phone or tablet layout and calls _rebuildList, which replaces just the list and also runs alone.
 * Without a controller the bar and the add button appear over an empty body.
 */
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_controller.h"
#include "modules/custom_wordbook/word_search_page.h"
#include "utils/dialog_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/loading_animation.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
namespace Pal = CustomWordbookPalette;

/// A word card that tells a tap from a long press (half a second held).
class ManageWordCard : public VocabularyPanel {
public:
    // Called on a left release inside the card, if the hold time has not run out.
    std::function<void()> onTap;
    // Called by the timer while the press is still held, not on release.
    std::function<void()> onLongPress;

    ManageWordCard()
    {
        m_hold.setSingleShot(true);
        m_hold.setInterval(500);
        QObject::connect(&m_hold, &QTimer::timeout, this, [this] {
            m_longPressed = true;
            if (onLongPress)
                onLongPress();
        });
    }

protected:
    // The left button starts the half second; a press of another button leaves a running hold as
    // it is.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_longPressed = false;
            m_hold.start();
        }
        VocabularyPanel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Must be read before the timer is stopped. An inactive timer means that the hold has
        // fired or that no left press started it, and neither counts as a tap. Released after 200
        // ms the timer is still active and onTap runs; after 600 ms it has fired and onTap is
        // skipped.
        const bool wasHeld = m_longPressed || !m_hold.isActive();
        m_hold.stop();
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it, so a drag off the card is ruled out by position.
        if (event->button() == Qt::LeftButton && !wasHeld && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

private:
    QTimer m_hold;
    bool m_longPressed = false;
};

// Gives null when no such controller is registered, so the page has to work without one.
CustomWordbookManageWordsController *manageFindController()
{
    fw::Container &container = fw::Container::instance();
    return container.tryFind<CustomWordbookManageWordsController>();
}
} // namespace

CustomWordbookManageWordsPage::CustomWordbookManageWordsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomWordbookManageWordsPage"));
    m_controller = manageFindController();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar and the content have separate slots, so one can be replaced without disturbing the
    // other.
    m_barSlot = new QVBoxLayout;
    m_barSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_barSlot);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body, 1);
    outer->addWidget(new AppBackground(frame));

    // A child of the page outside its layouts, so it floats over the content and depends on
    // _placeFab for its position. The radius of 28 is half of 56, which makes it round.
    auto *fab = new VocabularyPanel(this);
    fab->setObjectName(QStringLiteral("addWordsFab"));
    fab->setFixedSize(56, 56);
    fab->setRadius(28);
    fab->setFill(DesignTokens::primary());
    fab->setCursor(Qt::PointingHandCursor);
    auto *fabLayout = new QHBoxLayout(fab);
    fabLayout->setContentsMargins(0, 0, 0, 0);
    fabLayout->addWidget(new GlyphIcon(Icons::add, 28, Pal::onFill()), 0, Qt::AlignCenter);
    fab->setOnTap([this] { openWordSearch(); });
    m_fab = fab;

    if (m_controller) {
        CustomWordbookManageWordsController &c = *m_controller;
        // The selection shows in the bar, on the cards and, on a tablet, in the statistics, so the
        // tablet layout rebuilds its whole content. The phone layout replaces the list and leaves
        // the search bar widget in place.
        fw::bindView(this, { c.isSelectionMode.notifier(), c.selectedWordIds.notifier() }, [this] {
            _rebuildAppBar();
            if (m_tablet)
                _rebuild();
            else
                _rebuildList();
        });
        // These values feed the list and, on a tablet, also the statistics and the badge above the
        // list, which do not update by themselves.
        fw::bindView(this,
            { c.words.notifier(), c.isLoading.notifier(), c.hasMore.notifier(), c.isLoadingMore.notifier(),
                c.totalWordCount.notifier() },
            [this] {
                if (m_tablet)
                    _rebuild();
                else
                    _rebuildList();
            });
    }
    // Both calls also run without a controller; _rebuild then returns at once and the body stays
    // empty.
    _rebuildAppBar();
    _rebuild();
}

// Makes the bar for the current mode: select all, delete and close while selecting, otherwise one
// button that enters selection. The number in the title is fixed when the bar is built, so a
// change of selectedWordIds has to come through here.
void CustomWordbookManageWordsPage::_rebuildAppBar()
{
    // Rebuilt on a later turn than the input that asked for it: the old view goes at once.
    delete m_bar;
    // The callbacks hold a QPointer and test it, since a button can be pressed after the
    // controller is gone.
    QPointer<CustomWordbookManageWordsController> c = m_controller;
    const bool selecting = c && c->isSelectionMode();
    if (selecting) {
        auto *all = new UnifiedAppBarButton(Icons::check_circle_outline, [c] {
            if (c)
                c->selectAll();
        });
        all->setObjectName(QStringLiteral("selectAllAction"));
        auto *remove = new UnifiedAppBarButton(Icons::delete_outline, [this] { _handleBatchDelete(); });
        remove->setObjectName(QStringLiteral("deleteAction"));
        auto *close = new GlyphIcon(Icons::close, 18, Pal::onFill());
        // Reading c without a test is possible here because selecting is true only when there is a
        // controller.
        m_bar = AppBarFactory::standard(
            QStringLiteral("已选 %1 项").arg(c->selectedWordIds.size()), { all, remove }, nullptr, close, [c] {
                if (c)
                    c->exitSelectionMode();
            });
    } else {
        auto *enter = new UnifiedAppBarButton(Icons::rule, [c] {
            if (c)
                c->enterSelectionMode();
        });
        enter->setObjectName(QStringLiteral("enterSelection"));
        m_bar = AppBarFactory::standard(QStringLiteral("词书管理"), { enter });
    }
    m_barSlot->addWidget(m_bar);
    // The add button is hidden while selecting, so it does not cover cards that are being ticked.
    if (m_fab)
        m_fab->setVisible(!selecting);
    _placeFab();
}

QWidget *CustomWordbookManageWordsPage::_buildSearchBar()
{
    QPointer<CustomWordbookManageWordsController> c = m_controller;
    UnifiedSearchBarOptions options;
    options.hintText = QStringLiteral("搜索俄语单词或中文释义...");
    options.height = 48;
    options.margin = QMargins(16, 8, 16, 8);
    // The text has to reach searchController as well: a search that waits behind a running load is
    // later made from that value, not from this argument.
    options.onChanged = [c](const QString &text) {
        if (!c)
            return;
        c->searchController.set(text);
        c->searchWords(text);
    };
    options.onClear = [c] {
        if (c)
            c->clearSearch();
    };
    // A rebuild makes a new bar, so it is given the text already typed.
    auto *bar = new UnifiedSearchBar(c ? c->searchController() : QString(), options);
    bar->setObjectName(QStringLiteral("manageSearchBar"));
    // Brings changes made by the controller back into the field, such as the clearing at sign-out.
    // It is bound on the bar because the callback uses its raw pointer and _rebuild replaces the
    // bar.
    if (c)
        fw::bindView(bar, { c->searchController.notifier() }, [bar, c] {
            if (c)
                bar->setInitialValue(c->searchController());
        });
    return bar;
}

// Uses m_controller without a test; _rebuild, which calls it, has already returned if there is
// none.
QWidget *CustomWordbookManageWordsPage::_buildBookCard()
{
    const bool dark = DesignTokens::isDark();
    const CustomWordbook &book = m_controller->book;
    const QColor colour = book.categoryColor();
    auto *card = new VocabularyPanel;
    card->setObjectName(QStringLiteral("manageBookCard"));
    card->setRadius(16);
    card->setFill(Pal::tint(colour, dark ? 0.18 : 0.08));
    card->setBorder(Pal::tint(colour, 0.25));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *cover = vocabularyIconTile(44, new GlyphIcon(Icons::menu_book, 24, Pal::onFill()));
    cover->setFill(colour);
    cover->setRadius(10);
    row->addWidget(cover);
    auto *texts = new QVBoxLayout;
    texts->addWidget(vocabularyElidedLabel(book.title, 1, 16, DesignTokens::mainText(dark), QFont::Bold));
    // The number comes from totalWordCount, since the const book keeps the count it had when the
    // page was opened.
    QLabel *count = vocabularyLabel(QStringLiteral("%1 词 · ").arg(m_controller->totalWordCount()) + book.category, 13,
        DesignTokens::secondaryText(dark));
    count->setObjectName(QStringLiteral("bookCount"));
    texts->addWidget(count);
    row->addLayout(texts, 1);
    auto *wrap = new QWidget;
    auto *l = new QVBoxLayout(wrap);
    l->setContentsMargins(16, 0, 16, 8);
    l->addWidget(card);
    return wrap;
}

// The first row is the size of the whole book and the second the words loaded so far under the
// current filter: 45 and 20 after the first page of a 45-word book. The third row is added in
// selection mode. Like the book card, it relies on the controller test in _rebuild.
QWidget *CustomWordbookManageWordsPage::_buildStatistics()
{
    const bool dark = DesignTokens::isDark();
    CustomWordbookManageWordsController &c = *m_controller;
    auto *card = new VocabularyPanel;
    card->setObjectName(QStringLiteral("statisticsCard"));
    card->setRadius(16);
    card->setFill(&DesignTokens::cardColor);
    card->setBorder(&DesignTokens::getThemeBorderColor);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(vocabularyLabel(QStringLiteral("统计信息"), 15, DesignTokens::mainText(dark), QFont::Bold));
    // Captures by reference, which holds because the lambda is used within this method and not
    // stored.
    auto addRow = [&](IconName icon, const QString &label, int value, const QColor &colour) {
        auto *row = new QHBoxLayout;
        auto *tile = vocabularyIconTile(28, new GlyphIcon(icon, 16, colour));
        tile->setFill(Pal::tint(colour, 0.12));
        tile->setRadius(8);
        row->addWidget(tile);
        row->addWidget(vocabularyLabel(label, 13, DesignTokens::secondaryText(dark)));
        row->addStretch(1);
        row->addWidget(vocabularyLabel(QString::number(value), 15, colour, QFont::Bold));
        column->addLayout(row);
    };
    addRow(Icons::library_books, QStringLiteral("总单词数"), c.totalWordCount(), Pal::learnBlue());
    addRow(Icons::visibility, QStringLiteral("当前显示"), int(c.words.size()), Pal::publicGreen());
    if (c.isSelectionMode())
        addRow(Icons::check_circle, QStringLiteral("已选择"), int(c.selectedWordIds.size()), Pal::statPurple());
    auto *wrap = new QWidget;
    auto *l = new QVBoxLayout(wrap);
    l->setContentsMargins(16, 0, 16, 8);
    l->addWidget(card);
    return wrap;
}

// Discards the content and builds it again for the current width. Search text, selection and words
// survive because they live in the controller; the scroll position is the one thing carried over
// by hand.
void CustomWordbookManageWordsPage::_rebuild()
{
    if (!m_controller)
        return;
    // Read before the old content is deleted. _rebuildList finds no scroll area after that and
    // starts from 0, so the saved value is applied again further down.
    const int savedScroll = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    m_tablet = usesTabletLayout(width());
    // Rebuilt on a later turn than the input that asked for it: the old view goes at once.
    delete m_content;
    // Both widgets went with the deleted content. _rebuildList reads m_scroll and deletes m_list,
    // so neither may keep the old address.
    m_list = nullptr;
    m_scroll = nullptr;
    m_content = new QWidget;
    // The slot is added to one of the layouts below and goes with the content, so each rebuild
    // needs a new one.
    m_listSlot = new QVBoxLayout;
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    const bool dark = DesignTokens::isDark();
    if (!m_tablet) {
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(_buildSearchBar());
        column->addWidget(_buildBookCard());
        column->addLayout(m_listSlot, 1);
    } else {
        // The tablet layout puts search, book card and statistics in a column of fixed width, and
        // the list takes the remaining width.
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = new QWidget;
        left->setFixedWidth(380);
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->addWidget(_buildSearchBar());
        leftColumn->addWidget(_buildBookCard());
        leftColumn->addWidget(_buildStatistics());
        leftColumn->addStretch(1);
        row->addWidget(left);
        auto *divider = new QWidget;
        divider->setFixedWidth(1);
        divider->setAutoFillBackground(true);
        QPalette p = divider->palette();
        p.setColor(QPalette::Window, DesignTokens::divider(dark));
        divider->setPalette(p);
        row->addWidget(divider);
        auto *right = new QVBoxLayout;
        auto *header = new QHBoxLayout;
        header->setContentsMargins(16, 12, 16, 4);
        header->addWidget(new GlyphIcon(Icons::format_align_justify, 20, DesignTokens::primary()));
        header->addWidget(vocabularyLabel(QStringLiteral("单词列表"), 16, DesignTokens::mainText(dark), QFont::Bold));
        header->addStretch(1);
        auto *badge = new VocabularyPanel;
        badge->setRadius(12);
        badge->setFill(Pal::tint(DesignTokens::primary(), 0.12));
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(10, 4, 10, 4);
        // Shows loaded against total, for example 20 / 45 after the first page of 45 words. The
        // text is fixed when built, which is one reason why the tablet layout rebuilds everything
        // when either number changes.
        QLabel *badgeText = vocabularyLabel(
            QStringLiteral("%1 / %2").arg(m_controller->words.size()).arg(m_controller->totalWordCount()), 13,
            DesignTokens::primary(), QFont::DemiBold);
        badgeText->setObjectName(QStringLiteral("loadedBadge"));
        badgeRow->addWidget(badgeText);
        header->addWidget(badge);
        right->addLayout(header);
        right->addLayout(m_listSlot, 1);
        row->addLayout(right, 1);
    }
    m_body->addWidget(m_content);
    _rebuildList();
    // The loading and empty views have no scroll area, so there is nothing to restore for them.
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(savedScroll);
    _placeFab();
}

// The mode at this moment decides between a tick box and a menu button, and which gesture is
// connected. The mark and the border do not change in place; a change of mode or selection brings
// a new card through _rebuildList.
QWidget *CustomWordbookManageWordsPage::_buildWordCard(const RerororWord &word)
{
    const bool dark = DesignTokens::isDark();
    CustomWordbookManageWordsController &c = *m_controller;
    const bool selecting = c.isSelectionMode();
    const bool selected = c.selectedWordIds.value().contains(word.wordId);
    auto *card = new ManageWordCard;
    card->setObjectName(QStringLiteral("manageWordCard"));
    card->setProperty("wordId", word.wordId);
    card->setRadius(16);
    card->setFill(&DesignTokens::cardColor);
    card->setBorder(selected ? DesignTokens::primary() : DesignTokens::getThemeBorderColor(dark), selected ? 2 : 1);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(12);
    if (selecting) {
        auto *box = new VocabularyPanel;
        box->setFixedSize(22, 22);
        box->setRadius(4);
        box->setFill(selected ? DesignTokens::primary() : Pal::tint(DesignTokens::cardColor(dark), 0));
        box->setBorder(selected ? DesignTokens::primary() : Pal::grey(), 2);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        if (selected)
            boxLayout->addWidget(new GlyphIcon(Icons::check, 16, Pal::onFill()), 0, Qt::AlignCenter);
        // Lets a click on the box pass to the card, whose onTap does the toggling.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(box, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->addWidget(vocabularyLabel(word.word, 19, DesignTokens::primary(), QFont::Bold));
    // A missing and an empty pronunciation are treated alike, so no bare slashes are shown.
    if (word.pronunciation && !word.pronunciation->isEmpty()) {
        QLabel *sound = vocabularyLabel(
            QStringLiteral("/") + *word.pronunciation + QStringLiteral("/"), 13, DesignTokens::secondaryText(dark));
        QFont f = sound->font();
        f.setItalic(true);
        sound->setFont(f);
        first->addWidget(sound);
    }
    first->addStretch(1);
    texts->addLayout(first);
    QLabel *translation = vocabularyLabel(word.translation, 14, DesignTokens::mainText(dark));
    translation->setWordWrap(true);
    texts->addWidget(translation);
    // The same holds here: without an explanation there is no empty shaded block.
    if (word.explanation && !word.explanation->isEmpty()) {
        auto *shade = new VocabularyPanel;
        shade->setRadius(8);
        shade->setFill(Pal::tint(DesignTokens::primary(), dark ? 0.12 : 0.05));
        auto *shadeLayout = new QVBoxLayout(shade);
        shadeLayout->setContentsMargins(10, 6, 10, 6);
        shadeLayout->addWidget(vocabularyElidedLabel(*word.explanation, 3, 12, DesignTokens::secondaryText(dark)));
        texts->addWidget(shade);
    }
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addLayout(texts, 1);
    QPointer<CustomWordbookManageWordsController> controller = m_controller;
    const QString id = word.wordId;
    if (!selecting) {
        auto *more = new VocabularyPanel;
        more->setObjectName(QStringLiteral("wordMenu"));
        more->setFixedSize(32, 32);
        more->setRadius(16);
        more->setCursor(Qt::PointingHandCursor);
        auto *moreLayout = new QVBoxLayout(more);
        moreLayout->setContentsMargins(0, 0, 0, 0);
        moreLayout->addWidget(
            new GlyphIcon(Icons::more_vert, 20, DesignTokens::secondaryText(dark)), 0, Qt::AlignCenter);
        QPointer<CustomWordbookManageWordsPage> self(this);
        // Holds the word by value, because the list it came from can be replaced while the menu is
        // open. The menu belongs to the page and not to the card, so a rebuilt list does not take
        // it away.
        more->setOnTap([self, more, word] {
            if (!self)
                return;
            auto *menu = new QMenu(self);
            // popup returns at once, so the menu must live on the heap and delete itself when it
            // closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            QAction *remove = menu->addAction(QStringLiteral("删除"));
            QObject::connect(remove, &QAction::triggered, self, [self, word] {
                if (self)
                    self->_handleMenuAction(QStringLiteral("delete"), word);
            });
            menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        row->addWidget(more, 0, Qt::AlignTop);
        // Makes the held word the first one selected. The mode is tested again because an old card
        // stays until the rebuild on a later turn.
        card->onLongPress = [controller, id] {
            if (!controller || controller->isSelectionMode())
                return;
            controller->enterSelectionMode();
            controller->toggleWordSelection(id);
        };
    } else {
        // Connected in selection mode alone, so outside it a tap on a card does nothing. The mode
        // is tested again because the user may have left it before this card is replaced.
        card->onTap = [controller, id] {
            if (controller && controller->isSelectionMode())
                controller->toggleWordSelection(id);
        };
    }
    return card;
}

// Shows one of three views: loading, empty, or the cards. isLoading belongs to first pages, so
// while a further page loads the cards stay and its progress appears in the last row.
void CustomWordbookManageWordsPage::_rebuildList()
{
    if (!m_controller || !m_listSlot)
        return;
    CustomWordbookManageWordsController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    // Keeps the place when a further page is appended or a card is toggled. The loading view has
    // no scroll area, so a list built after it starts at the top.
    const int savedScroll = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // Rebuilt on a later turn than the input that asked for it: the old view goes at once.
    delete m_list;
    // While cards are shown, m_scroll and m_list are the same widget, which has just been deleted.
    m_scroll = nullptr;
    if (c.isLoading()) {
        m_list = new QWidget;
        auto *column = new QVBoxLayout(m_list);
        column->addStretch(1);
        column->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
        column->addWidget(
            vocabularyLabel(QStringLiteral("加载中..."), 14, DesignTokens::secondaryText(dark)), 0, Qt::AlignCenter);
        column->addStretch(2);
    } else if (c.words.isEmpty()) {
        m_list = new QWidget;
        m_list->setObjectName(QStringLiteral("emptyBook"));
        auto *column = new QVBoxLayout(m_list);
        column->addStretch(1);
        column->addWidget(
            new GlyphIcon(Icons::menu_book, 72, Pal::tint(DesignTokens::primary(), 0.4)), 0, Qt::AlignCenter);
        column->addWidget(vocabularyLabel(QStringLiteral("词书为空"), 17, DesignTokens::mainText(dark), QFont::Bold), 0,
            Qt::AlignCenter);
        QLabel *hint = vocabularyLabel(
            QStringLiteral("此词书还没有添加任何单词\n点击下方按钮添加单词"), 13, DesignTokens::secondaryText(dark));
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint, 0, Qt::AlignCenter);
        column->addStretch(2);
    } else {
        auto *inner = new QWidget;
        auto *column = new QVBoxLayout(inner);
        // The lower margin of 80 equals the add button's height of 56 plus its distance of 24 from
        // the edge, so the last card can be scrolled clear of it.
        column->setContentsMargins(16, 4, 16, 80);
        column->setSpacing(12);
        for (const RerororWord &word : c.words.value())
            column->addWidget(_buildWordCard(word));
        if (c.hasMore()) {
            // The row keeps its height of 44 while idle, so the list does not grow when the
            // spinner appears.
            auto *more = new QWidget;
            more->setObjectName(QStringLiteral("loadMoreRow"));
            more->setFixedHeight(44);
            auto *moreRow = new QHBoxLayout(more);
            moreRow->setAlignment(Qt::AlignCenter);
            if (c.isLoadingMore()) {
                moreRow->addWidget(new LoadingAnimation(LoadingType::circular, LoadingSize::small));
                moreRow->addWidget(vocabularyLabel(QStringLiteral("加载中..."), 13, DesignTokens::secondaryText(dark)));
            }
            column->addWidget(more);
        }
        column->addStretch(1);
        m_scroll = makeTransparentScrollArea(inner);
        m_scroll->verticalScrollBar()->setValue(savedScroll);
        QPointer<CustomWordbookManageWordsController> controller = m_controller;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // Connected after the position is set above, so that this setValue does not itself ask for
        // a page. With the scroll area as context, the connection ends when the list is replaced.
        connect(bar, &QScrollBar::valueChanged, m_scroll, [bar, controller](int value) {
            // A list that fits has a maximum of 0, and the value 0 would pass the test below,
            // being above -200.
            if (!controller || bar->maximum() <= 0)
                return;
            // With a maximum of 1000, values from 800 on ask for the next page. Scrolling through
            // that zone gives many signals; isLoadingMore lets one request through at a time.
            if (value >= bar->maximum() - CustomWordbookManageWordsController::loadMoreThreshold
                && controller->hasMore() && !controller->isLoadingMore())
                fw::fireAndForget(controller->loadMoreWords(), QStringLiteral("CustomWordbookManageWordsPage.more"));
        });
        m_list = m_scroll;
    }
    m_listSlot->addWidget(m_list);
}

// The deletion waits for the user's confirmation. By then the list may have been replaced or the
// page closed, so the callback has its own copy of the word and tests the controller.
void CustomWordbookManageWordsPage::_handleSingleDelete(const RerororWord &word)
{
    QPointer<CustomWordbookManageWordsController> c = m_controller;
    fw::fireAndForget(DialogUtils::showDeleteConfirmDialog(
                          QStringLiteral("单词 \"%1\"").arg(word.word),
                          [c, word] {
                              if (c)
                                  fw::fireAndForget(c->deleteSingleWord(word),
                                      QStringLiteral("CustomWordbookManageWordsPage.delete"));
                          },
                          1),
        QStringLiteral("CustomWordbookManageWordsPage.deleteDialog"));
}

// The number in the dialog is taken now, while deleteSelectedWords reads the selection when the
// user confirms. An empty selection is not stopped here; that method answers it with a hint.
void CustomWordbookManageWordsPage::_handleBatchDelete()
{
    QPointer<CustomWordbookManageWordsController> c = m_controller;
    if (!c)
        return;
    fw::fireAndForget(DialogUtils::showDeleteConfirmDialog(
                          QStringLiteral("单词"),
                          [c] {
                              if (c)
                                  fw::fireAndForget(
                                      c->deleteSelectedWords(), QStringLiteral("CustomWordbookManageWordsPage.batch"));
                          },
                          int(c->selectedWordIds.size())),
        QStringLiteral("CustomWordbookManageWordsPage.batchDialog"));
}

// A value other than "delete" is ignored, so a new menu entry needs a branch here.
void CustomWordbookManageWordsPage::_handleMenuAction(const QString &value, const RerororWord &word)
{
    if (value == QStringLiteral("delete"))
        _handleSingleDelete(word);
}

// Leaves this route before opening the word search, so the search takes the place of this page and
// does not lie on top of it.
void CustomWordbookManageWordsPage::openWordSearch()
{
    if (!m_controller)
        return;
    // Copied before back(), because the controller is released with its route. The lines after
    // back() use locals and no members, since the page may go the same way, and the builder
    // carries its own copy of the book.
    const CustomWordbook book = m_controller->book;
    fw::Navigator &navigator = fw::Navigator::instance();
    navigator.back();
    fw::PageBuilder page = [book](const fw::RouteContext &) -> QWidget * { return new WordSearchPage(book); };
    fw::fireAndForget(navigator.to(page), QStringLiteral("CustomWordbookManageWordsPage.search"));
}

// Keeps the button 24 away from the right and bottom edges: on a page of 400 by 800 its corner is
// at 320, 720. No layout moves it, so this has to run again after a resize.
void CustomWordbookManageWordsPage::_placeFab()
{
    if (!m_fab)
        return;
    m_fab->move(width() - m_fab->width() - 24, height() - m_fab->height() - 24);
    // Puts the button above its sibling, the background that holds the bar and the content.
    m_fab->raise();
}

void CustomWordbookManageWordsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content is rebuilt when the width crosses between phone and tablet layout; within one
    // kind the layouts adapt by themselves.
    if (usesTabletLayout(width()) != m_tablet)
        _rebuild();
    // Needed at each resize, including those that keep the layout kind and so skip _rebuild.
    _placeFab();
}
