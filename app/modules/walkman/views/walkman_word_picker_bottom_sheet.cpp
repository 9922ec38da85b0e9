/*
 * Shows the controller's loaded words in a searchable list and jumps to the one clicked. Changes
 * to the query or to the controller's word and loading state run _rebuildList, which either
 * appends new rows or filters everything afresh. m_rows maps each word row to its position in the
 * controller's word list, and the highlight state is keyed by that position, so it outlives a
 * rebuild. Painting asks rowSelection how far a row is blended. A click emits chosen, on which the
 * manager closes the sheet, and then tells the controller to jump.
 */
#include "modules/walkman/views/walkman_word_picker_bottom_sheet.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/walkman/views/walkman_style.h"
#include "modules/walkman/views/walkman_text.h"
#include "modules/walkman/walkman_controller.h"
#include "widgets/loading_animation.h"
#include "widgets/page_loading.h"
#include "widgets/rounded_panel.h"
#include "widgets/selection_blend.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

// loadingRole is set only on the extra row at the end of the list; word rows leave it unset, which
// reads as false. numberRole holds ready-made text.
enum PickerRole { wordRole = Qt::UserRole + 1, translationRole, currentRole, numberRole, loadingRole };

// Paints one word row: the number in a tinted circle, the word over its translation and a play or
// equalizer glyph; the current word's row is tinted with a primary border, blended in and out as
// far as `selection` (0 plain, 1 current) says.
class WordTileDelegate : public QStyledItemDelegate {
public:
    // The selection callback is asked on every paint with the row number, so a fade needs only a
    // repaint and no change to the model.
    WordTileDelegate(bool dark, std::function<qreal(int row)> selection, QObject *parent)
        : QStyledItemDelegate(parent), m_dark(dark), m_selection(std::move(selection))
    {
    }

    // The 76 px of a word row include the 12 px gap below it that paint() cuts off, leaving a 64
    // px card. The loading row is only 48 px, so the view may not assume uniform sizes.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return QSize(200, index.data(loadingRole).toBool() ? 48 : 76);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(2, 0, -2, -12);
        const QColor primary = DesignTokens::primary();
        if (index.data(loadingRole).toBool()) {
            // The row's own widget shows the loader.
            p->restore();
            return;
        }
        const bool current = index.data(currentRole).toBool();
        const qreal t = m_selection(index.row());
        if (!m_dark && t < 1) {
            // The plain rows' soft shadow, fading as the current look comes in.
            p->setPen(Qt::NoPen);
            // Drawn before the card and 3 px lower, so the card covers all but the bottom edge. At
            // t = 0.5 the alpha is 0.025, and at t = 1 the shadow is skipped.
            p->setBrush(WalkmanStyle::withAlpha(Qt::black, 0.05 * (1 - t)));
            p->drawRoundedRect(box.translated(0, 3), 18, 18);
        }
        const QColor plainFill = DesignTokens::cardColor(m_dark);
        p->setPen(QPen(SelectionBlend::mix(DesignTokens::getThemeBorderColor(m_dark), primary, t), 1));
        p->setBrush(plainFill);
        p->drawRoundedRect(box, 18, 18);
        // The tint is a second pass over the plain card, so the selected look keeps the card
        // colour beneath it; at t = 0 this pass is fully transparent.
        p->setBrush(WalkmanStyle::withAlpha(primary, 0.12 * t));
        p->drawRoundedRect(box, 18, 18);
        const QRectF circle(box.left() + 12, box.center().y() - 20, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(WalkmanStyle::withAlpha(primary, 0.14));
        p->drawEllipse(circle);
        p->setPen(primary);
        p->setFont(AppFont::font(14, QFont::Bold));
        TextPaint::draw(*p, circle, Qt::AlignCenter, index.data(numberRole).toString());
        // The 80 is made of 12 + 14 px left of the text, around the circle, and 54 px on the
        // right. The glyph starts 40 px from the right edge, which leaves 14 px between it and the
        // text.
        const QRectF textBox(circle.right() + 14, box.top() + 8, box.width() - circle.width() - 80, box.height() - 16);
        const QString translation = index.data(translationRole).toString();
        p->setPen(DesignTokens::mainText(m_dark));
        p->setFont(AppFont::font(16, QFont::Bold));
        const QFontMetrics wordMetrics(p->font());
        // A word without a translation is centred vertically; otherwise the word takes the top of
        // the box and the translation the bottom.
        TextPaint::draw(*p, textBox, (translation.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop) | Qt::AlignLeft,
            wordMetrics.elidedText(index.data(wordRole).toString(), Qt::ElideRight, int(textBox.width())));
        if (!translation.isEmpty()) {
            p->setPen(DesignTokens::secondaryText(m_dark));
            p->setFont(AppFont::font(13));
            const QFontMetrics m(p->font());
            TextPaint::draw(*p, textBox, Qt::AlignBottom | Qt::AlignLeft,
                m.elidedText(translation, Qt::ElideRight, int(textBox.width())));
        }
        const QRectF glyph(box.right() - 40, box.center().y() - 12, 24, 24);
        // The glyph follows currentRole and switches at once, while border and tint follow the
        // blend value t.
        AppIcon::paint(*p, current ? Icons::equalizer : Icons::play_arrow, glyph,
            current ? primary : DesignTokens::secondaryText(m_dark));
        p->restore();
    }

private:
    bool m_dark;
    std::function<qreal(int)> m_selection;
};

} // namespace

