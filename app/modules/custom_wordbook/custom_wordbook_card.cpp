/*
 * Builds the card for one custom wordbook and the bottom sheet of actions behind its menu button.
 * The constructor lays out everything once from its own copy of the book, so a changed book needs
 * a new card. Taps leave by two routes: the search strip opens the word search page directly,
 * while a sheet entry closes the sheet and passes its key through act() to the owner's callback.
 * The sheet is built anew on each opening, and its handlers hold guarded pointers because the card
 * can go away while the sheet is showing.
 */
#include "modules/custom_wordbook/custom_wordbook_card.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "modules/custom_wordbook/views/vocabulary_book_cover.h"
#include "modules/custom_wordbook/word_search_page.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_info_chip.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/tap_area.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {
namespace Pal = CustomWordbookPalette;

// The last line serves "share" and any unknown key. It pictures the result of the tap, not the
// present state: a public book gets visibility_off because the entry makes it private.
IconName cardEntryIcon(const QString &key, bool isPublic)
{
    if (key == QStringLiteral("edit"))
        return Icons::edit_note;
    if (key == QStringLiteral("add_words"))
        return Icons::add_circle_outline;
    if (key == QStringLiteral("manage"))
        return Icons::format_align_justify;
    if (key == QStringLiteral("add_to_learn"))
        return Icons::school;
    return isPublic ? Icons::visibility_off : Icons::language;
}
} // namespace

// The parameters `wordbook` and `onAction` are moved into the members before the body runs, so the
// body must read m_wordbook; the parameter no longer holds the book's data.
CustomWordbookCard::CustomWordbookCard(CustomWordbook wordbook, bool isTablet, Action onAction, QWidget *parent)
    : QWidget(parent), m_wordbook(std::move(wordbook)), m_isTablet(isTablet), m_onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("CustomWordbookCard"));
    const bool dark = DesignTokens::isDark();
    // Exactly 1 counts as public, the same test as in sheetEntries() and _buildSheet(), so the
    // chip and the share entry agree for any other number.
    const bool isPublic = m_wordbook.isPublic == 1;
    const QColor categoryColour = m_wordbook.categoryColor();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new VocabularyPanel;
    // The panel receives the colour functions themselves here, whereas the text colours further
    // down are worked out once from `dark` while the card is built.
    card->setFill(&DesignTokens::cardColor);
    card->setBorder(&DesignTokens::getThemeBorderColor);
    card->setRadius(isTablet ? 20 : 16);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    const int pad = isTablet ? 20 : 16;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(isTablet ? 14 : 12);

    auto *top = new QHBoxLayout;
    top->setSpacing(isTablet ? 16 : 12);
    top->addWidget(new VocabularyBookCover(m_wordbook, isTablet), 0, Qt::AlignTop);
    auto *info = new QVBoxLayout;
    info->setSpacing(4);
    QLabel *title
        = vocabularyElidedLabel(m_wordbook.title, 2, isTablet ? 19 : 17, DesignTokens::mainText(dark), QFont::Bold);
    title->setObjectName(QStringLiteral("cardTitle"));
    info->addWidget(title);
    info->addWidget(vocabularyLabel(m_wordbook.category, isTablet ? 14 : 13, categoryColour, QFont::Medium));
    // Both an unset and an empty description skip the label, so neither leaves a blank line; the
    // stretch below then takes up the spare height.
    if (m_wordbook.description && !m_wordbook.description->isEmpty()) {
        QLabel *description
            = vocabularyElidedLabel(*m_wordbook.description, 2, isTablet ? 14 : 13, DesignTokens::secondaryText(dark));
        description->setObjectName(QStringLiteral("cardDescription"));
        info->addWidget(description);
    }
    info->addStretch(1);
    top->addLayout(info, 1);
    auto *menu = new TapArea;
    menu->setObjectName(QStringLiteral("cardMenu"));
    menu->setFixedSize(36, 36);
    menu->setCursor(Qt::PointingHandCursor);
    auto *menuLayout = new QVBoxLayout(menu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->addWidget(new GlyphIcon(Icons::more_vert, 22, DesignTokens::secondaryText(dark)), 0, Qt::AlignCenter);
    // Capturing `this` bare works because the layouts make the button a child of this card, so the
    // handler goes when the card does. The sheet's rows live elsewhere and need guarded pointers
    // instead.
    menu->onTap = [this] { openActions(); };
    top->addWidget(menu, 0, Qt::AlignTop);
    column->addLayout(top);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The helper captures locals by reference, so it must stay within this constructor and not be
    // stored in a handler that runs later.
    auto addChip = [&](IconName icon, const QString &text, const QColor &colour, const char *name) {
        auto *chip = new VocabularyInfoChip(icon, text, colour, isTablet);
        chip->setObjectName(QString::fromLatin1(name));
        chips->addWidget(chip);
    };
    addChip(Icons::book, QStringLiteral("%1个单词").arg(m_wordbook.wordCount), Pal::violet(), "chipCount");
    addChip(Icons::trending_up, m_wordbook.difficulty, Pal::difficulty(m_wordbook.difficulty), "chipDifficulty");
    addChip(Icons::category, m_wordbook.category, categoryColour, "chipCategory");
    // Icon, text and colour each test isPublic separately; a change to the visibility states has
    // to touch all three.
    addChip(isPublic ? Icons::language : Icons::lock, isPublic ? QStringLiteral("公开") : QStringLiteral("私有"),
        isPublic ? Pal::publicGreen() : Pal::privateOrange(), "chipVisibility");
    chips->addStretch(1);
    column->addLayout(chips);

    auto *strip = new VocabularyPanel;
    strip->setObjectName(QStringLiteral("searchStrip"));
    strip->setFill(Pal::tint(categoryColour, 0.08));
    strip->setBorder(Pal::tint(categoryColour, 0.2));
    strip->setRadius(12);
    strip->setCursor(Qt::PointingHandCursor);
    strip->setOnTap([this] { openWordSearch(); });
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(14, isTablet ? 12 : 10, 14, isTablet ? 12 : 10);
    stripRow->setSpacing(10);
    stripRow->addWidget(new GlyphIcon(Icons::search, isTablet ? 22 : 20, categoryColour));
    auto *stripText = new QVBoxLayout;
    stripText->setSpacing(2);
    stripText->addWidget(
        vocabularyLabel(QStringLiteral("搜索添加单词"), isTablet ? 15 : 14, categoryColour, QFont::DemiBold));
    // The explanatory second line appears on tablets alone; on phones the strip keeps just its
    // title.
    if (isTablet) {
        QLabel *hint
            = vocabularyLabel(QStringLiteral("点击搜索俄语单词并添加到词书中"), 12, DesignTokens::secondaryText(dark));
        hint->setObjectName(QStringLiteral("stripHint"));
        stripText->addWidget(hint);
    }
    stripRow->addLayout(stripText, 1);
    stripRow->addWidget(new GlyphIcon(Icons::chevron_right, 16, categoryColour));
    column->addWidget(strip);
}

