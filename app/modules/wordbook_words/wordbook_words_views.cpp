/*
 * Draws the parts of the word list: a card for a word, the header for the wordbook, and the labels
 * and chips both are made of. Each of the two widgets takes its data by value and lays it out once
 * in the constructor; with no way to update them, a changed word or playing state needs a new
 * widget. They know nothing of the controller, and taps on a card leave through the callbacks it
 * was given. Text and chip colours are fixed at construction, while the card surface reads the
 * dark mode again on every paint.
 */
#include "modules/wordbook_words/wordbook_words_views.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/wordbook_words/wordbook_words_palette.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/outside_text.h"
#include "widgets/tap_area.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
namespace WordsPal = WordbookWordsPalette;

// The border pen is 1 wide and centred on the path, so the path is drawn in by half a pixel. In a
// widget 100 wide it runs from 0.5 to 99.5 and the line covers 0 to 1; on the bare rectangle, the
// outer half of the line would be cut off.
void wordbookPaintCard(QWidget *w, qreal radius)
{
    const bool dark = DesignTokens::isDark();
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, DesignTokens::cardColor(dark));
    p.setPen(QPen(WordsPal::cardBorder(dark), 1));
    p.drawPath(path);
}
} // namespace

// Accepts English names in any letter case and the Chinese ones: "EASY" gives "初级". An unknown
// value comes back as passed in, not lower-cased, so "Expert" keeps its capital, and an empty
// string stays empty. WordbookWordsPalette::difficultyColor knows the same names; change both
// together, or text and colour will disagree.
QString wordbookDifficultyText(const QString &difficulty)
{
    const QString d = difficulty.toLower();
    if (d == QStringLiteral("easy") || d == QStringLiteral("初级"))
        return QStringLiteral("初级");
    if (d == QStringLiteral("medium") || d == QStringLiteral("中级"))
        return QStringLiteral("中级");
    if (d == QStringLiteral("hard") || d == QStringLiteral("高级"))
        return QStringLiteral("高级");
    return difficulty;
}

// Adapter only: weight and colour change places on the way to vocabularyLabel.
QLabel *wordbookLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    return vocabularyLabel(text, size, colour, weight);
}

// With fill the text is white on the full colour; without it the text has the colour, on a 14 %
// tint of it. The widget returned must stay a QLabel, because WordbookInfoHeader casts it back to
// one.
QWidget *wordbookChip(const QString &text, const QColor &colour, bool fill, qreal size)
{
    QLabel *chip = wordbookLabel(text, size, QFont::Medium, fill ? WordsPal::onFill() : colour);
    chip->setObjectName(QStringLiteral("wordbookChip"));
    chip->setContentsMargins(8, 2, 8, 2);
    // Maximum keeps the chip from growing wider than its text and margins; spare width goes to the
    // stretch beside it.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    chip->setStyleSheet(QStringLiteral("#wordbookChip { background: %1; border-radius: 8px; }")
                            .arg((fill ? colour : WordsPal::tint(colour, 0.14)).name(QColor::HexArgb)));
    return chip;
}

