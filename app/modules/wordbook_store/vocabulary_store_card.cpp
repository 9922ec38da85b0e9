/*
 * Builds one book's card as a widget tree and routes mouse releases by hand. The constructor
 * chooses list or grid content once; both use the same author line, tag and action pill helpers,
 * and the pill builder records the pill and its label for hit testing and actionText. The state
 * flags never change after construction, so a new state needs a new card. A left release on the
 * pill goes through tapAction, one elsewhere on the card calls the tap callback, and the
 * background is painted beneath the child widgets.
 */
#include "modules/wordbook_store/vocabulary_store_card.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/wordbook_theme_color.h"
#include "modules/vocabulary/widgets/vocabulary_book_card_builders.h"
#include "modules/wordbook_store/vocabulary_store_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/progress_spinner.h"
#include "widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
namespace StorePal = VocabularyStorePalette;

// The colour goes into the label's palette. _buildTag later adds a stylesheet that names only
// background and border, which leaves the text colour to this palette.
QLabel *storeCardLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, AppFont::font(size, weight), size);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QLabel *storeElided(const QString &text, int lines, qreal size, int weight, const QColor &colour)
{
    return vocabularyElidedLabel(text, lines, size, colour, weight);
}

QColor storeCategoryColour(const Wordbook &book)
{
    return mapThemeColor(book.category.value_or(QString()));
}

// The author name is dereferenced unchecked, so callers must first make sure that it is set; both
// content builders also skip an empty one.
QWidget *storeAuthorLine(const Wordbook &book, bool dark)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new GlyphIcon(Icons::person, 14, DesignTokens::secondaryText(dark)));
    row->addWidget(storeElided(*book.authorName, 1, 12, QFont::Normal, DesignTokens::secondaryText(dark)), 1);
    return line;
}
} // namespace

// The members are filled before the body runs because the content builders read the book, the
// flags and the tap callback.
VocabularyStoreCard::VocabularyStoreCard(Wordbook book, bool isAdded, bool isAdding, std::function<void()> onAction,
    std::function<void()> onTap, bool isGrid, QWidget *parent)
    : QWidget(parent), m_book(std::move(book)), m_isAdded(isAdded), m_isAdding(isAdding),
      m_onAction(std::move(onAction)), m_onTap(std::move(onTap)), m_isGrid(isGrid)
{
    setObjectName(QStringLiteral("VocabularyStoreCard"));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    // Grid content reaches the card's edge so that its 3:2 split lines up with the tint painted
    // behind it; list content keeps 12 pixels on each side.
    layout->setContentsMargins(isGrid ? 0 : 12, isGrid ? 0 : 12, isGrid ? 0 : 12, isGrid ? 0 : 12);
    layout->addWidget(isGrid ? _buildGridContent() : _buildListContent());
}

QString VocabularyStoreCard::wordCountText(const Wordbook &book, bool grid)
{
    const QString number = QString::number(qint64(book.wordCount.value_or(0)));
    return number + (grid ? QStringLiteral(" 词") : QStringLiteral("词"));
}

QString VocabularyStoreCard::actionText() const
{
    return m_actionLabel ? m_actionLabel->text() : QString();
}

// While the book is being added or is already added, the pill behaves like the rest of the card
// and opens the book, so such a card cannot start a second add.
void VocabularyStoreCard::tapAction()
{
    if (m_isAdding || m_isAdded) {
        if (m_onTap)
            m_onTap();
        return;
    }
    if (m_onAction)
        m_onAction();
}

void VocabularyStoreCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the card is dropped, so dragging off before letting go cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // geometry() is relative to the pill's parent, which is a nested content widget and not the
    // card, so the position is mapped into that parent before the test.
    if (m_action
        && m_action->geometry().contains(m_action->parentWidget()->mapFrom(this, event->position().toPoint()))) {
        tapAction();
        // tapAction may itself call the tap callback; returning here keeps one release from
        // opening the book twice.
        return;
    }
    if (m_onTap)
        m_onTap();
}

void VocabularyStoreCard::paintEvent(QPaintEvent *)
{
    const bool dark = DesignTokens::isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel border on whole pixels: a card 200 wide gets edges
    // at 0.5 and 199.5, so no part of the stroke falls outside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 16, 16);
    p.fillPath(path, DesignTokens::cardColor(dark));
    if (m_isGrid) {
        // The upper three fifths are tinted with the category colour.
        p.save();
        // The clip gives the tint the card's rounded top corners; a plain fillRect would paint
        // square ones over them.
        p.setClipPath(path);
        p.fillRect(QRectF(box.left(), box.top(), box.width(), box.height() * 0.6),
            StorePal::tint(storeCategoryColour(m_book), 0.1));
        // The clip has to go before the border is drawn, or the outer half of the stroke would be
        // cut away.
        p.restore();
    }
    p.setPen(QPen(StorePal::cardBorder(dark), 1));
    p.drawPath(path);
}

