/*
 * Lays out the alphabet as a scrolling grid of painted cards, joined by a side panel with
 * statistics, filters and progress when the page is wide enough. Nothing is changed in place: a
 * new filter, table, learned letter, theme, text scale or width schedules rebuild(), which clears
 * the content and builds it again from the controller. rebuild() fixes the column count first,
 * because the panel's width, the cards' shape and their fonts all follow from it. Tapping a card
 * chooses the letter in the controller and opens the detail page; the settings open in a bottom
 * sheet outside the rebuilt content.
 */
#include "modules/alphabet/alphabet_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/alphabet/alphabet_controller.h"
#include "modules/alphabet/alphabet_detail_page.h"
#include "modules/alphabet/alphabet_palette.h"
#include "modules/alphabet/widgets/alphabet_settings_widget.h"
#include "utils/screen_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/phonetics_kit.h"
#include "widgets/scroll_restore.h"
#include "widgets/unified_app_bar_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace K = PhoneticsKit;

/// One letter of the grid: capital, small form and transcription on the kind's colours.
class AlphabetLetterCard : public QWidget {
public:
    // The card keeps its own copy of the letter, and the column count from which its fonts are
    // chosen when it paints.
    AlphabetLetterCard(const RerororLetter &letter, int columns, std::function<void()> onTap)
        : m_letter(letter), m_columns(columns), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("alphabetLetterCard"));
        // The texts are painted rather than held by labels, so assistive tools learn the letter
        // from this name.
        setAccessibleName(letter.upperCase);
    }
    QString upperCase() const { return m_letter.upperCase; }

    /// The fonts of a card in a grid of `columns`, at the current text scale.
    struct Fonts {
        // The column count stands for the page's size: eight columns use sizes 28, 20 and 12, six
        // use 24, 16 and 10, and any other count uses 20, 14 and 8.
        explicit Fonts(int columns)
            : upper(AppFont::font(columns == 8 ? 28
                    : columns == 6             ? 24
                                               : 20,
                QFont::Bold)),
              lower(AppFont::font(columns == 8 ? 20
                      : columns == 6           ? 16
                                               : 14,
                  QFont::Medium)),
              ipa(AppFont::font(columns == 8 ? 12
                      : columns == 6         ? 10
                                             : 8,
                  QFont::DemiBold))
        {
        }
        /// Capital, small form and the transcription's tag, one under another.
        int textHeight() const
        {
            // One 4 is the gap above the transcription's tag, the other the tag's own padding;
            // paintEvent() spends the same amounts, and the two must change together. Line heights
            // of 33, 24 and 14 give 79, and neededHeight() makes that 91.
            return QFontMetrics(upper).height() + QFontMetrics(lower).height() + QFontMetrics(ipa).height() + 4 + 4;
        }
        QFont upper;
        QFont lower;
        QFont ipa;
    };
    /// The least height that shows the card's texts whole: a larger text scale makes cards taller.
    static int neededHeight(int columns) { return Fonts(columns).textHeight() + 12; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tones are looked up at each paint, by the theme in force at that moment and by
        // whether the letter is a vowel.
        const AlphabetPalette::Tones tones = AlphabetPalette::letterTones(m_letter.isVowel, DesignTokens::isDark());
        const QColor bg = tones.background;
        const QColor fg = tones.text;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        p.fillPath(path, m_pressed ? bg.darker(108) : bg);
        // Built anew for each paint, so the text is measured just as neededHeight() measured it
        // for the card's height.
        const Fonts fonts(m_columns);
        const QFontMetrics upM(fonts.upper);
        const QFontMetrics lowM(fonts.lower);
        const QFontMetrics ipaM(fonts.ipa);
        const int tagH = ipaM.height() + 4;
        // Centres the block of three texts; y then walks down it. In a card 104 high a block of 79
        // starts at (104 - 79) / 2 = 12.
        int y = (height() - fonts.textHeight()) / 2;
        p.setPen(fg);
        p.setFont(fonts.upper);
        TextPaint::draw(p, QRect(0, y, width(), upM.height()), Qt::AlignCenter, m_letter.upperCase);
        y += upM.height();
        p.setFont(fonts.lower);
        p.setPen(K::tint(fg, 0.8));
        TextPaint::draw(p, QRect(0, y, width(), lowM.height()), Qt::AlignCenter, m_letter.lowerCase);
        y += lowM.height() + 4;
        // The tag is as wide as its transcription plus 6 px on either side, so it grows with
        // longer ones.
        const int tagW = ipaM.horizontalAdvance(m_letter.ipa) + 12;
        const QRectF tag((width() - tagW) / 2.0, y, tagW, tagH);
        QPainterPath tp;
        tp.addRoundedRect(tag, 6, 6);
        p.fillPath(tp, K::tint(fg, 0.1));
        p.setFont(fonts.ipa);
        p.setPen(fg);
        TextPaint::draw(p, tag, Qt::AlignCenter, m_letter.ipa);
    }
    void mousePressEvent(QMouseEvent *) override
    {
        // The press is not passed to the base class, which would ignore it. It stays accepted, and
        // the card therefore also gets the matching release.
        m_pressed = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_pressed = false;
        update();
        // The release arrives even when the pointer has left the card, so sliding off before
        // letting go cancels the tap.
        if (rect().contains(event->position().toPoint()) && m_onTap) {
            // Calls a copy, because the callback may set off work that destroys this card and
            // m_onTap with it; the copy keeps the captured values alive until the call returns.
            std::function<void()> onTap = m_onTap;
            onTap();
        }
    }

