/*
 * Shows the controller's search history as a list that can be filtered and is rebuilt whole
 * instead of being patched. Typing sets searchText, and a change of that text, of the history or
 * of the theme runs _buildHistoryContent again. Each row keeps its index in the full history for
 * deletion and a copy of its word for a new search. The page stores no history itself: deleting
 * and clearing go to the controller, and a word picked for a new search goes back through the
 * navigator as the page's result.
 */
#include "modules/dictionary/dictionary_history_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "utils/toast_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/glyph_button.h"
#include "widgets/page_frame.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/settings_icon_tile.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// Needs DictionaryController in the container beforehand. The page keeps a plain pointer to it and
// does not own it, so the controller has to outlive the page.
DictionaryHistoryPage::DictionaryHistoryPage(QWidget *parent)
    : QWidget(parent), _controller(&fw::Container::instance().find<DictionaryController>())
{
    setObjectName(QStringLiteral("DictionaryHistoryPage"));
    auto *clear = new UnifiedAppBarButton(
        Icons::delete_sweep, [this] { _clearHistory(); }, QStringLiteral(u"清空历史"), false,
        QColor::fromRgba(DictionaryPalette::deleteRed));
    clear->setObjectName(QStringLiteral("clearHistory"));
    QVBoxLayout *body = framePage(this, AppBarFactory::standard(QStringLiteral(u"查询历史"), { clear }));
    body->setSpacing(0);
    UnifiedSearchBarOptions options;
    options.hintText = QStringLiteral(u"搜索历史记录...");
    options.onChanged = [this](const QString &text) { _searchHistory(text); };
    auto *filter = new UnifiedSearchBar(QString(), options);
    filter->setObjectName(QStringLiteral("historyFilter"));
    body->addWidget(filter);
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(16, 4, 16, 16);
    m_list->setSpacing(0);
    body->addWidget(makeTransparentScrollArea(content), 1);
    // These are the values the list is made from: the filter, the words and the colours. If the
    // list comes to depend on another value, its notifier belongs here too, or the rows would go
    // stale.
    fw::bindView(this, { searchText.notifier(), _controller->searchHistory().notifier(), ThemeWatch::themeNotifier() },
        [this] { _buildHistoryContent(); });
    // The first list is built directly, since none of the notifiers has to fire when the page
    // opens.
    _buildHistoryContent();
}

// The history holds words alone, so the times are made up from the position. Index 0 gets the
// present time, index 1 is 300 seconds back and index 12 is 3600 seconds back, which
// _formatTimestamp shows as one hour. The translation stays empty.
QList<HistoryItem> DictionaryHistoryPage::_historyItems() const
{
    const QDateTime now = fw::Clock::instance().now();
    QList<HistoryItem> items;
    const QStringList &words = _controller->searchHistory()();
    for (qsizetype i = 0; i < words.size(); ++i)
        items.append({ words[i], QString(), now.addSecs(-300 * i) });
    return items;
}

// Integer division rounds down within each unit: 59 seconds reads as just now, 60 as 1 minute,
// 3599 as 59 minutes, 7199 as 1 hour and 86400 as 1 day. A time later than now gives a negative
// count and also reads as just now.
QString DictionaryHistoryPage::_formatTimestamp(const QDateTime &timestamp, const QDateTime &now)
{
    const qint64 seconds = timestamp.secsTo(now);
    if (seconds < 60)
        return QStringLiteral(u"刚刚");
    if (seconds < 3600)
        return QStringLiteral(u"%1分钟前").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral(u"%1小时前").arg(seconds / 3600);
    return QStringLiteral(u"%1天前").arg(seconds / 86400);
}

void DictionaryHistoryPage::_searchHistory(const QString &text)
{
    searchText.set(text);
}

// Expects an index taken from the history as it stands. The rebuild that follows a change of the
// history gives the remaining rows their new indices.
void DictionaryHistoryPage::_deleteHistoryItem(int index)
{
    // The row's own button runs this: the list is built again on the next turn, not under it.
    fw::fireAndForget(_controller->removeSearchHistoryAt(index), QStringLiteral("DictionaryHistoryPage.delete"));
    ToastUtils::showSuccess(QStringLiteral(u"历史记录已删除"));
}