// Builds all three pages of the stacked area before the bindings at the end, because _rebuildList
// switches between them and writes to the list, the model and the empty label.
WalkmanWordPickerBottomSheet::WalkmanWordPickerBottomSheet(QWidget *parent)
    : SheetPanel(28, QSize(46, 4), parent), m_controller(fw::Container::instance().tryFind<WalkmanController>()),
      m_dark(DesignTokens::isDark())
{
    setObjectName(QStringLiteral("walkmanWordPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 26, 20, 12);
    column->setSpacing(14);
    column->addWidget(_buildHeader());

    auto *searchRow = new RoundedPanel;
    RoundedPanel::Style fill;
    fill.fill = WalkmanStyle::withAlpha(DesignTokens::secondaryText(m_dark), m_dark ? 0.16 : 0.08);
    fill.radius = 16;
    searchRow->setPanelStyle(fill);
    auto *search = new QHBoxLayout(searchRow);
    search->setContentsMargins(14, 4, 6, 4);
    auto *glass = new QLabel;
    glass->setPixmap(AppIcon::pixmap(Icons::search, 20, DesignTokens::secondaryText(m_dark), 2.0));
    glass->setFixedSize(20, 20);
    glass->setScaledContents(true);
    search->addWidget(glass);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("wordSearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索单词或中文释义"));
    m_search->setFrame(false);
    m_search->setFont(AppFont::font(15));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 8px; }"));
    search->addWidget(m_search, 1);
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setIcon(AppIcon::icon(Icons::close, DesignTokens::secondaryText(m_dark)));
    m_clear->setAutoRaise(true);
    m_clear->hide();
    search->addWidget(m_clear);
    column->addWidget(searchRow);

    m_area = new QStackedLayout;
    m_loadingView = new PageLoading(QStringLiteral("正在加载单词..."));
    m_emptyView = new QWidget;
    auto *emptyColumn = new QVBoxLayout(m_emptyView);
    emptyColumn->addStretch(1);
    auto *face = new QLabel;
    face->setPixmap(AppIcon::pixmap(Icons::sentiment_dissatisfied, 56, DesignTokens::secondaryText(m_dark), 2.0));
    face->setFixedSize(56, 56);
    face->setScaledContents(true);
    emptyColumn->addWidget(face, 0, Qt::AlignHCenter);
    m_emptyLabel = walkmanText(QString(), 15, QFont::Medium, DesignTokens::mainText(m_dark));
    // walkmanText aligns left by default, so the centring has to be set afterwards.
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyLabel);
    auto *hint = walkmanText(
        QStringLiteral("试试其他关键词，或清空搜索"), 13, QFont::Normal, DesignTokens::secondaryText(m_dark));
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("wordList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Needed because the loading row is lower than the word rows.
    m_list->setUniformItemSizes(false);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate, so the list is given as the parent here. The
    // same holds for the model below, which belongs to the sheet.
    m_list->setItemDelegate(new WordTileDelegate(
        m_dark, [this](int row) { return rowSelection(row); }, m_list));
    m_model = new QStandardItemModel(this);
    m_list->setModel(m_model);
    // The first widget added to a stacked layout becomes the current one, so the area starts on
    // the loading page.
    m_area->addWidget(m_loadingView);
    m_area->addWidget(m_emptyView);
    m_area->addWidget(m_list);
    column->addLayout(m_area, 1);

    // The query is stored trimmed but in the case it was typed; _rebuildList lowers it for
    // matching, and the empty message quotes it unchanged.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) { query.set(t.trimmed()); });
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _maybeLoadMore(); });
    if (m_controller) {
        // These are the values _rebuildList and _syncLoadingRow react to; one left out would leave
        // the list or the loading row stale until another changed.
        fw::bindView(this,
            { query.notifier(), m_controller->words.notifier(), m_controller->isLoadingWords.notifier(),
                m_controller->hasMoreWords.notifier(), m_controller->isLoadingMoreWords.notifier() },
            [this] { _rebuildList(); });
        // The highlight follows the word playing while the sheet is open.
        fw::ever(m_controller->currentIndex, this, [this](int) { _markCurrentRows(m_listShown); });
        // Started after the bindings are in place, so that changes it makes to the bound values
        // reach _rebuildList.
        fw::fireAndForget(m_controller->preloadAllWords(), QStringLiteral("WalkmanWordPicker.preloadAll"));
    }
    _rebuildList();
}