private:
    RerororLetter m_letter;
    int m_columns;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

QWidget *alphabetSectionTitle(const QString &text, bool dark)
{
    return K::label(text, 16, QFont::Bold, DesignTokens::mainText(dark));
}

// One tinted card with icon, number and caption. The colour sets the background, border and text
// together, so a caller gives only one.
QWidget *alphabetStatCard(IconName icon, int value, const QString &text, const QColor &colour)
{
    auto *card = new K::Box(K::tint(colour, 0.1), 12, K::tint(colour, 0.3));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(10, 12, 10, 12);
    v->setSpacing(4);
    v->addWidget(new GlyphIcon(icon, 24, colour), 0, Qt::AlignHCenter);
    QLabel *number = K::label(QString::number(value), 20, QFont::Bold, colour, Qt::AlignHCenter);
    number->setObjectName(QStringLiteral("alphabetStatValue"));
    v->addWidget(number);
    v->addWidget(K::label(text, 12, QFont::Normal, colour, Qt::AlignHCenter));
    return card;
}

} // namespace

// Builds the app bar and background once and leaves m_content for rebuild() to fill. The settings
// button sits in the app bar and thus outlives each rebuild.
AlphabetPage::AlphabetPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AlphabetPage"));
    // May be null; rebuild() then shows a message in place of the grid, and no observables are
    // bound.
    m_controller = fw::Container::instance().tryFind<AlphabetController>();

    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *settings = new UnifiedAppBarButton(
        Icons::settings, [this] { openSettingsDrawer(); }, QStringLiteral("字母学习设置"));
    settings->setObjectName(QStringLiteral("alphabetSettingsButton"));
    column->addWidget(AppBarFactory::standard(QStringLiteral("俄语字母"), { settings }));
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    // The cards' heights follow their texts at the scale.
    ThemeWatch::onTextScaleChanged(this, [this] { scheduleRebuild(); });
    ThemeWatch::onThemeChanged(this, [this] { scheduleRebuild(); });
    // The current index is not among the watched values: choosing a letter changes nothing in the
    // grid, unless it also adds to the learned letters.
    if (m_controller)
        fw::bindView(this,
            { m_controller->currentFilter.notifier(), m_controller->letters.notifier(),
                m_controller->learnedLetters.notifier() },
            [this] { scheduleRebuild(); });
    rebuild();
}

// Eight columns on desktops, six on tablets, four below. The larger bound comes first, since a
// desktop width passes both tests.
int AlphabetPage::columnsFor(int width)
{
    if (width >= ScreenUtils::desktopMinWidth)
        return 8;
    return width >= ScreenUtils::tabletMinWidth ? 6 : 4;
}

// Any new width asks for a rebuild, not only one that changes the columns, because the cards get
// fixed heights worked out from the width. A change of height alone is left to the scroll area.
void AlphabetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != m_builtWidth)
        scheduleRebuild();
}

// Rebuilds asked for by signals are queued, as a tap on a filter button would otherwise remove
// that button while its own handler is still running.
void AlphabetPage::scheduleRebuild()
{
    K::runOnceQueued(this, m_rebuildQueued, [this] { rebuild(); });
}

