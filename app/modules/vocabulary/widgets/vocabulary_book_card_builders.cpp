/*
 * Builds the pieces of a wordbook card as separate widgets that the caller places in its own
 * layout. Colours come from the wordbook's category, and texts, icons and tap results come from
 * the progress record. The text helpers decide what a button says and whether its tap acts: an
 * empty toast text means that the callback runs, any other text is shown instead. Everything is
 * read at build time, so a widget keeps the numbers and theme colours it was built with, apart
 * from the bar's track, which looks up the theme at each paint.
 */
#include "modules/vocabulary/widgets/vocabulary_book_card_builders.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/wordbook_theme_color.h"
#include "modules/custom_wordbook/views/vocabulary_book_cover.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_book_icon_utils.h"
#include "widgets/learning/vocabulary_info_chip.h"
#include "widgets/learning/vocabulary_mapper_utils.h"
#include "widgets/learning/vocabulary_palette.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// No words left counts as completed, and so does an empty book: 50 total and 50 learned gives 0, 0
// and 0 gives 0. More learned than total, such as 52 of 50, gives -2 and is completed too, so
// startLabel cannot show a negative remainder.
bool cardCompleted(const LearningProgress &p)
{
    return p.totalWords - p.learnedWords <= 0;
}

// The 8-high bar: grey track, fill from the start shaded from the colour to 80 % of it.
class VocabularyProgressBar : public QWidget {
public:
    // The fraction is clamped so that the fill stays inside the track. A progress of 1.2 draws a
    // full bar, although percentText shows 120.0% for the same value.
    VocabularyProgressBar(double fraction, QColor colour, QWidget *parent = nullptr)
        : QWidget(parent), m_fraction(qBound(0.0, fraction, 1.0)), m_colour(colour)
    {
        setFixedHeight(8);
        setObjectName(QStringLiteral("progressBar"));
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VocabularyPalette::track(DesignTokens::isDark()));
        p.drawRoundedRect(rect(), 4, 4);
        // At zero the track stands alone, without a zero-width rounded fill on top of it.
        if (m_fraction <= 0)
            return;
        // The gradient spans the filled part and not the whole bar, so the paler end sits at the
        // current progress. A bar 200 wide at 0.35 is filled and shaded over 70.
        const QRectF fill(0, 0, width() * m_fraction, height());
        QLinearGradient g(fill.topLeft(), fill.topRight());
        g.setColorAt(0, m_colour);
        g.setColorAt(1, vocabularyAlpha(m_colour, 0.8));
        p.setBrush(g);
        p.drawRoundedRect(fill, 4, 4);
    }

private:
    double m_fraction;
    QColor m_colour;
};

// Gives a session button one of three looks: grey, tinted with a border, or a gradient of the
// colour. Grey is tested first and wins if both flags are set. The look does not disable anything,
// so a grey button still runs onTap, which lets it explain why there is nothing to do.
VocabularyPanel *cardSessionButton(IconName icon, const QString &label, bool grey, bool tinted, QColor colour,
    std::function<void()> onTap, const QString &name)
{
    const bool dark = DesignTokens::isDark();
    auto *button = new VocabularyPanel;
    button->setObjectName(name);
    button->setRadius(12);
    button->setFixedHeight(44);
    QColor text = VocabularyPalette::white();
    if (grey) {
        button->setFill(VocabularyPalette::greyFill(dark));
        text = VocabularyPalette::greyText(dark);
    } else if (tinted) {
        button->setFill(vocabularyAlpha(colour, 0.1));
        button->setBorder(vocabularyAlpha(colour, 0.4));
        text = colour;
    } else {
        button->setGradient({ colour, vocabularyAlpha(colour, 0.8) });
    }
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    // The glyph, its square and the caption all take the text colour, so the look must be settled
    // before this point.
    VocabularyPanel *square = vocabularyIconTile(24, new GlyphIcon(icon, 16, text));
    square->setRadius(6);
    square->setFill(vocabularyAlpha(text, 0.18));
    // Equal stretches at both ends keep the icon and caption centred as the button widens.
    row->addStretch(1);
    row->addWidget(square);
    QLabel *caption = vocabularyLabel(label, 14, text, QFont::DemiBold);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(caption, 0);
    row->addStretch(1);
    button->setOnTap(std::move(onTap));
    return button;
}
} // namespace

// Cover, chip, progress section and buttons take their colour from here, which keeps one card in
// one colour.
QColor VocabularyBookCardBuilders::categoryColour(const Wordbook &wordbook)
{
    return mapThemeColor(wordbook.category.value_or(QString()));
}

// The field is a fraction, so 0.256 becomes "25.6%".
QString VocabularyBookCardBuilders::percentText(const LearningProgress &progress)
{
    return QString::number(progress.progressPercentage * 100, 'f', 1) + QLatin1Char('%');
}