// The last entry changes its title and subtitle with the visibility but keeps the key "share".
// Whoever handles that key must therefore read the direction from the book: isPublic of 1 means
// make it private, anything else means make it public.
QList<CustomWordbookCard::SheetEntry> CustomWordbookCard::sheetEntries(const CustomWordbook &book)
{
    const bool isPublic = book.isPublic == 1;
    return {
        { QStringLiteral("编辑词书"), QStringLiteral("修改名称、描述或封面"), QStringLiteral("edit") },
        { QStringLiteral("添加单词"), QStringLiteral("通过搜索或批量导入添加"), QStringLiteral("add_words") },
        { QStringLiteral("管理单词"), QStringLiteral("查看、删除或批量编辑"), QStringLiteral("manage") },
        { QStringLiteral("添加到学习计划"), QStringLiteral("开始背诵本词书中的单词"), QStringLiteral("add_to_learn") },
        { isPublic ? QStringLiteral("设为私有") : QStringLiteral("设为公开"),
            isPublic ? QStringLiteral("仅自己可见") : QStringLiteral("分享给其他用户"), QStringLiteral("share") },
    };
}

void CustomWordbookCard::act(const QString &action)
{
    // Without a callback the card still displays and opens its sheet, but choosing an entry does
    // nothing beyond closing it.
    if (!m_onAction)
        return;
    // Copies: the callback may rebuild the list and with it this card.
    Action report = m_onAction;
    const CustomWordbook book = m_wordbook;
    report(action, book);
}

void CustomWordbookCard::openWordSearch()
{
    // The page builder carries its own copy of the book, so it can run without the card still
    // being there.
    const CustomWordbook book = m_wordbook;
    fw::PageBuilder page = [book](const fw::RouteContext &) -> QWidget * { return new WordSearchPage(book); };
    fw::fireAndForget(fw::Navigator::instance().to(page), QStringLiteral("CustomWordbookCard.search"));
}