void AlphabetPage::rebuild()
{
    // A rebuild for the same filter (a letter newly counted, a theme or text step) keeps the
    // learner's place in the grid; another filter opens at its top.
    int keptScroll = 0;
    // Must run before clearLayout(), which removes the old grid, and before m_builtFilter takes
    // the new value. On the first build there is no old grid, and the position stays 0.
    if (auto *old = m_content->findChild<QScrollArea *>(QStringLiteral("alphabetGrid"));
        old && m_controller && m_builtFilter == m_controller->currentFilter())
        keptScroll = old->verticalScrollBar()->value();
    if (m_controller)
        m_builtFilter = m_controller->currentFilter();
    K::clearLayout(m_contentLayout);
    // A page without any width yet is built as if it were 1280 wide; a resize to another width
    // then brings a rebuild.
    const int width = this->width() > 0 ? this->width() : 1280;
    m_builtWidth = width;
    m_columns = columnsFor(width);
    // Tied to the same bound as the six columns, so a four-column page has no panel and shows the
    // grid alone.
    m_sidePanel = width >= ScreenUtils::tabletMinWidth;
    // The builders below use the controller without checking it, so a missing one has to stop
    // here, as does an empty table.
    if (!m_controller || m_controller->letters.isEmpty()) {
        m_contentLayout->addWidget(K::label(QStringLiteral("字母表不可用"), 16, QFont::Normal,
            DesignTokens::secondaryText(DesignTokens::isDark()), Qt::AlignCenter));
        return;
    }
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    int gridWidth = width;
    if (m_sidePanel) {
        // The grid is told only the width left beside the panel: a six-column page 1000 wide
        // leaves it 1000 - 280 = 720.
        const int panel = m_columns == 8 ? 320 : 280;
        h->addWidget(buildLeftPanel(panel));
        gridWidth -= panel;
    }
    QWidget *grid = buildGrid(gridWidth);
    h->addWidget(grid, 1);
    m_contentLayout->addWidget(row);
    // buildGrid() returns a plain QWidget, hence the cast. A fresh scroll bar has no range before
    // its layout has run and would clamp the kept value, so restoring waits for that.
    if (auto *scroll = qobject_cast<QScrollArea *>(grid))
        restoreScrollOnceLaidOut(scroll->verticalScrollBar(), keptScroll);
}

// Builds the cards of the current filter. The width is passed in because the new scroll area has
// not been laid out and cannot tell its own yet.
QWidget *AlphabetPage::buildGrid(int width)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("alphabetGrid"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *grid = new QGridLayout(inner);
    const int margin = 16;
    const int gap = 12;
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(gap);
    // Width to height: below 1 the cards are taller than wide, which gives the narrower cards of
    // small pages more room for their three texts.
    const qreal ratio = m_columns == 8 ? 1.0 : m_columns == 6 ? 0.9 : 0.8;
    // Takes off both margins, the gaps between columns and 12 px more, then shares out the rest,
    // with 40 as the least. For 720 px and six columns: (720 - 32 - 60 - 12) / 6 = 102.
    const int cardWidth = std::max(40, (width - 2 * margin - (m_columns - 1) * gap - 12) / m_columns);
    // The ratio gives the height (102 / 0.9 becomes 113) unless the texts need more, as they do at
    // a large text scale.
    const int cardHeight = std::max(int(cardWidth / ratio), AlphabetLetterCard::neededHeight(m_columns));
    const QList<RerororLetter> shown = m_controller->filteredLetters();
    const QList<RerororLetter> &all = m_controller->letters();
    QPointer<AlphabetController> c = m_controller;
    for (int i = 0; i < shown.size(); ++i) {
        // The controller's current index counts in the full table, not in the filtered list. If
        // only the vowels are shown in alphabet order, the second card is Е, whose full index is
        // 5. The search compares all fields of the letter.
        const int fullIndex = int(all.indexOf(shown.at(i)));
        auto *card = new AlphabetLetterCard(shown.at(i), m_columns, [c, fullIndex] {
            if (!c)
                return;
            // Has to come before the navigation: the detail page reads the current letter while it
            // is being constructed.
            c->setCurrentIndex(fullIndex);
            fw::fireAndForget(fw::Navigator::instance().to(
                                  [](const fw::RouteContext &) -> QWidget * { return new AlphabetDetailPage; }),
                QStringLiteral("AlphabetPage"));
        });
        card->setFixedHeight(cardHeight);
        grid->addWidget(card, i / m_columns, i % m_columns);
    }
    // The empty row after the last card takes the spare height, so a short list stays at the top.
    // 33 cards in eight columns fill (33 + 7) / 8 = 5 rows, 0 to 4, and row 5 stretches.
    grid->setRowStretch(int((shown.size() + m_columns - 1) / m_columns), 1);
    scroll->setWidget(inner);
    return scroll;
}