// onPlay and onTap become members because tapPlay() and tap() call them; the other two callbacks
// are moved into the child widgets that fire them. The word parameter has been moved from, so the
// body reads m_word.
WordItemCard::WordItemCard(RerororWordDto word, bool isPlaying, std::function<void()> onPlay,
    std::function<void()> onWordTap, std::function<void()> onExamplePlay, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_word(std::move(word)), m_isPlaying(isPlaying), m_onPlay(std::move(onPlay)),
      m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("WordItemCard"));
    setCursor(Qt::PointingHandCursor);
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    // The word has a tap area of its own, so that it and the rest of the card can lead to
    // different places.
    auto *wordTap = new TapArea;
    wordTap->setToolTip(QStringLiteral("点击查看词典，点击卡片进入快速刷题"));
    auto *wordLayout = new QHBoxLayout(wordTap);
    wordLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *wordText = wordbookLabel(m_word.word, 18, QFont::DemiBold, DesignTokens::mainText(dark));
    wordText->setObjectName(QStringLiteral("wordText"));
    // Changes a copy of the label's own font, which keeps its size and weight.
    QFont underlined = wordText->font();
    underlined.setUnderline(true);
    wordText->setFont(underlined);
    wordText->setStyleSheet(QStringLiteral("#wordText { text-decoration: underline; }"));
    wordLayout->addWidget(wordText);
    wordTap->onTap = std::move(onWordTap);
    top->addWidget(wordTap, 0, Qt::AlignLeft);
    top->addStretch(1);
    auto *play = new TapArea;
    play->setObjectName(QStringLiteral("wordPlay"));
    play->setFixedSize(36, 36);
    play->setAttribute(Qt::WA_StyledBackground);
    // A radius of 18 on a 36 by 36 tile makes a full circle. While playing it is solid blue with a
    // white stop icon, otherwise faintly tinted with a blue speaker.
    play->setStyleSheet(
        QStringLiteral("#wordPlay { background: %1; border-radius: 18px; }")
            .arg((m_isPlaying ? WordsPal::blue() : WordsPal::tint(WordsPal::blue(), 0.12)).name(QColor::HexArgb)));
    (new QVBoxLayout(play))
        ->addWidget(new GlyphIcon(m_isPlaying ? Icons::stop : Icons::volume_up, 18,
                        m_isPlaying ? WordsPal::onFill() : WordsPal::blue()),
            0, Qt::AlignCenter);
    play->onTap = [this] { tapPlay(); };
    top->addWidget(play);
    column->addLayout(top);

    if (!m_word.translation.isEmpty()) {
        QLabel *translation = wordbookLabel(m_word.translation, 16, QFont::Normal, DesignTokens::secondaryText(dark));
        translation->setWordWrap(true);
        column->addWidget(translation);
    }
    // A missing value and an empty one count the same. With both absent the row is not added at
    // all, so no extra gap opens in the column.
    const QString pos = m_word.partOfSpeech.value_or(QString());
    const QString difficulty = m_word.difficulty.value_or(QString());
    if (!pos.isEmpty() || !difficulty.isEmpty()) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        if (!pos.isEmpty())
            chips->addWidget(wordbookChip(pos, WordsPal::grey(), false));
        if (!difficulty.isEmpty())
            chips->addWidget(
                wordbookChip(wordbookDifficultyText(difficulty), WordsPal::difficultyColor(difficulty), true));
        chips->addStretch(1);
        column->addLayout(chips);
    }
    if (m_word.examples && !m_word.examples->isEmpty()) {
        m_exampleBox = new QWidget;
        m_exampleBox->setObjectName(QStringLiteral("exampleBox"));
        m_exampleBox->setAttribute(Qt::WA_StyledBackground);
        m_exampleBox->setStyleSheet(QStringLiteral("#exampleBox { background: %1; border-radius: 10px; }")
                                        .arg(WordsPal::softFill(dark).name(QColor::HexArgb)));
        auto *box = new QVBoxLayout(m_exampleBox);
        box->setContentsMargins(12, 8, 12, 10);
        box->setSpacing(4);
        auto *header = new QHBoxLayout;
        header->addWidget(
            wordbookLabel(QStringLiteral("例句"), 12, QFont::DemiBold, DesignTokens::secondaryText(dark)));
        header->addStretch(1);
        // The button wants a handler that returns a task, while the callback is a plain function.
        // The co_return turns the lambda into a coroutine that ends as soon as fn returns, so the
        // task does not cover the speech that fn may have started.
        if (onExamplePlay) {
            AudioPlayButton::Params params;
            params.size = 28;
            params.onTap = [fn = std::move(onExamplePlay)]() -> QCoro::Task<> {
                fn();
                co_return;
            };
            header->addWidget(new AudioPlayButton(params));
        }
        box->addLayout(header);
        QLabel *example = wordbookLabel(*m_word.examples, 14, QFont::Normal, DesignTokens::mainText(dark));
        example->setWordWrap(true);
        box->addWidget(example);
        // Nested in the example's branch: a translation without an example is not shown.
        if (m_word.exampleTranslation && !m_word.exampleTranslation->isEmpty()) {
            QLabel *translation
                = wordbookLabel(*m_word.exampleTranslation, 13, QFont::Normal, DesignTokens::secondaryText(dark));
            QFont italic = translation->font();
            italic.setItalic(true);
            translation->setFont(italic);
            translation->setWordWrap(true);
            box->addWidget(translation);
        }
        column->addWidget(m_exampleBox);
    }
    // The number of tags is open, hence a wrapping row instead of the single-line layout used for
    // the chips above.
    if (m_word.tags && !m_word.tags->isEmpty()) {
        auto *tags = new WrapRow(6, 6);
        for (const QString &tag : *m_word.tags)
            tags->addWidget(wordbookChip(tag, DesignTokens::primary(), false, 11));
        column->addWidget(tags);
    }
}