// Returns the sheet without a parent; openActions() hands it to the modal layer straight away. The
// rows are generated from sheetEntries(), so a new entry there shows up here without further
// layout code, though it also needs an icon in cardEntryIcon().
QWidget *CustomWordbookCard::_buildSheet()
{
    const bool dark = DesignTokens::isDark();
    auto *sheet = new VocabularyPanel;
    sheet->setObjectName(QStringLiteral("CustomWordbookActionSheet"));
    sheet->setFill(&DesignTokens::cardColor);
    sheet->setRadius(24);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 10, 20, 24);
    column->setSpacing(6);
    auto *handle = new VocabularyPanel;
    handle->setFixedSize(40, 4);
    handle->setRadius(2);
    handle->setFill(&DesignTokens::divider);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *cover = new VocabularyPanel;
    cover->setFixedSize(44, 44);
    cover->setRadius(10);
    cover->setFill(m_wordbook.categoryColor());
    auto *coverLayout = new QVBoxLayout(cover);
    coverLayout->setContentsMargins(0, 0, 0, 0);
    coverLayout->addWidget(new GlyphIcon(Icons::menu_book, 22, CustomWordbookPalette::onFill()), 0, Qt::AlignCenter);
    header->addWidget(cover);
    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(2);
    headerText->addWidget(vocabularyElidedLabel(m_wordbook.title, 1, 17, DesignTokens::mainText(dark), QFont::Bold));
    headerText->addWidget(
        vocabularyLabel(QStringLiteral("%1 个单词 · ").arg(m_wordbook.wordCount) + m_wordbook.category, 13,
            DesignTokens::secondaryText(dark)));
    header->addLayout(headerText, 1);
    column->addLayout(header);
    column->addSpacing(8);

    // Row handlers run later, when the list may have rebuilt and deleted this card, or the sheet
    // may already be gone. QPointer turns null in those cases, so each handler can test before
    // using either one.
    QPointer<CustomWordbookCard> self(this);
    QPointer<VocabularyPanel> sheetPointer(sheet);
    const bool isPublic = m_wordbook.isPublic == 1;
    for (const SheetEntry &entry : sheetEntries(m_wordbook)) {
        // The learning plan entry stands out in its own blue; the other four share violet.
        const QColor colour = entry.key == QStringLiteral("add_to_learn") ? CustomWordbookPalette::learnBlue()
                                                                          : CustomWordbookPalette::violet();
        auto *row = new VocabularyPanel;
        row->setObjectName(QStringLiteral("sheet_") + entry.key);
        row->setRadius(12);
        row->setCursor(Qt::PointingHandCursor);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(8, 8, 8, 8);
        l->setSpacing(12);
        auto *tile = new VocabularyPanel;
        tile->setFixedSize(40, 40);
        tile->setRadius(10);
        tile->setFill(CustomWordbookPalette::tint(colour, 0.12));
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        tileLayout->addWidget(new GlyphIcon(cardEntryIcon(entry.key, isPublic), 22, colour), 0, Qt::AlignCenter);
        l->addWidget(tile);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(vocabularyLabel(entry.title, 15, DesignTokens::mainText(dark), QFont::DemiBold));
        text->addWidget(vocabularyLabel(entry.subtitle, 12, DesignTokens::secondaryText(dark)));
        l->addLayout(text, 1);
        l->addWidget(new GlyphIcon(Icons::chevron_right, 14, DesignTokens::secondaryText(dark)));
        // `entry` refers to an element of a list that ends with the loop, so the handler needs its
        // own copy of the key.
        const QString key = entry.key;
        row->setOnTap([self, sheetPointer, key] {
            // The sheet is closed before the action is reported, so a page or dialog opened by the
            // callback does not appear beneath it. The card is tested separately and after the
            // close, since a missing sheet must not block the action.
            if (sheetPointer && fw::AppWindow::current())
                fw::AppWindow::current()->modalLayer()->close(sheetPointer);
            if (self)
                self->act(key);
        });
        column->addWidget(row);
    }
    return sheet;
}

QWidget *CustomWordbookCard::openActions()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // The window is checked before the sheet is built, because a sheet made without a modal layer
    // to take it would have no owner.
    if (!window)
        return nullptr;
    QWidget *sheet = _buildSheet();
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    // The presentation runs on its own and is not awaited, so the caller gets the sheet back
    // without waiting for the user to choose. A dismissed sheet reports nothing to the callback.
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("CustomWordbookCard.actions"));
    return sheet;
}