// Called only for pages with a side panel, after rebuild() has made sure that there is a
// controller with letters.
QWidget *AlphabetPage::buildLeftPanel(int panelWidth)
{
    const bool dark = DesignTokens::isDark();
    // The panel: its scroll area, then a one-pixel rule on its right edge (a style sheet's border
    // there would have restyled every widget the panel holds).
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("alphabetSidePanel"));
    panel->setFixedWidth(panelWidth);
    auto *panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    panelRow->addWidget(scroll, 1);
    auto *rule = new QWidget;
    rule->setFixedWidth(1);
    QPalette rulePalette = rule->palette();
    // A widget that fills its background paints it with the palette's Window colour, which is why
    // the rule's colour goes there.
    rulePalette.setColor(QPalette::Window, DesignTokens::divider(dark));
    rule->setPalette(rulePalette);
    rule->setAutoFillBackground(true);
    panelRow->addWidget(rule);
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);

    // Vowels are counted from the table; the remainder is shown as consonants. With 33 letters of
    // which 10 are marked as vowels, that card reads 23.
    int vowels = 0;
    for (const RerororLetter &l : m_controller->letters())
        vowels += l.isVowel ? 1 : 0;
    const int total = int(m_controller->letters.size());
    v->addWidget(alphabetSectionTitle(QStringLiteral("字母统计"), dark));
    auto *stats = new QGridLayout;
    stats->setSpacing(10);
    stats->addWidget(alphabetStatCard(Icons::abc, total, QStringLiteral("总字母"), AlphabetPalette::statBlue()), 0, 0);
    stats->addWidget(
        alphabetStatCard(Icons::music_note, vowels, QStringLiteral("元音"), AlphabetPalette::statPink()), 0, 1);
    stats->addWidget(
        alphabetStatCard(Icons::volume_up, total - vowels, QStringLiteral("辅音"), AlphabetPalette::statGreen()), 1, 0);
    // Read once and used for the card, the percentage and the bar, so the three agree.
    const int learned = m_controller->learnedCount();
    QWidget *learnedCard
        = alphabetStatCard(Icons::check_circle, learned, QStringLiteral("已学习"), AlphabetPalette::statOrange());
    learnedCard->setObjectName(QStringLiteral("alphabetStatLearned"));
    stats->addWidget(learnedCard, 1, 1);
    v->addLayout(stats);

    v->addSpacing(8);
    v->addWidget(alphabetSectionTitle(QStringLiteral("字母分类"), dark));
    // value is the word handed to setFilter() and compared with currentFilter, so it must match
    // what the controller knows; label is only for show. Both are UTF-8 and are converted with
    // fromUtf8().
    const struct {
        const char *label;
        const char *value;
        IconName icon;
        QColor colour;
    } filters[] = {
        { "全部字母", "all", Icons::all_inclusive, AlphabetPalette::statBlue() },
        { "元音字母", "vowel", Icons::music_note, AlphabetPalette::statPink() },
        { "辅音字母", "consonant", Icons::volume_up, AlphabetPalette::statGreen() },
    };
    QPointer<AlphabetController> c = m_controller;
    for (const auto &f : filters) {
        const QString value = QString::fromUtf8(f.value);
        // Each button gets its look once, while it is built. A tap only changes the controller's
        // filter, and the rebuild that follows moves the highlight.
        const bool selected = m_controller->currentFilter() == value;
        const QColor faint = dark ? K::tint(AlphabetPalette::white(), 0.05) : K::tint(AlphabetPalette::grey(), 0.05);
        auto *button = new K::Box(
            selected ? K::tint(f.colour, 0.2) : faint, 12, selected ? f.colour : QColor(Qt::transparent), 1.5);
        button->setObjectName(QStringLiteral("alphabetFilter_") + value);
        button->setProperty("selected", selected);
        // Captures the converted string rather than the table row, because the filters array is
        // gone once this method returns.
        button->setOnTap([c, value] {
            if (c)
                c->setFilter(value);
        });
        auto *h = new QHBoxLayout(button);
        h->setContentsMargins(14, 12, 14, 12);
        h->setSpacing(10);
        h->addWidget(new GlyphIcon(f.icon, 20, selected ? f.colour : AlphabetPalette::grey()));
        h->addWidget(K::label(QString::fromUtf8(f.label), 14, selected ? QFont::DemiBold : QFont::Medium,
                         selected ? f.colour : (dark ? AlphabetPalette::white() : AlphabetPalette::black())),
            1);
        v->addWidget(button);
    }

    v->addSpacing(8);
    v->addWidget(alphabetSectionTitle(QStringLiteral("学习进度"), dark));
    auto *box = new K::Box(DesignTokens::cardColor(dark), 12, DesignTokens::cardBorder(dark));
    auto *bv = new QVBoxLayout(box);
    bv->setContentsMargins(14, 12, 14, 14);
    auto *line = new QHBoxLayout;
    line->addWidget(K::label(QStringLiteral("总体进度"), 14, QFont::Normal, DesignTokens::mainText(dark)), 1);
    // Multiplies before dividing, as 5 / 33 alone would be 0 in whole numbers: 5 of 33 gives 500 /
    // 33 = 15. Rounding down means 32 of 33 reads 96, and 100 appears only when the whole table is
    // learned.
    const int percent = total > 0 ? learned * 100 / total : 0;
    QLabel *percentLabel = K::label(QStringLiteral("%1%").arg(percent), 14, QFont::Bold, AlphabetPalette::statGreen());
    percentLabel->setObjectName(QStringLiteral("alphabetProgressPercent"));
    line->addWidget(percentLabel);
    bv->addLayout(line);
    // The bar fills with the learned share of the table on a faint track.
    auto *track = new K::Box(K::tint(AlphabetPalette::statGreen(), 0.15), 3);
    track->setFixedHeight(6);
    auto *trackRow = new QHBoxLayout(track);
    trackRow->setContentsMargins(0, 0, 0, 0);
    trackRow->setSpacing(0);
    auto *bar = new K::Box(AlphabetPalette::statGreen(), 3);
    bar->setObjectName(QStringLiteral("alphabetProgressBar"));
    bar->setVisible(learned > 0);
    // The stretch factors divide the track: 5 learned of 33 share it 5 to 28. The remainder is
    // held at 0 or above, since a stretch factor must not be negative.
    trackRow->addWidget(bar, learned);
    trackRow->addStretch(std::max(0, total - learned));
    bv->addWidget(track);
    v->addWidget(box);
    v->addStretch(1);
    scroll->setWidget(inner);
    return panel;
}