// Every value has a fallback for a missing controller: a fixed title, empty chip texts, a count of
// 0 and "--".
QWidget *WalkmanWordPickerBottomSheet::_buildHeader()
{
    auto *card = new RoundedPanel;
    RoundedPanel::Style style;
    style.fill = WalkmanStyle::withAlpha(DesignTokens::primary(), m_dark ? 0.16 : 0.08);
    style.radius = 24;
    card->setPanelStyle(style);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    WalkmanController *c = m_controller;
    m_title = walkmanText(c && c->hasSelectedBook() ? c->bookName() : QStringLiteral("尚未选择词书"), 20, QFont::Bold,
        DesignTokens::mainText(m_dark));
    column->addWidget(m_title);
    auto *chips = new WrapRow(8, 8);
    const QPair<IconName, QString> chipData[] = { { Icons::album, c ? c->learningModeLabel() : QString() },
        { Icons::auto_awesome, c ? c->dataSourceLabel() : QString() } };
    for (const auto &[glyph, text] : chipData) {
        auto *chip = new RoundedPanel;
        RoundedPanel::Style pill;
        pill.fill = DesignTokens::cardColor(m_dark);
        pill.radius = 14;
        chip->setPanelStyle(pill);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 12, 4);
        row->setSpacing(4);
        auto *g = new QLabel;
        g->setPixmap(AppIcon::pixmap(glyph, 16, DesignTokens::primary(), 2.0));
        g->setFixedSize(16, 16);
        g->setScaledContents(true);
        row->addWidget(g);
        row->addWidget(walkmanText(text, 13, QFont::DemiBold, DesignTokens::mainText(m_dark)));
        chips->addWidget(chip);
    }
    column->addWidget(chips);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(12);
    const std::optional<WalkmanWord> current = c ? c->currentWord() : std::nullopt;
    // A total below 1 counts as unknown and shows "--"; a total of 250 shows "250". The order of
    // these entries is also the order of badgeValues().
    const QPair<QString, QString> badgeData[] = {
        { QStringLiteral("已加载"), QString::number(c ? c->loadedWordCount() : 0) },
        { QStringLiteral("词书总量"),
            c && c->totalWordCount() >= 1 ? QString::number(c->totalWordCount()) : QStringLiteral("--") },
        { QStringLiteral("当前单词"), current ? current->word : QStringLiteral("--") },
    };
    for (int i = 0; i < 3; ++i) {
        auto *badge = new RoundedPanel;
        RoundedPanel::Style b;
        b.fill = DesignTokens::cardColor(m_dark);
        b.radius = 16;
        badge->setPanelStyle(b);
        auto *col = new QVBoxLayout(badge);
        col->setContentsMargins(12, 8, 12, 8);
        col->setSpacing(2);
        col->addWidget(walkmanText(badgeData[i].first, 12, QFont::Normal, DesignTokens::secondaryText(m_dark)));
        QLabel *value = walkmanText(badgeData[i].second, 16, QFont::Bold, DesignTokens::mainText(m_dark));
        col->addWidget(value);
        m_badges.append(value);
        if (i == 2) {
            badge->setMaximumWidth(110);
            // 86 is the badge's maximum width of 110 minus its 12 px margins on both sides. The
            // label keeps the shortened text, so badgeValues() returns that too.
            value->setText(value->fontMetrics().elidedText(badgeData[i].second, Qt::ElideRight, 86));
            badges->addWidget(badge, 0);
        } else {
            badges->addWidget(badge, 1);
        }
    }
    column->addLayout(badges);
    return card;
}