QWidget *VocabularyStoreCard::_buildTag(
    const QString &text, const QColor &colour, bool compact, std::optional<QColor> textColor)
{
    QLabel *tag = storeCardLabel(text, compact ? 10 : 11, QFont::Medium, textColor.value_or(colour));
    tag->setObjectName(QStringLiteral("storeTag"));
    tag->setContentsMargins(compact ? 6 : 8, compact ? 1 : 2, compact ? 6 : 8, compact ? 1 : 2);
    // HexArgb keeps the alpha channel in the stylesheet colours; the default name() would drop it.
    // The object name selector limits the style to the tag itself.
    tag->setStyleSheet(
        QStringLiteral("#storeTag { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(StorePal::tint(colour, 0.15).name(QColor::HexArgb), StorePal::tint(colour, 0.3).name(QColor::HexArgb))
            .arg(compact ? 6 : 8));
    // Maximum keeps the tag from growing wider than its text and margins when the row has space
    // left.
    tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return tag;
}

QWidget *VocabularyStoreCard::_buildActionButton(bool compact)
{
    const bool dark = DesignTokens::isDark();
    auto *pill = new QWidget;
    pill->setObjectName(QStringLiteral("storeAction"));
    pill->setAttribute(Qt::WA_StyledBackground);
    // Mouse events skip the pill and its children and reach the card, whose mouseReleaseEvent
    // decides by position whether the pill was hit.
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(compact ? 10 : 14, compact ? 4 : 7, compact ? 10 : 14, compact ? 4 : 7);
    row->setSpacing(4);
    row->setAlignment(Qt::AlignCenter);
    const int icon = compact ? 14 : 16;
    QColor fill;
    QColor text;
    QString label;
    // Adding is tested before added, so a card with both flags set shows the spinner.
    if (m_isAdding) {
        fill = StorePal::tint(DesignTokens::primary(), 0.15);
        text = DesignTokens::primary();
        label = QStringLiteral("添加中");
        row->addWidget(new ProgressSpinner(icon, 2, text));
    } else if (m_isAdded) {
        fill = StorePal::addedFill(dark);
        text = DesignTokens::secondaryText(dark);
        label = QStringLiteral("已添加");
        row->addWidget(new GlyphIcon(Icons::check_circle, icon, StorePal::addedGreen()));
    } else {
        fill = DesignTokens::primary();
        text = StorePal::onFill();
        label = QStringLiteral("添加");
        row->addWidget(new GlyphIcon(Icons::add, icon, text));
    }
    m_actionLabel = storeCardLabel(label, compact ? 12 : 13, QFont::DemiBold, text);
    row->addWidget(m_actionLabel);
    pill->setStyleSheet(QStringLiteral("#storeAction { background: %1; border-radius: %2px; }")
                            .arg(fill.name(QColor::HexArgb))
                            .arg(compact ? 12 : 16));
    // Recorded for the hit test in mouseReleaseEvent. Until a pill is built this stays null and a
    // tap counts as a tap on the card.
    m_action = pill;
    return pill;
}

// The text column takes the spare width, with the icon at the top left and the pill centred
// vertically on the right. Author and description rows are left out when missing or empty, and the
// closing stretch keeps the remaining rows at the top.
QWidget *VocabularyStoreCard::_buildListContent()
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(VocabularyBookCardBuilders::buildBookIcon(m_book, m_onTap), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(
        storeElided(m_book.title.value_or(QString()), 2, 16, QFont::DemiBold, DesignTokens::mainText(dark)));
    if (m_book.authorName && !m_book.authorName->isEmpty())
        column->addWidget(storeAuthorLine(m_book, dark));
    auto *tags = new QHBoxLayout;
    tags->setSpacing(6);
    tags->addWidget(_buildTag(m_book.category.value_or(QStringLiteral("其它")), storeCategoryColour(m_book)));
    tags->addWidget(_buildTag(wordCountText(m_book, false), StorePal::grey()));
    tags->addStretch(1);
    column->addLayout(tags);
    if (m_book.description && !m_book.description->isEmpty())
        column->addWidget(storeElided(*m_book.description, 1, 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    column->addStretch(1);
    row->addLayout(column, 1);
    row->addWidget(_buildActionButton(), 0, Qt::AlignVCenter);
    return content;
}

// The stretch factors 3 and 2 share the height as 60 to 40 percent, matching the 0.6 in
// paintEvent: 250 pixels split into 150 and 100 where the contents allow it. Change both together,
// or the tint will no longer end where the lower part begins.
QWidget *VocabularyStoreCard::_buildGridContent()
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *upper = new QWidget;
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->addWidget(VocabularyBookCardBuilders::buildBookIcon(m_book, m_onTap, 0.9), 0, Qt::AlignCenter);
    column->addWidget(upper, 3);
    auto *lower = new QWidget;
    auto *lowerLayout = new QVBoxLayout(lower);
    // The card's own layout has no margins in grid mode, so the text gets its distance from the
    // edge here.
    lowerLayout->setContentsMargins(12, 8, 12, 12);
    lowerLayout->setSpacing(4);
    lowerLayout->addWidget(
        storeElided(m_book.title.value_or(QString()), 1, 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    if (m_book.authorName && !m_book.authorName->isEmpty())
        lowerLayout->addWidget(storeAuthorLine(m_book, dark));
    auto *tags = new QHBoxLayout;
    tags->setSpacing(6);
    tags->addWidget(_buildTag(m_book.category.value_or(QStringLiteral("其它")), storeCategoryColour(m_book), true));
    tags->addWidget(storeCardLabel(wordCountText(m_book, true), 12, QFont::Normal, StorePal::grey()));
    tags->addStretch(1);
    lowerLayout->addLayout(tags);
    lowerLayout->addStretch(1);
    lowerLayout->addWidget(_buildActionButton(true));
    column->addWidget(lower, 2);
    return content;
}
