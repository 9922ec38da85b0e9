/*
 * Builds the widgets that surround an article's text: the hero card above it, the row of related
 * articles and the side panel. Each takes its own copy of the article or a guarded pointer to the
 * controller, and lays itself out in its constructor, with small helpers for labels, chips and
 * cards. The related row rebuilds itself from the controller's loading flag and list, and a tap on
 * a card navigates with a copy of that article. The side panel's slider and checkbox work in both
 * directions: user changes go to the controller, and the controller's notifiers bring values back
 * with the widgets' signals blocked. Label and chip colours are picked while building, whereas the
 * hero card and the panel ask for the theme again at each paint.
 */
#include "modules/reading/detail/widgets/article_detail_views.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/detail/widgets/reading_controls_widget.h"
#include "modules/reading/widgets/optimized_article_card.h"
#include "modules/reading/widgets/reading_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/wrap_row.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Returns a label without a parent; the layout it is added to gives it one. Wrapping is off unless
// asked for, so only texts of unknown length, such as the titles, pass true.
QLabel *detailLabel(const QString &text, qreal px, QFont::Weight weight, const QColor &colour, bool wrap = false)
{
    auto *label = new QLabel(text);
    // Titles and translations come from the server: markup in them shows as typed.
    label->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(label, AppFont::font(px, weight), px);
    // The colour is written with its alpha (#AARRGGBB), as the plain name() form would drop it and
    // make translucent inks opaque.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    label->setWordWrap(wrap);
    return label;
}

/// A rounded chip with an icon and a text.
class DetailChip : public QWidget {
public:
    // The chip never changes after this: its text, colours and fixed size are all settled here, so
    // a different text needs a new chip.
    DetailChip(IconName icon, QString text, QColor ink, QColor fill, bool tablet, QFont::Weight weight)
        : m_icon(icon), m_text(std::move(text)), m_ink(ink), m_fill(fill), m_tablet(tablet)
    {
        m_font = AppFont::font(tablet ? 13 : 12, weight);
        // Measures m_text, since the text parameter has already been moved from. The same m_font
        // is used for painting, which keeps the measured width valid.
        const QFontMetricsF metrics(m_font);
        const qreal iconSide = tablet ? 14 : 13;
        // Width is text, icon, gap and the padding of both sides, rounded up so that a fraction of
        // a pixel is not cut off. A text 40 wide gives 40 + 14 + 6 + 24 = 84 on a tablet and 40 +
        // 13 + 5 + 20 = 78 on a phone. paintEvent repeats these icon, gap and padding numbers, so
        // change both together.
        setFixedSize(
            int(std::ceil(metrics.horizontalAdvance(m_text) + iconSide + (tablet ? 6 : 5) + (tablet ? 24 : 20))),
            int(std::ceil(metrics.height() + (tablet ? 12 : 10))));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(pill, m_fill);
        const qreal iconSide = m_tablet ? 14 : 13;
        // One side's padding, half of the 24 or 20 that the constructor reserved.
        const qreal padX = m_tablet ? 12 : 10;
        AppIcon::paint(p, m_icon, QRectF(padX, (height() - iconSide) / 2, iconSide, iconSide), m_ink);
        p.setFont(m_font);
        p.setPen(m_ink);
        // The text starts after padding, icon and gap: at 12 + 14 + 6 = 32 on a tablet, at 10 + 13
        // + 5 = 28 on a phone. The rect reaches past the right edge, which does not matter for
        // left-aligned text whose width was reserved beforehand.
        TextPaint::draw(
            p, QRectF(padX + iconSide + (m_tablet ? 6 : 5), 0, width(), height()), Qt::AlignVCenter, m_text);
    }

private:
    IconName m_icon;
    QString m_text;
    QColor m_ink;
    QColor m_fill;
    bool m_tablet;
    QFont m_font;
};