// Chooses between the loading page, an append to the present list, the empty page and a full
// rebuild. It runs for each bound change, so it also has to cope with calls where the words are
// the same as before.
void WalkmanWordPickerBottomSheet::_rebuildList()
{
    m_clear->setVisible(!query.value().isEmpty());
    if (!m_controller) {
        _clearList();
        return;
    }
    const QList<WalkmanWord> &words = m_controller->words.value();
    const QString q = query.value().toLower();
    // No words yet but some expected: this shows the loading page even during a search, since
    // "nothing found" cannot be told yet. Clearing the ids makes the first batch go through a full
    // build.
    if (words.isEmpty() && (m_controller->isLoadingWords.value() || m_controller->hasMoreData())) {
        _clearList();
        m_area->setCurrentWidget(m_loadingView);
        return;
    }
    // A batch that arrives while the list is read only adds rows below: the list stays where it was.
    if (q == m_builtQuery && _appendWords(words))
        return;
    const bool sameQuery = q == m_builtQuery;
    // Both this and sameQuery must be read before the next lines: _clearList empties the model,
    // which resets the scroll bar, and m_builtQuery is overwritten.
    const int scroll = m_list->verticalScrollBar()->value();
    _clearList();
    m_builtQuery = q;
    // m_rows collects positions in `words`, not the words themselves. With matches at positions 1
    // and 4 it becomes {1, 4}: the rows are numbered 1 and 2, and clicking the second jumps to
    // position 4.
    for (int i = 0; i < words.size(); ++i) {
        if (_matches(words[i], q))
            m_rows.append(i);
    }
    // m_builtIds is still empty on this path, so _appendWords refuses the next batch and it is
    // filtered from scratch, which lets a late match replace the empty page.
    if (m_rows.isEmpty()) {
        m_emptyLabel->setText(QStringLiteral("没有找到“") + query.value() + QStringLiteral("”相关的单词"));
        m_area->setCurrentWidget(m_emptyView);
        return;
    }
    // The ids of all words are kept, matching or not, because _appendWords compares them with the
    // word list position by position.
    for (const WalkmanWord &w : words)
        m_builtIds.append(w.wordId);
    for (int r = 0; r < m_rows.size(); ++r)
        m_model->appendRow(_wordItem(words[m_rows[r]], r));
    // exchange returns the old flag: the first list shown gets its highlight at once, and later
    // rebuilds animate a change.
    _markCurrentRows(std::exchange(m_listShown, true));
    // Must come after the word rows are in, as the loading row is appended at the end.
    _syncLoadingRow();
    m_area->setCurrentWidget(m_list);
    // The same list rebuilt (the words changed under it) keeps the reader's place; another
    // query's list starts at its top.
    m_list->doItemsLayout();
    // The layout is forced just before because setValue clamps to the bar's range, which would
    // otherwise still be that of the old contents.
    m_list->verticalScrollBar()->setValue(sameQuery ? scroll : 0);
}