// Calling an empty std::function throws, so a card built without a handler ignores the tap;
// tapPlay does the same.
void WordItemCard::tap()
{
    if (m_onTap)
        m_onTap();
}

void WordItemCard::tapPlay()
{
    if (m_onPlay)
        m_onPlay();
}

// Counts as a tap only if the left button is released over the card. Qt can deliver the release to
// the pressed widget after the pointer has left it, so the position test lets the user cancel by
// dragging away. Both sides use the card's own coordinates: a release at y = -3 is outside.
void WordItemCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void WordItemCard::paintEvent(QPaintEvent *)
{
    wordbookPaintCard(this, 12);
}

WordbookInfoHeader::WordbookInfoHeader(WordbookInfoDto wordbookInfo, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WordbookInfoHeader"));
    const bool dark = DesignTokens::isDark();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *tile = new QLabel;
    tile->setObjectName(QStringLiteral("infoTile"));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcon::pixmap(Icons::menu_book, 22, WordsPal::onFill()));
    tile->setStyleSheet(QStringLiteral("#infoTile { background: %1; border-radius: 10px; }")
                            .arg(DesignTokens::primary().name(QColor::HexArgb)));
    row->addWidget(tile);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    // Created empty because the title is measured with this label's own font. The limit is a fixed
    // 520 pixels, so resizing does not shorten the text anew; the tooltip carries the full title.
    QLabel *title = wordbookLabel(QString(), 16, QFont::DemiBold, DesignTokens::mainText(dark));
    title->setText(QFontMetrics(title->font()).elidedText(wordbookInfo.title, Qt::ElideRight, 520));
    OutsideText::setToolTip(title, wordbookInfo.title);
    column->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(wordbookLabel(
        QStringLiteral("%1个单词").arg(wordbookInfo.wordCount), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    const QString difficulty = wordbookInfo.difficulty.value_or(QString());
    // Made even without a difficulty, when it is an empty grey chip, so m_difficulty is set for
    // every header and difficultyLabel() can use it untested.
    QWidget *chip = wordbookChip(wordbookDifficultyText(difficulty), WordsPal::difficultyColor(difficulty), true, 11);
    m_difficulty = static_cast<QLabel *>(chip);
    // Without text only the side margins of 8 + 8 = 16 pixels would give the chip its width; 28
    // keeps it recognisable.
    if (difficulty.isEmpty())
        chip->setMinimumWidth(28);
    line->addWidget(chip);
    line->addStretch(1);
    column->addLayout(line);
    row->addLayout(column, 1);
}

// Returns the text as shown, so a wordbook marked "easy" gives "初级".
QString WordbookInfoHeader::difficultyLabel() const
{
    return m_difficulty->text();
}

void WordbookInfoHeader::paintEvent(QPaintEvent *)
{
    wordbookPaintCard(this, 14);
}
