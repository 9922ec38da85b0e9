/*
 * Builds two cards of the wordbook screens and the button they draw on: one card offers the store
 * and a custom book, the other is a title banner with an add button. The cards do no navigation
 * themselves; they pass the caller's callbacks on to the tappable panels. Colours are read from
 * the theme while a card is being constructed.
 */
#include "modules/vocabulary/widgets/add_more_books_card.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/container.h"
#include "global/services/theme_service.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// An invalid accent falls back to the primary colour. A filled button paints its background in
// that colour with white content; an outlined one uses it for border, icon and caption. The panel
// is returned without a parent, so the caller has to place it in a layout that will own it.
VocabularyPanel *vocabularyButton(
    IconName icon, const QString &label, bool filled, std::function<void()> onTap, const QColor &accent)
{
    const QColor colour = accent.isValid() ? accent : DesignTokens::primary();
    auto *button = new VocabularyPanel;
    button->setRadius(12);
    button->setFixedHeight(44);
    const QColor text = filled ? VocabularyPalette::white() : colour;
    if (filled)
        button->setFill(colour);
    else
        button->setBorder(colour, 1.5);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(6);
    // Equal stretches on both sides keep the icon and caption centred as a pair, however wide the
    // button grows.
    row->addStretch(1);
    // A null icon is left out altogether, so the caption is centred without an empty gap beside
    // it.
    if (!icon.isNull())
        row->addWidget(new GlyphIcon(icon, 18, text));
    QLabel *caption = vocabularyLabel(label, 14, text, QFont::DemiBold);
    caption->setObjectName(QStringLiteral("caption"));
    row->addWidget(caption);
    row->addStretch(1);
    button->setOnTap(std::move(onTap));
    return button;
}

AddMoreBooksCard::AddMoreBooksCard(
    std::function<void()> onBrowseStore, std::function<void()> onCreateCustom, QWidget *parent)
    : VocabularyPanel(parent)
{
    setObjectName(QStringLiteral("AddMoreBooksCard"));
    const bool dark = DesignTokens::isDark();
    QVBoxLayout *column = vocabularyCardColumn(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    VocabularyPanel *square = vocabularyIconTile(60, new GlyphIcon(Icons::add, 28, DesignTokens::primary()));
    square->setFill(vocabularyAlpha(DesignTokens::primary(), 0.1));
    row->addWidget(square);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(vocabularyLabel(QStringLiteral("添加更多词书"), 16, DesignTokens::mainText(dark), QFont::Bold));
    QLabel *hint = vocabularyLabel(
        QStringLiteral("浏览词书商店，发现更多适合您学习水平的词书"), 13, DesignTokens::secondaryText(dark));
    // Without wrapping, the hint's full single line would set the card's minimum width and
    // overflow narrow windows.
    hint->setWordWrap(true);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    column->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    VocabularyPanel *store
        = vocabularyButton(Icons::store, QStringLiteral("去添加词书"), true, std::move(onBrowseStore));
    store->setObjectName(QStringLiteral("browseStore"));
    VocabularyPanel *custom
        = vocabularyButton(Icons::book, QStringLiteral("自定义词书"), false, std::move(onCreateCustom));
    custom->setObjectName(QStringLiteral("createCustom"));
    // Equal stretch factors split the row evenly: with 300 available, the 12 gap leaves 288, so
    // 144 for each button.
    buttons->addWidget(store, 1);
    buttons->addWidget(custom, 1);
    column->addLayout(buttons);
}

VocabularyHeaderCard::VocabularyHeaderCard(std::function<void()> onAdd, QWidget *parent) : VocabularyPanel(parent)
{
    setObjectName(QStringLiteral("VocabularyHeaderCard"));
    const bool dark = DesignTokens::isDark();
    QColor primary = DesignTokens::primary();
    // The service's colour replaces the design token when the service is registered. It drives the
    // icon tile and the add button, while the gradient and border stay on the tokens.
    if (auto *theme = fw::Container::instance().tryFind<ThemeService>())
        primary = theme->primaryColor();
    // At 0.08 opacity the two colours are just a tint, so the title text stays readable on top of
    // the gradient.
    setGradient({ vocabularyAlpha(DesignTokens::primary(), 0.08), vocabularyAlpha(DesignTokens::secondary(), 0.08) },
        { 0, 0 }, { 1, 1 });
    setBorder(vocabularyAlpha(DesignTokens::primary(), 0.2));
    setRadius(16);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    VocabularyPanel *square = vocabularyIconTile(50, new GlyphIcon(Icons::bookmark, 24, VocabularyPalette::white()));
    square->setFill(primary);
    row->addWidget(square);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(vocabularyLabel(QStringLiteral("我的词书"), 20, DesignTokens::mainText(dark), QFont::Bold));
    texts->addWidget(vocabularyLabel(QStringLiteral("管理您的个人词书集合"), 13, DesignTokens::secondaryText(dark)));
    row->addLayout(texts, 1);
    VocabularyPanel *add = vocabularyIconTile(36, new GlyphIcon(Icons::add, 20, primary));
    add->setObjectName(QStringLiteral("headerAdd"));
    add->setRadius(10);
    add->setFill(vocabularyAlpha(primary, 0.1));
    add->setOnTap(std::move(onAdd));
    row->addWidget(add);
}