// Returns true when the list on screen could be kept. That requires the list page to be showing
// and the ids built so far to be an unchanged prefix of `words`. An equal size passes too; then
// only the highlight and the loading row are brought up to date.
bool WalkmanWordPickerBottomSheet::_appendWords(const QList<WalkmanWord> &words)
{
    if (m_area->currentWidget() != m_list || m_builtIds.isEmpty() || words.size() < m_builtIds.size())
        return false;
    // With a, b built, a new list a, b, c passes and only c is added, while b, a, c fails and
    // causes a full rebuild.
    for (int i = 0; i < m_builtIds.size(); ++i) {
        if (words[i].wordId != m_builtIds[i])
            return false;
    }
    // New rows go above the loading row, which stays the last one while more is to come.
    for (int i = int(m_builtIds.size()); i < words.size(); ++i) {
        // Recorded before the match test, so that words filtered out still count in the next
        // prefix comparison.
        m_builtIds.append(words[i].wordId);
        if (!_matches(words[i], m_builtQuery))
            continue;
        // m_rows.size() is the index just after the last word row, which is where the loading row
        // sits if there is one. With 20 word rows the new item goes in at 20, gets number 21 and
        // pushes the loading row to 21.
        m_model->insertRow(int(m_rows.size()), _wordItem(words[i], int(m_rows.size())));
        m_rows.append(i);
    }
    _markCurrentRows(true);
    _syncLoadingRow();
    return true;
}

// Expects the query already in lower case; an empty one matches every word. A hit anywhere inside
// the word or its translation is enough.
bool WalkmanWordPickerBottomSheet::_matches(const WalkmanWord &word, const QString &lowerQuery)
{
    return lowerQuery.isEmpty() || word.word.toLower().contains(lowerQuery)
        || word.translation.toLower().contains(lowerQuery);
}

// The number counts rows in the filtered list, starting at 1, and is not the word's position in
// the book. The item belongs to the model once it is inserted; currentRole stays unset until
// _markCurrentRows runs.
QStandardItem *WalkmanWordPickerBottomSheet::_wordItem(const WalkmanWord &word, int row)
{
    auto *item = new QStandardItem;
    item->setData(word.word, wordRole);
    item->setData(word.translation, translationRole);
    item->setData(QString::number(row + 1), numberRole);
    return item;
}

// Leaves m_currentPositions and m_tileBlends alone: they are keyed by word position and carry the
// highlight over a rebuild.
void WalkmanWordPickerBottomSheet::_clearList()
{
    m_rows.clear();
    m_builtIds.clear();
    m_model->clear();
    // Clearing the model removed the loading row as well. With the flag still set, _syncLoadingRow
    // would later delete the last word row in its place.
    m_loadingRow = false;
}