/// A related article: white in both themes, title, summary, age and level badge.
class RelatedCard : public QAbstractButton {
public:
    // Without an article the card is a placeholder: it keeps the arrow cursor and paints grey
    // bars. Both kinds have the same size, so the row keeps its height when the real cards replace
    // the placeholders.
    RelatedCard(std::optional<Article> article, bool tablet) : m_article(std::move(article)), m_tablet(tablet)
    {
        setFixedSize(tablet ? 200 : 160, tablet ? 120 : 100);
        setCursor(m_article ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The uneven inset leaves space for the outline and for the shadow, which lies 2 lower. On
        // a 200 by 120 card the box ends at 117 and its shadow at 119, still inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -2, -3);
        QPainterPath card;
        card.addRoundedRect(box, 12, 12);
        // The shadow has to come before the white fill, which then covers all of it but the lower
        // rim. A placeholder is flat and gets no shadow.
        if (m_article) {
            p.fillPath(card.translated(0, 2), withOpacity(ReadingPalette::black(), 0.05));
            p.fillPath(card, ReadingPalette::white());
        } else {
            p.fillPath(card, ReadingPalette::grey(100));
        }
        p.setPen(QPen(ReadingPalette::grey(200), 1));
        p.drawPath(card);
        const qreal pad = m_tablet ? 16 : 12;
        const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
        if (!m_article) {
            paintSkeleton(p, inner);
            return;
        }
        const QFont title = AppFont::font(m_tablet ? 14 : 12, QFont::DemiBold);
        const QFontMetricsF tm(title);
        // y is the top of the next free line and moves down through title and summary. Drawing at
        // a point places the baseline there, hence the ascent added at each drawText.
        qreal y = inner.top();
        p.setFont(title);
        p.setPen(withOpacity(ReadingPalette::black(), 0.87));
        for (const QString &line : OptimizedArticleCard::layoutLines(m_article->title, title, inner.width(), 2)) {
            p.drawText(QPointF(inner.left(), y + tm.ascent()), line);
            y += tm.lineSpacing();
        }
        y += m_tablet ? 8 : 6;
        const QFont summary = AppFont::font(m_tablet ? 12 : 10);
        const QFontMetricsF sm(summary);
        const qreal bottomRow = 16;
        // Counts the whole summary lines that fit between the title and the bottom row, so a long
        // title shortens the summary instead of running into the age and badge. On a tablet the
        // inner area spans 17 to 101 and the row starts at 85; with two title lines of 17, y is 17
        // + 34 + 8 = 59, and a line spacing of 15 gives 26 / 15, cut to 1 line. The lower bound of
        // 0 covers a title that leaves no space at all.
        const int room = qMax(0, int((inner.bottom() - bottomRow - y) / sm.lineSpacing()));
        p.setFont(summary);
        p.setPen(ReadingPalette::grey(600));
        for (const QString &line :
            OptimizedArticleCard::layoutLines(m_article->summary, summary, inner.width(), qMin(2, room))) {
            p.drawText(QPointF(inner.left(), y + sm.ascent()), line);
            y += sm.lineSpacing();
        }
        const qreal rowTop = inner.bottom() - bottomRow;
        AppIcon::paint(p, Icons::access_time, QRectF(inner.left(), rowTop + 2, 12, 12), ReadingPalette::grey(600));
        const QFont small = AppFont::font(10);
        p.setFont(small);
        TextPaint::draw(
            p, QRectF(inner.left() + 16, rowTop, inner.width(), bottomRow), Qt::AlignVCenter, m_article->timeAgo());
        const QColor level = ReadingPalette::difficultyColor(m_article->difficulty);
        const QFont badgeFont = AppFont::font(10, QFont::Medium);
        const QString label = articleDifficultyLabel(m_article->difficulty);
        // The badge grows leftwards from the right edge, with 6 of padding on each side of its
        // text: a label 24 wide makes a badge 36 wide.
        const qreal bw = QFontMetricsF(badgeFont).horizontalAdvance(label) + 12;
        const QRectF badge(inner.right() - bw, rowTop, bw, bottomRow);
        QPainterPath pill;
        pill.addRoundedRect(badge, 8, 8);
        p.fillPath(pill, withOpacity(level, 0.1));
        p.setFont(badgeFont);
        p.setPen(level);
        TextPaint::draw(p, badge, Qt::AlignCenter, label);
    }

private:
    // Draws grey bars where the title, summary, clock, age and badge of a loaded card stand, so
    // the content seems to fill in without jumping. Its offsets mirror those in paintEvent, among
    // them the bottom row of 16, and should move with them.
    void paintSkeleton(QPainter &p, const QRectF &inner) const
    {
        const QColor shape = ReadingPalette::grey(300);
        auto bar = [&](const QRectF &r, qreal radius) {
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            p.fillPath(path, shape);
        };
        const qreal first = m_tablet ? 16 : 14;
        bar(QRectF(inner.left(), inner.top(), inner.width(), first), 4);
        bar(QRectF(inner.left(), inner.top() + first + (m_tablet ? 8 : 6), inner.width(), m_tablet ? 14 : 12), 4);
        const qreal rowTop = inner.bottom() - 16;
        // A radius of half the side turns this square into a dot, in the exact place of the clock
        // icon.
        bar(QRectF(inner.left(), rowTop + 2, 12, 12), 6);
        bar(QRectF(inner.left() + 16, rowTop + 3, 40, 10), 4);
        bar(QRectF(inner.right() - 30, rowTop, 30, 16), 8);
    }

    // Empty for a placeholder. It is not filled in later: the row's rebuild creates new cards
    // instead.
    std::optional<Article> m_article;
    bool m_tablet;
};

} // namespace