// The number in brackets is the count of words still to learn: 120 total with 45 learned gives 75.
QString VocabularyBookCardBuilders::startLabel(const LearningProgress &progress)
{
    if (cardCompleted(progress))
        return QStringLiteral("已完成学习");
    return QStringLiteral("开始学习(%1)").arg(progress.totalWords - progress.learnedWords);
}

// Uses the same threshold of 1 as reviewToast and buildActionButtons. All three must change
// together, or the label would promise something the tap does not do.
QString VocabularyBookCardBuilders::reviewLabel(const LearningProgress &progress)
{
    if (progress.wordReviewCount < 1)
        return QStringLiteral("暂无复习内容");
    return QStringLiteral("复习模式(%1)").arg(progress.wordReviewCount);
}

QString VocabularyBookCardBuilders::startToast(const Wordbook &wordbook, const LearningProgress &progress)
{
    if (!cardCompleted(progress))
        return {};
    // Completed with nothing learned means that the total is zero or less, so the book is empty
    // and asks for words instead of congratulating.
    if (progress.learnedWords == 0)
        return QStringLiteral("词书中还没有单词，请先添加单词哦~");
    return QStringLiteral("🎉 恭喜！你已完成《") + wordbook.title.value_or(QString())
        + QStringLiteral("》的学习，可以进行复习巩固记忆");
}

// Returns empty when at least one word is due, which lets the review start. Otherwise the order of
// the tests picks the message: 0 of 50 learned says to begin, 20 of 50 says to go on with new
// words, and 50 of 50 praises. An empty book stops at the first message, because its learned count
// is tested before the total.
QString VocabularyBookCardBuilders::reviewToast(const LearningProgress &progress)
{
    if (progress.wordReviewCount >= 1)
        return {};
    if (progress.learnedWords == 0)
        return QStringLiteral("还没有开始学习，点击\"开始学习\"开始你的俄语之旅吧！");
    if (progress.learnedWords < progress.totalWords)
        return QStringLiteral("当前无需复习，继续学习新单词吧！我们会智能分析你的学习过程，在最佳时间提醒你复习");
    return QStringLiteral("太棒了！所有单词都已掌握，继续保持！");
}

QWidget *VocabularyBookCardBuilders::buildBookIcon(const Wordbook &wordbook, std::function<void()> onTap, qreal scale)
{
    // The scale is applied to the whole look before the tile is made, so a caller changes the
    // cover's size through this one factor.
    const VocabularyCoverTile::Look look = VocabularyCoverTile::Look().scaled(scale);
    auto *cover = new VocabularyCoverTile(look, categoryColour(wordbook),
        VocabularyBookIconUtils::getBookIcon(wordbook.category),
        VocabularyBookIconUtils::getShortTitle(wordbook.title.value_or(QString())));
    cover->setObjectName(QStringLiteral("bookCover"));
    cover->setCursor(Qt::PointingHandCursor);
    cover->setOnTap(std::move(onTap));
    return cover;
}

QWidget *VocabularyBookCardBuilders::buildBookInfo(const Wordbook &wordbook)
{
    const bool dark = DesignTokens::isDark();
    const QColor colour = categoryColour(wordbook);
    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("bookInfo"));
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *title = vocabularyLabel(wordbook.title.value_or(QString()), 16, DesignTokens::mainText(dark), QFont::Bold);
    title->setObjectName(QStringLiteral("bookTitle"));
    title->setWordWrap(true);
    // Wrapped titles are capped at two lines: with a line spacing of 20 the limit is 42, the extra
    // 2 being slack. Longer titles lose their remaining lines, so the card's height stays bounded.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(title);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    // A missing category is shown as "其它", but its colour is still the one mapped from the empty
    // text.
    chips->addWidget(new VocabularyInfoChip({}, wordbook.category.value_or(QStringLiteral("其它")), colour));
    // An absent count reads as 0 and cannot be told apart from a book without words.
    const QString count = wordbook.wordCount ? QString::number(qint64(*wordbook.wordCount)) : QStringLiteral("0");
    chips->addWidget(new VocabularyInfoChip({}, count + QStringLiteral(" 单词"), VocabularyPalette::greyText(dark)));
    // The status is normalised before the comparison, and whatever does not come out as "approved"
    // gets the chip.
    if (VocabularyMapperUtils::normalizeReviewStatus(wordbook.reviewStatus) != QStringLiteral("approved"))
        chips->addWidget(new VocabularyInfoChip({}, QStringLiteral("审核中"), VocabularyPalette::orange()));
    chips->addStretch(1);
    column->addLayout(chips);

    // The row is left out for an absent or empty author, so no bare "作者: " label appears.
    if (wordbook.authorName && !wordbook.authorName->isEmpty()) {
        auto *author = new QHBoxLayout;
        author->setSpacing(4);
        author->addWidget(new GlyphIcon(Icons::person_outline, 14, DesignTokens::secondaryText(dark)));
        QLabel *name
            = vocabularyLabel(QStringLiteral("作者: ") + *wordbook.authorName, 12, DesignTokens::secondaryText(dark));
        name->setObjectName(QStringLiteral("bookAuthor"));
        author->addWidget(name, 1);
        column->addLayout(author);
    }
    // Spare height goes below the content, which keeps the title level with the top of the cover.
    column->addStretch(1);
    return info;
}