// Adds or removes the loading row to match the controller, and does nothing if it already matches.
// It is not shown during a search.
void WalkmanWordPickerBottomSheet::_syncLoadingRow()
{
    // Shown while more can come and is on its way: a loop that ended, or an empty last page,
    // takes it away even when the words stayed as they were.
    const bool wanted
        = m_builtQuery.isEmpty() && m_controller && m_controller->hasMoreData() && m_controller->isLoadingMoreWords();
    if (wanted == m_loadingRow)
        return;
    m_loadingRow = wanted;
    if (!wanted) {
        // Removing by position relies on the loading row being last, which is why new words are
        // inserted above it.
        m_model->removeRow(m_model->rowCount() - 1);
        return;
    }
    auto *item = new QStandardItem;
    item->setData(true, loadingRole);
    item->setFlags(Qt::NoItemFlags);
    m_model->appendRow(item);
    auto *more = new QWidget;
    more->setObjectName(QStringLiteral("loadingMoreRow"));
    auto *row = new QHBoxLayout(more);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::small));
    row->addWidget(
        walkmanText(QStringLiteral("正在加载更多..."), 13, QFont::Normal, DesignTokens::secondaryText(m_dark)));
    row->addStretch(1);
    // The item must already be in the model, since an index widget needs a valid index. The view
    // takes ownership of the widget, so removing the row disposes of it.
    m_list->setIndexWidget(item->index(), more);
}

// Works out which word positions are current, starts fades for those that changed and writes
// currentRole to the rows. `animated` decides whether the change fades or snaps.
void WalkmanWordPickerBottomSheet::_markCurrentRows(bool animated)
{
    if (!m_controller)
        return;
    // A row is current when the first word with its id sits at the current index.
    const QList<WalkmanWord> &words = m_controller->words.value();
    const int currentIndex = m_controller->currentIndex.value();
    QHash<QString, int> firstPosition;
    // value() falls back to i only for an id not seen yet, so the earliest position is kept. For
    // ids a, b, a, index 0 marks positions 0 and 2, while index 2 marks none, because a first
    // occurs at 0.
    for (int i = 0; i < words.size(); ++i)
        firstPosition.insert(words[i].wordId, firstPosition.value(words[i].wordId, i));
    QSet<int> now;
    for (int i = 0; i < words.size(); ++i)
        if (firstPosition.value(words[i].wordId) == currentIndex)
            now.insert(i);
    // Creates a blend the first time a position changes and reuses it afterwards. A new one starts
    // from the state the row had before, so the fade begins at the right end.
    const auto blendFor = [this](int position, bool wasCurrent) {
        auto it = m_tileBlends.find(position);
        if (it == m_tileBlends.end())
            it = m_tileBlends.insert(
                position, new SelectionBlend(wasCurrent, this, [this] { m_list->viewport()->update(); }));
        return *it;
    };
    // Only the differences between the old and new sets are touched, so a fade already running on
    // an unchanged position goes on undisturbed.
    for (int position : now - m_currentPositions)
        blendFor(position, false)->setSelected(true, animated);
    for (int position : m_currentPositions - now)
        blendFor(position, true)->setSelected(false, animated);
    m_currentPositions = now;
    // Stopping at m_rows.size() leaves out the loading row, which has no entry there.
    for (int r = 0; r < m_rows.size() && r < m_model->rowCount(); ++r)
        m_model->item(r)->setData(now.contains(m_rows[r]), currentRole);
}

// Runs when the scroll bar's value changes and asks for the next page once it is within
// loadMoreMargin of the end. Searching never loads pages from here, and a page already loading
// blocks a second request.
void WalkmanWordPickerBottomSheet::_maybeLoadMore()
{
    if (!m_controller || !query.value().isEmpty())
        return;
    QScrollBar *bar = m_list->verticalScrollBar();
    if (bar->value() >= bar->maximum() - loadMoreMargin && m_controller->hasMoreData()
        && !m_controller->isLoadingNextPage())
        fw::fireAndForget(m_controller->loadMoreWords(), QStringLiteral("WalkmanWordPicker.loadMore"));
}

// Reports the page in view as text; whatever is neither the loading nor the empty page counts as
// "list".
QString WalkmanWordPickerBottomSheet::areaState() const
{
    if (m_area->currentWidget() == m_loadingView)
        return QStringLiteral("loading");
    return m_area->currentWidget() == m_emptyView ? QStringLiteral("empty") : QStringLiteral("list");
}