// The parameter is moved into m_article, which build() then reads, so the member has to be set
// before the call.
ArticleHeroSection::ArticleHeroSection(Article article, bool isTablet, QWidget *parent)
    : QWidget(parent), m_article(std::move(article)), m_tablet(isTablet)
{
    setObjectName(QStringLiteral("ArticleHeroSection"));
    build();
}

void ArticleHeroSection::build()
{
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    const int inset = m_tablet ? 24 : 20;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    auto *chips = new WrapRow(8, 8);
    const QColor primary = DesignTokens::primary();
    const QColor levelColour = ReadingPalette::heroDifficultyColor(dark);
    const QString category = articleCategoryLabel(m_article.category);
    const QString level = articleDifficultyLabel(m_article.difficulty);
    const QString words = QString::number(m_article.wordCount) + QStringLiteral(" 词");
    // Kept in the order in which the chips are added below, because tagTexts() reports these
    // strings and not the chips themselves.
    m_tags = { category, level, words };
    chips->addWidget(new DetailChip(
        Icons::category, category, primary, withOpacity(primary, dark ? 0.15 : 0.10), m_tablet, QFont::DemiBold));
    chips->addWidget(new DetailChip(Icons::trending_up, level, levelColour,
        withOpacity(levelColour, dark ? 0.15 : 0.10), m_tablet, QFont::DemiBold));
    const QColor neutral = DesignTokens::secondaryText(dark);
    chips->addWidget(new DetailChip(Icons::text_fields, words, neutral,
        dark ? withOpacity(ReadingPalette::white(), 0.08) : withOpacity(ReadingPalette::black(), 0.06), m_tablet,
        QFont::Medium));
    column->addWidget(chips);
    column->addSpacing(m_tablet ? 20 : 16);
    auto *title = detailLabel(m_article.title, m_tablet ? 28 : 24, QFont::Bold, DesignTokens::mainText(dark), true);
    title->setObjectName(QStringLiteral("heroTitle"));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(title);
    // The gap belongs to the translation and is added only with it, so an article without one does
    // not get a double space before the line.
    if (m_article.titleTranslation) {
        column->addSpacing(m_tablet ? 12 : 10);
        auto *zh = detailLabel(
            *m_article.titleTranslation, m_tablet ? 18 : 16, QFont::Normal, DesignTokens::secondaryText(dark), true);
        zh->setObjectName(QStringLiteral("heroTitleTranslation"));
        zh->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(zh);
    }
    column->addSpacing(m_tablet ? 24 : 20);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;")
            .arg(withOpacity(dark ? ReadingPalette::white() : ReadingPalette::black(), 0.08).name(QColor::HexArgb)));
    column->addWidget(line);
}

// Paints only the card behind the child widgets. The bottom inset of 3 leaves space for the
// shadow, shifted down by 2. The fill is translucent, so the page and a little of the shadow show
// through.
void ArticleHeroSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -3), 24, 24);
    p.fillPath(card.translated(0, 2), withOpacity(DesignTokens::getThemeShadowColor(dark), 0.08));
    p.fillPath(card, withOpacity(DesignTokens::cardColor(dark), dark ? 0.85 : 0.9));
    p.setPen(QPen(withOpacity(ReadingPalette::white(), dark ? 0.1 : 0.6), 1));
    p.drawPath(card);
}

