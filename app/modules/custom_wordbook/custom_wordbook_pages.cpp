/*
 * Builds the card that stands for one custom wordbook, and two plain pages made of a title bar and
 * one centred line of text. A tap on the card opens a bottom sheet of actions; a tap on an entry
 * closes the sheet and hands the action's key and the wordbook to the callback given at
 * construction. The card keeps its own copy of the wordbook, and texts and colours are picked
 * while the widgets are built, so changed data needs a new card.
 */
#include "modules/custom_wordbook/custom_wordbook_pages.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/vocabulary/widgets/vocabulary_book_cover.h"
#include "modules/vocabulary/widgets/vocabulary_info_chip.h"
#include "modules/vocabulary/widgets/vocabulary_widget_kit.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/unified_app_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

CustomWordbookCard::CustomWordbookCard(CustomWordbook wordbook, bool isTablet, Action onAction, QWidget *parent)
    : QWidget(parent), m_wordbook(std::move(wordbook)), m_onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("CustomWordbookCard"));
    const bool dark = DesignTokens::isDark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new VocabularyPanel;
    card->setFill(DesignTokens::cardColor(dark));
    card->setBorder(DesignTokens::getThemeBorderColor(dark));
    card->setRadius(16);
    // The handler may hold a bare `this`: the layout makes the panel a child of this card, so the
    // two are destroyed together.
    card->setOnTap([this] { openActions(); });
    outer->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(new VocabularyBookCover(m_wordbook, isTablet), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    QLabel *title = vocabularyLabel(m_wordbook.title, isTablet ? 17 : 16, DesignTokens::mainText(dark), QFont::Bold);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(new VocabularyInfoChip(Icons::library_books, QStringLiteral("%1 单词").arg(m_wordbook.wordCount),
                                            m_wordbook.categoryColor(), isTablet));
    // Only the exact value 1 counts as public; any other value gets the private icon and text.
    chips->addWidget(new VocabularyInfoChip(m_wordbook.isPublic == 1 ? Icons::language : Icons::person_outline,
                                            m_wordbook.isPublic == 1 ? QStringLiteral("公开") : QStringLiteral("私有"),
                                            DesignTokens::secondaryText(dark), isTablet));
    chips->addStretch(1);
    column->addLayout(chips);
    column->addStretch(1);
    row->addLayout(column, 1);
}

void CustomWordbookCard::act(const QString &action)
{
    if (m_onAction) {
        // Callback and wordbook are copied to locals because the callback may delete this card,
        // for example by rebuilding its list. No member is touched once it runs.
        Action report = m_onAction;
        const CustomWordbook book = m_wordbook;
        report(action, book);
    }
}

void CustomWordbookCard::openActions()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Leaves before the sheet is created, so no widget without an owner is left behind.
    if (!window)
        return;
    const bool dark = DesignTokens::isDark();
    auto *sheet = new VocabularyPanel;
    sheet->setFill(DesignTokens::cardColor(dark));
    sheet->setRadius(20);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 16, 16, 16);
    // The first text is the key passed to act(), the second only the label. The "share" label
    // names the change, not the state: with isPublic 1 it offers to make the book private. The key
    // is "share" both ways, so the receiver must read the direction from the wordbook.
    const QList<QPair<QString, QString>> actions{
        {QStringLiteral("edit"), QStringLiteral("编辑词书")},
        {QStringLiteral("add_words"), QStringLiteral("添加单词")},
        {QStringLiteral("manage"), QStringLiteral("管理单词")},
        {QStringLiteral("add_to_learn"), QStringLiteral("添加到学习计划")},
        {QStringLiteral("share"), m_wordbook.isPublic == 1 ? QStringLiteral("设为私有") : QStringLiteral("设为公开")},
    };
    // The sheet is not a child of the card, so either can be gone when an entry is tapped; both
    // are watched through QPointer.
    QPointer<CustomWordbookCard> self(this);
    QPointer<VocabularyPanel> sheetPointer(sheet);
    for (const auto &[action, label] : actions) {
        auto *entry = new VocabularyPanel;
        entry->setFixedHeight(44);
        auto *l = new QHBoxLayout(entry);
        l->addWidget(vocabularyLabel(label, 15, DesignTokens::mainText(dark)));
        const QString name = action;
        entry->setOnTap([self, sheetPointer, name] {
            if (sheetPointer && fw::AppWindow::current())
                fw::AppWindow::current()->modalLayer()->close(sheetPointer);
            // Checked after the close, which may have run other code. Without a current window the
            // close is skipped, but the action is still reported.
            if (self)
                self->act(name);
        });
        column->addWidget(entry);
    }
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("CustomWordbookCard.actions"));
}

namespace {
// Installs the layout of `page`, so call it once per page: Qt refuses a second layout on the same
// widget.
QWidget *customWordbookFrame(QWidget *page, const QString &title, const QString &text)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(AppBarFactory::standard(title));
    column->addWidget(vocabularyLabel(text, 15, DesignTokens::secondaryText(DesignTokens::isDark())), 1, Qt::AlignCenter);
    outer->addWidget(new AppBackground(frame));
    return frame;
}
} // namespace

CustomWordbookCreatePage::CustomWordbookCreatePage(std::optional<CustomWordbook> book, QWidget *parent)
    : QWidget(parent), book(std::move(book))
{
    setObjectName(QStringLiteral("CustomWordbookCreatePage"));
    // `this->` matters: the plain name is the constructor parameter, already moved from. A
    // moved-from optional still has a value, so testing it would choose the edit title while its
    // text could be empty.
    customWordbookFrame(this, this->book ? QStringLiteral("编辑词书") : QStringLiteral("创建词书"),
                        this->book ? this->book->title : QStringLiteral("新建一个自定义词书"));
}

WordSearchPage::WordSearchPage(CustomWordbook book, QWidget *parent) : QWidget(parent), book(std::move(book))
{
    setObjectName(QStringLiteral("WordSearchPage"));
    customWordbookFrame(this, QStringLiteral("添加单词"), this->book.title);
}