// Keeps the last message after the empty page is left, so it says something about the screen only
// while areaState() is "empty".
QString WalkmanWordPickerBottomSheet::emptyText() const
{
    return m_emptyLabel->text();
}

QString WalkmanWordPickerBottomSheet::headerTitle() const
{
    return m_title->text();
}

QStringList WalkmanWordPickerBottomSheet::badgeValues() const
{
    QStringList out;
    for (QLabel *b : m_badges)
        out << b->text();
    return out;
}

// Reads the flag written by _markCurrentRows, not the fade, so it changes at once. Indexes out of
// range and the loading row give false.
bool WalkmanWordPickerBottomSheet::isCurrentRow(int i) const
{
    return i >= 0 && i < m_model->rowCount() && m_model->item(i)->data(currentRole).toBool();
}

// An index outside m_rows maps to position -1, which has no blend and is not current, so it yields
// 0. A blend, once made, takes precedence because it may be halfway between the two states.
qreal WalkmanWordPickerBottomSheet::rowSelection(int i) const
{
    const int position = m_rows.value(i, -1);
    if (const SelectionBlend *blend = m_tileBlends.value(position))
        return blend->value();
    return m_currentPositions.contains(position) ? 1 : 0;
}

void WalkmanWordPickerBottomSheet::chooseRow(int i)
{
    // The loading row's index equals m_rows.size(), so this bound also rejects a choice of that
    // row.
    if (i < 0 || i >= m_rows.size() || !m_controller)
        return;
    const int position = m_rows[i];
    // Position and controller are copied to locals because chosen() makes the manager close the
    // sheet; no member may be used after the emit.
    QPointer<WalkmanController> controller = m_controller;
    Q_EMIT chosen();
    if (controller)
        fw::fireAndForget(controller->jumpToWord(position), QStringLiteral("WalkmanWordPicker.jump"));
}

WalkmanWordPickerBottomSheetManager *WalkmanWordPickerBottomSheetManager::_instance = nullptr;

// Creates the manager on first use; later calls return the same object.
WalkmanWordPickerBottomSheetManager &WalkmanWordPickerBottomSheetManager::instance()
{
    if (!_instance)
        _instance = new WalkmanWordPickerBottomSheetManager;
    return *_instance;
}

WalkmanWordPickerBottomSheetManager &walkmanWordPickerBottomSheetManager()
{
    return WalkmanWordPickerBottomSheetManager::instance();
}

// With no words loaded there is nothing to pick, so the wordbook selector opens instead of the
// sheet. Without a controller, or without a window when there are words, nothing happens.
void WalkmanWordPickerBottomSheetManager::open()
{
    WalkmanController *controller = fw::Container::instance().tryFind<WalkmanController>();
    if (!controller)
        return;
    if (controller->words.isEmpty()) {
        fw::fireAndForget(controller->openWordbookSelector(), QStringLiteral("WalkmanWordPicker.selector"));
        return;
    }
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *sheet = new WalkmanWordPickerBottomSheet;
    sheet->setFixedHeight(int(window->height() * 0.9));
    QPointer<fw::ModalLayer> modal(window->modalLayer());
    // Connected before the sheet is presented, so the first choice already closes it. The QPointer
    // covers a modal layer that is gone by then, and the sheet as context ends the connection with
    // the sheet.
    QObject::connect(sheet, &WalkmanWordPickerBottomSheet::chosen, sheet, [modal, sheet] {
        if (modal)
            modal->close(sheet);
    });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.9;
    QColor barrier(Qt::black);
    barrier.setAlphaF(0.6f);
    options.barrierColor = barrier;
    fw::fireAndForget(modal->present(sheet, options), QStringLiteral("WalkmanWordPicker.open"));
}