RelatedArticlesWidget::RelatedArticlesWidget(bool isTablet, ReadingDetailController *controller, QWidget *parent)
    : QWidget(parent), m_tablet(isTablet), m_controller(controller)
{
    setObjectName(QStringLiteral("RelatedArticlesWidget"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // A change of either the flag or the list leads to the same full rebuild, so the order in
    // which the controller updates them does not matter for the final state.
    if (m_controller)
        fw::bindView(this, { m_controller->isLoadingRelated.notifier(), m_controller->relatedArticles.notifier() },
            [this] { rebuild(); });
    // Builds the first state. Without a controller this is the only rebuild, and it leaves the
    // widget hidden.
    rebuild();
}

int RelatedArticlesWidget::cardCount() const
{
    return m_row ? m_row->count() : 0;
}

void RelatedArticlesWidget::rebuild()
{
    // Empties the layout before refilling it. A layout item does not own its widget, so both are
    // released separately; spacing items have no widget and are just deleted. deleteLater keeps a
    // widget alive until control is back in the event loop, so a rebuild started from within one
    // of its events does not destroy it halfway, and hiding it makes it vanish at once.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // The old row layout belongs to the scroll area released above, so the pointer must not
    // outlive this step. It stays null when there is nothing to show.
    m_row = nullptr;
    const bool loading = m_controller && m_controller->isLoadingRelated();
    const QList<Article> related = m_controller ? m_controller->relatedArticles() : QList<Article>();
    // Loading is tested first: while it lasts, placeholders show even if the list still holds
    // articles. Only an empty list with no load running hides the widget, heading included.
    if (!loading && related.isEmpty()) {
        m_shown = Shown::nothing;
        setVisible(false);
        return;
    }
    setVisible(true);
    m_shown = loading ? Shown::skeleton : Shown::cards;
    m_layout->addWidget(
        detailLabel(QStringLiteral("相关推荐"), m_tablet ? 20 : 18, QFont::Bold, DesignTokens::primary()));
    m_layout->addSpacing(m_tablet ? 16 : 12);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    makeSeeThrough(scroll);
    // Follows RelatedCard's fixed heights of 120 and 100, giving 124 and 104. A taller card needs
    // a larger value here, as there is no vertical scroll bar to reach the rest.
    scroll->setFixedHeight((m_tablet ? 120 : 100) + 4);
    auto *rowWidget = new QWidget;
    rowWidget->setAutoFillBackground(false);
    m_row = new QHBoxLayout(rowWidget);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(m_tablet ? 16 : 12);
    // Placeholders get no click handler, so a tap during loading does nothing.
    if (loading) {
        for (int i = 0; i < 3; ++i)
            m_row->addWidget(new RelatedCard(std::nullopt, m_tablet));
    } else {
        for (int i = 0; i < related.size(); ++i) {
            auto *card = new RelatedCard(related[i], m_tablet);
            // Captures the position, not the article. That holds because a changed list rebuilds
            // the cards with new positions, and openCard checks the index against the list as it
            // is at the tap.
            connect(card, &QAbstractButton::clicked, this, [this, i] { openCard(i); });
            m_row->addWidget(card);
        }
    }
    m_row->addStretch(1);
    // The cards have to be in the row by now: setWidget gives a widget without an explicit size
    // its size hint, and an empty row would have next to none.
    scroll->setWidget(rowWidget);
    // setWidget turns the background on; the page background shows through.
    rowWidget->setAutoFillBackground(false);
    m_layout->addWidget(scroll);
}

void RelatedArticlesWidget::openCard(int index)
{
    // A missing controller or an index outside the current list is ignored: with two articles, 0
    // and 1 open a page, while -1 and 2 do nothing.
    if (!m_controller || index < 0 || index >= m_controller->relatedArticles.size())
        return;
    // Copied out of the list, so the page being opened does not depend on the list staying
    // unchanged.
    const Article article = m_controller->relatedArticles()[index];
    fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::readingDetail, QVariant::fromValue(article)),
        QStringLiteral("RelatedArticlesWidget.open"));
}