// Opens the settings as a bottom sheet over the page. Without a window or a modal layer it returns
// before anything is created, so no sheet is left without an owner.
void AlphabetPage::openSettingsDrawer()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer())
        return;
    // Guarded because the close button keeps it: the tap comes later, when the layer may be gone.
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    const bool dark = DesignTokens::isDark();
    auto *sheet = new K::Box(DesignTokens::cardColor(dark), 20);
    sheet->setObjectName(QStringLiteral("alphabetSettingsDrawer"));
    auto *v = new QVBoxLayout(sheet);
    v->setContentsMargins(20, 16, 20, 28);
    v->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(K::label(QStringLiteral("字母学习设置"), 16, QFont::Bold, DesignTokens::mainText(dark)), 1);
    auto *close = new K::Box(Qt::transparent, 16);
    close->setFixedSize(32, 32);
    auto *cl = new QVBoxLayout(close);
    cl->setContentsMargins(6, 6, 6, 6);
    cl->addWidget(new GlyphIcon(Icons::close, 20, DesignTokens::secondaryText(dark)));
    // The sheet can be captured as a plain pointer, as the close button is part of it and cannot
    // be tapped after the sheet has been destroyed.
    close->setOnTap([layer, sheet] {
        if (layer)
            layer->close(sheet);
    });
    head->addWidget(close);
    v->addLayout(head);
    // Sits in the sheet, not in m_contentLayout, so a rebuild of the page behind it does not close
    // or reset the open settings.
    v->addWidget(new AlphabetSettingsWidget);
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    fw::fireAndForget(layer->present(sheet, options), QStringLiteral("AlphabetPage.openSettingsDrawer"));
}