void DictionaryHistoryPage::_clearHistory()
{
    // The dialog needs a window to appear in; without one the history is left alone.
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    ConfirmDialog::Options options;
    options.title = QStringLiteral(u"清空历史记录");
    options.message = QStringLiteral(u"确定要清空所有查询历史记录吗？此操作不可恢复。");
    options.confirmText = QStringLiteral(u"确定");
    options.cancelText = QStringLiteral(u"取消");
    options.isDanger = true;
    options.isDark = DesignTokens::isDark();
    options.icon = Icons::delete_sweep;
    auto *dialog = new ConfirmDialog(options);
    dialog->setObjectName(QStringLiteral("clearHistoryDialog"));
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    // The page can go while the dialog is still open, so the handlers test this pointer before
    // they use the page.
    QPointer<DictionaryHistoryPage> self(this);
    // The dialog is the context object, so the connection ends with it and the captured raw
    // pointer is not used after its death.
    connect(dialog, &DialogCard::confirmed, dialog, [self, layer, dialog] {
        if (self) {
            fw::fireAndForget(self->_controller->clearSearchHistory(), QStringLiteral("DictionaryHistoryPage.clear"));
            // The button being pressed belongs to the dialog and not to a row, so the rows can be
            // replaced within this call.
            self->_buildHistoryContent();
        }
        if (layer)
            layer->close(dialog);
        ToastUtils::showSuccess(QStringLiteral(u"历史记录已清空"));
    });
    connect(dialog, &DialogCard::cancelled, dialog, [layer, dialog] {
        if (layer)
            layer->close(dialog);
    });
    fw::fireAndForget(layer->present(dialog), QStringLiteral("DictionaryHistoryPage.clearDialog"));
}

// Closes the page with the word as its result. The dictionary page waits for that result and
// searches for it when it is a QString.
void DictionaryHistoryPage::_reQuery(const QString &word)
{
    fw::Navigator::instance().back(word);
}

// Rebuilds everything in the list: either one card for an empty history or a row for each word
// that passes the filter. m_emptyShown speaks of the history, not of the filter: if words exist
// but none match, it stays false and the list has no rows.
void DictionaryHistoryPage::_buildHistoryContent()
{
    MorphologyCardParts::clearSlot(m_list);
    m_shown.clear();
    const bool dark = DesignTokens::isDark();
    const QList<HistoryItem> items = _historyItems();
    m_emptyShown = items.isEmpty();
    if (m_emptyShown) {
        auto *inner = new QWidget;
        auto *col = new QVBoxLayout(inner);
        col->addWidget(SettingsCardWidget::buildIconContainer(Icons::history), 0, Qt::AlignHCenter);
        col->addWidget(MorphologyCardParts::label(
                           QStringLiteral(u"暂无查询历史"), 16, QFont::DemiBold, DictionaryPalette::primaryText(dark)),
            0, Qt::AlignHCenter);
        QLabel *hint = MorphologyCardParts::label(QStringLiteral(u"开始查询俄语词汇，这里会显示您的查询记录"), 13,
            QFont::Normal, DictionaryPalette::secondaryText(dark));
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        col->addWidget(hint);
        // One part of stretch above and two below place the card about a third of the way down the
        // free space.
        m_list->addStretch(1);
        QWidget *card = SettingsCardWidget::buildCard(inner);
        card->setObjectName(QStringLiteral("historyEmpty"));
        m_list->addWidget(card);
        m_list->addStretch(2);
        return;
    }
    // Both sides are lowered, so case makes no difference, and the text may match anywhere in the
    // word: "ДО" finds "Дом". An empty filter lets every word through.
    const QString filter = searchText().toLower();
    const QDateTime now = fw::Clock::instance().now();
    // i counts the full history, skipped words included. With the words Дом and кот and the filter
    // "ко", the single row shown has i = 1, and its delete button removes entry 1.
    for (int i = 0; i < items.size(); ++i) {
        const HistoryItem &item = items[i];
        if (!filter.isEmpty() && !item.word.toLower().contains(filter))
            continue;
        m_shown.append(item.word);
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(SettingsCardWidget::buildIconContainer(Icons::translate));
        auto *texts = new QVBoxLayout;
        texts->addWidget(MorphologyCardParts::label(item.word, 16, QFont::Bold, DictionaryPalette::primaryText(dark)));
        QLabel *age = MorphologyCardParts::label(
            _formatTimestamp(item.timestamp, now), 12, QFont::Normal, DictionaryPalette::secondaryText(dark));
        age->setObjectName(QStringLiteral("historyAge"));
        texts->addWidget(age);
        row->addLayout(texts, 1);
        auto *again = new GlyphButton(Icons::refresh, 20, DesignTokens::primary(), 36);
        again->setToolTip(QStringLiteral(u"重新查询"));
        again->setObjectName(QStringLiteral("reQuery"));
        // item refers into the local list, which is gone once this function returns, so the
        // button's handler captures its own copy.
        const QString word = item.word;
        connect(again, &GlyphButton::clicked, this, [this, word] { _reQuery(word); });
        row->addWidget(again);
        auto *remove = new GlyphButton(Icons::delete_outline, 20, QColor::fromRgba(DictionaryPalette::deleteRed), 36);
        remove->setToolTip(QStringLiteral(u"删除记录"));
        remove->setObjectName(QStringLiteral("deleteRow"));
        connect(remove, &GlyphButton::clicked, this, [this, i] { _deleteHistoryItem(i); });
        row->addWidget(remove);
        QWidget *card = SettingsCardWidget::buildCard(inner);
        card->setObjectName(QStringLiteral("historyRow"));
        m_list->addWidget(card);
    }
    m_list->addStretch(1);
}