// The header and its line sit outside the scroll area and stay in place while the cards below
// scroll. The article parameter has been moved from by the time the body runs, so the cards are
// built from m_article.
ReadingDetailSidebar::ReadingDetailSidebar(Article article, ReadingDetailController *controller, QWidget *parent)
    : QWidget(parent), m_article(std::move(article)), m_controller(controller)
{
    setObjectName(QStringLiteral("ReadingDetailSidebar"));
    setFixedWidth(panelWidth);
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(12);
    headerRow->addWidget(new GlyphIcon(Icons::dashboard, 20, DesignTokens::primary()));
    headerRow->addWidget(
        detailLabel(QStringLiteral("阅读控制台"), 16, QFont::DemiBold, DesignTokens::mainText(dark)), 1);
    column->addWidget(header);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(dark)));
    column->addWidget(line);

    auto *body = new QWidget;
    auto *cards = new QVBoxLayout(body);
    cards->setContentsMargins(20, 24, 20, 24);
    cards->setSpacing(0);
    cards->addWidget(buildInfoCard(dark));
    cards->addSpacing(24);
    auto *caption = detailLabel(QStringLiteral("朗读控制"), 14, QFont::DemiBold, DesignTokens::mainText(dark));
    caption->setContentsMargins(4, 0, 0, 0);
    cards->addWidget(caption);
    cards->addSpacing(12);
    cards->addWidget(new ReadingControlsWidget(m_article, true, m_controller, true));
    cards->addSpacing(24);
    cards->addWidget(buildAppearanceCard(dark));
    cards->addSpacing(40);
    // Takes up the spare height when the panel is taller than its content, so the cards stay
    // together at the top.
    cards->addStretch(1);
    auto *scroll = makeTransparentScrollArea(body);
    column->addWidget(scroll, 1);
}

// Shows values taken at construction: nothing here listens to the controller, so another article
// needs another panel.
QWidget *ReadingDetailSidebar::buildInfoCard(bool dark)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("sidebarInfoCard"));
    // The rule names the card by its object name, which keeps the background and radius from
    // spreading to the child widgets. Renaming the object means changing the selector too.
    card->setStyleSheet(
        QStringLiteral("#sidebarInfoCard { background: %1; border-radius: 16px; }")
            .arg(
                (dark ? withOpacity(ReadingPalette::white(), 0.03) : ReadingPalette::grey(100)).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(detailLabel(QStringLiteral("文章信息"), 13, QFont::DemiBold, DesignTokens::secondaryText(dark)));
    column->addSpacing(16);
    auto *row = new QHBoxLayout;
    // Makes one column of icon, value and caption. Both uses get the same stretch in the row,
    // which shares the width evenly on either side of the divider.
    auto item = [dark](IconName icon, const QString &value, const QString &label) {
        auto *w = new QWidget;
        auto *c = new QVBoxLayout(w);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(0);
        c->addWidget(new GlyphIcon(icon, 20, withOpacity(DesignTokens::primary(), 0.8)), 0, Qt::AlignHCenter);
        c->addSpacing(8);
        c->addWidget(detailLabel(value, 14, QFont::DemiBold, DesignTokens::mainText(dark)), 0, Qt::AlignHCenter);
        c->addSpacing(2);
        c->addWidget(detailLabel(label, 11, QFont::Normal, DesignTokens::secondaryText(dark)), 0, Qt::AlignHCenter);
        return w;
    };
    row->addWidget(item(Icons::format_size, QString::number(m_article.wordCount), QStringLiteral("词汇量")), 1);
    auto *divider = new QWidget;
    divider->setFixedSize(1, 24);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(dark)));
    row->addWidget(divider, 0, Qt::AlignVCenter);
    // The age is worked out once here and stays as text, unlike on the related cards, which ask
    // for it at each paint.
    row->addWidget(item(Icons::access_time, m_article.timeAgo(), QStringLiteral("发布时间")), 1);
    // The row had no parent until now; adding it to the card's layout makes the card the parent of
    // the widgets in it.
    column->addLayout(row);
    return card;
}