// Shows two independent sources: the counts come from learnedWords and totalWords, the badge and
// bar from progressPercentage. Nothing is recomputed here, so the record must keep them
// consistent.
QWidget *VocabularyBookCardBuilders::buildProgressSection(const Wordbook &wordbook, const LearningProgress &progress)
{
    const bool dark = DesignTokens::isDark();
    const QColor colour = categoryColour(wordbook);
    auto *panel = new VocabularyPanel;
    panel->setObjectName(QStringLiteral("progressSection"));
    // The tint is doubled in the dark theme, from 8 % to 16 % of the category colour.
    panel->setFill(vocabularyAlpha(colour, dark ? 0.16 : 0.08));
    panel->setRadius(12);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new GlyphIcon(Icons::trending_up, 16, colour));
    heading->addWidget(vocabularyLabel(QStringLiteral("学习进度"), 13, DesignTokens::mainText(dark), QFont::DemiBold));
    heading->addStretch(1);
    column->addLayout(heading);

    auto *counts = new QHBoxLayout;
    QLabel *numbers = vocabularyLabel(QStringLiteral("%1/%2 单词").arg(progress.learnedWords).arg(progress.totalWords),
        13, DesignTokens::secondaryText(dark));
    numbers->setObjectName(QStringLiteral("progressCounts"));
    counts->addWidget(numbers);
    counts->addStretch(1);
    auto *badge = new VocabularyPanel;
    badge->setFill(colour);
    badge->setRadius(10);
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(8, 2, 8, 2);
    QLabel *percent = vocabularyLabel(percentText(progress), 12, VocabularyPalette::white(), QFont::Bold);
    percent->setObjectName(QStringLiteral("progressBadge"));
    badgeLayout->addWidget(percent);
    counts->addWidget(badge);
    column->addLayout(counts);
    column->addWidget(new VocabularyProgressBar(progress.progressPercentage, colour));
    return panel;
}

// Decides both taps while building. Each closure holds its toast text and callback by value, so it
// depends neither on the records afterwards nor on their lifetime. When words are learned or
// become due, the row has to be built again.
QWidget *VocabularyBookCardBuilders::buildActionButtons(const Wordbook &wordbook, std::function<void()> onStartLearning,
    std::function<void()> onReview, const LearningProgress &progress)
{
    const QColor colour = categoryColour(wordbook);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const bool completed = cardCompleted(progress);
    const QString startToastText = startToast(wordbook, progress);
    std::function<void()> start = [startToastText, onStartLearning] {
        if (startToastText.isEmpty()) {
            // An empty callback is allowed, and the tap then does nothing.
            if (onStartLearning)
                onStartLearning();
        } else {
            ToastUtils::showInfo(startToastText);
        }
    };
    // A completed book gets the grey look, and its tap shows the toast; otherwise the button has
    // the gradient look.
    layout->addWidget(cardSessionButton(completed ? Icons::check_circle_outline : Icons::play_arrow,
                          startLabel(progress), completed, false, colour, start, QStringLiteral("startButton")),
        1);
    const bool hasReview = progress.wordReviewCount >= 1;
    const QString reviewToastText = reviewToast(progress);
    std::function<void()> review = [reviewToastText, onReview] {
        if (reviewToastText.isEmpty()) {
            if (onReview)
                onReview();
        } else {
            ToastUtils::showInfo(reviewToastText);
        }
    };
    // Grey and tinted are opposites here, so the review button does not reach the gradient look
    // and stays visually second to an active start button.
    layout->addWidget(cardSessionButton(hasReview ? Icons::refresh : Icons::info_outline, reviewLabel(progress),
                          !hasReview, hasReview, colour, review, QStringLiteral("reviewButton")),
        1);
    return row;
}

QWidget *VocabularyBookCardBuilders::buildRemoveButton(std::function<void()> onRemove)
{
    VocabularyPanel *button
        = vocabularyIconTile(36, new GlyphIcon(Icons::delete_outline, 20, VocabularyPalette::danger()));
    button->setObjectName(QStringLiteral("removeButton"));
    button->setRadius(8);
    button->setFill(vocabularyAlpha(VocabularyPalette::danger(), 0.1));
    button->setToolTip(QStringLiteral("删除词书"));
    // The tap runs onRemove at once; no confirmation is asked at this level.
    button->setOnTap(std::move(onRemove));
    return button;
}