// Creates the slider and the switch, then ties them to the controller. Each gets its first value
// from a direct sync call and later ones through a notifier.
QWidget *ReadingDetailSidebar::buildAppearanceCard(bool dark)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("sidebarAppearanceCard"));
    // Bound to the object name as on the information card; here an open rule would also draw the
    // border around every label inside.
    card->setStyleSheet(
        QStringLiteral("#sidebarAppearanceCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg((dark ? withOpacity(ReadingPalette::white(), 0.03) : ReadingPalette::white()).name(QColor::HexArgb),
                DesignTokens::cardBorder(dark).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(8);
    captionRow->addWidget(new GlyphIcon(Icons::text_format, 18, DesignTokens::primary()));
    captionRow->addWidget(
        detailLabel(QStringLiteral("阅读设置"), 14, QFont::DemiBold, DesignTokens::mainText(dark)), 1);
    column->addLayout(captionRow);
    column->addSpacing(20);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(detailLabel(QStringLiteral("A"), 14, QFont::Bold, DesignTokens::secondaryText(dark)));
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(7, 16); // half sizes: 14..32 in steps of 2
    // One page step is one size step, so a click beside the handle changes the size by 2. The
    // default page step of 10 is more than the whole range of 9 and would jump from one end to the
    // other.
    m_slider->setPageStep(1);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    sizeRow->addWidget(m_slider, 1);
    sizeRow->addWidget(detailLabel(QStringLiteral("A"), 20, QFont::Bold, DesignTokens::secondaryText(dark)));
    column->addLayout(sizeRow);
    column->addSpacing(16);
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(dark)));
    column->addWidget(rule);
    column->addSpacing(16);
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(
        detailLabel(QStringLiteral("显示中文翻译"), 14, QFont::Normal, DesignTokens::mainText(dark)), 1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("sidebarTranslationSwitch"));
    switchRow->addWidget(toggle);
    column->addLayout(switchRow);

    // Without a controller the card still shows, but the slider rests at its minimum of 7, the
    // switch is off, and moving either has no effect beyond the widget.
    if (m_controller) {
        // Converts the stored size to a slider position: 18 gives 9, while 40 gives 20 and is held
        // at 16. An odd size such as 17 gives 8.5 and shows at 9. With signals blocked the stored
        // 17 stays as it is; otherwise valueChanged would write 18 back merely because the panel
        // was shown.
        auto syncSlider = [this] {
            const QSignalBlocker block(m_slider);
            m_slider->setValue(qBound(7, qRound(m_controller->fontSettings().fontSize / 2), 16));
        };
        syncSlider();
        fw::bindView(m_slider, { m_controller->fontSettings.notifier() }, syncSlider);
        // Turns the position back into a size, 9 into 18. The pointer is tested again at each move
        // because it becomes null if the controller is destroyed before the panel.
        connect(m_slider, &QSlider::valueChanged, this, [this](int half) {
            if (m_controller)
                m_controller->updateFontSize(half * 2);
        });
        // Blocking matters even more here: the handler below passes no value and only asks for a
        // toggle, so an echo of this setChecked would ask for a second one and undo the change
        // being shown.
        auto syncToggle = [this, toggle] {
            const QSignalBlocker block(toggle);
            toggle->setChecked(m_controller->showChineseTranslation());
        };
        syncToggle();
        fw::bindView(toggle, { m_controller->showChineseTranslation.notifier() }, syncToggle);
        // Relies on the switch matching the controller before the click, which syncToggle sees to;
        // a single toggle then brings both to the same new state.
        connect(toggle, &QCheckBox::toggled, this, [this] {
            if (m_controller)
                m_controller->toggleChineseTranslation();
        });
    }
    return card;
}

// Fills the panel almost opaquely, then draws the one-pixel divider on its left edge. The divider
// comes second, as the fill covers that column too.
void ReadingDetailSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool dark = DesignTokens::isDark();
    p.fillRect(rect(), withOpacity(dark ? ReadingPalette::sidebarDark() : ReadingPalette::white(), 0.95));
    p.fillRect(QRect(0, 0, 1, height()), DesignTokens::divider(dark));
}
