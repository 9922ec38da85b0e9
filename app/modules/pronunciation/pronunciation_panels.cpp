/*
 * Builds three pages of the pronunciation hub, a syllable table, a quiz and a rule list, as widget
 * trees fed by one controller from the container. The base view discards the old content and calls
 * the page's build() again when a bound value, the theme or the text scale changes. New widgets
 * know nothing of the old ones, so the quiz and the rules keep what they last showed in members
 * and let changes blend from there. The table instead restyles its existing cells during playback.
 * Taps go to the controller, whose notifiers bring the change back to the page.
 */
#include "modules/pronunciation/pronunciation_panels.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/pronunciation/pronunciation_controller.h"
#include "modules/pronunciation/pronunciation_palette.h"
#include "widgets/animated_size_box.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/grow_with_text.h"
#include "widgets/learning/phonetics_kit.h"
#include "widgets/loading_animation.h"
#include "widgets/progress_spinner.h"
#include "widgets/selection_blend.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

namespace K = PhoneticsKit;
namespace Pron = PronunciationPalette;

K::Box *pronCard(bool dark)
{
    auto *card = new K::Box(DesignTokens::cardColor(dark), 20, DesignTokens::cardBorder(dark));
    return card;
}

QVBoxLayout *pronColumn(QWidget *host, int margin = 20, int spacing = 16)
{
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(margin, margin, margin, margin);
    v->setSpacing(spacing);
    return v;
}

QWidget *pronIconText(IconName icon, const QColor &iconColour, const QString &text, const QColor &textColour,
    qreal px = 14, int weight = QFont::Normal)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // Top alignment keeps the icon beside the first line when the text takes up more height than
    // the icon.
    h->addWidget(new GlyphIcon(icon, 18, iconColour), 0, Qt::AlignTop);
    h->addWidget(K::label(text, px, weight, textColour), 1);
    return row;
}

QWidget *pronStars(int filled, int size, const QColor &colour)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    // The row has five stars whatever the level: 3 gives three solid and two outlined, 0 or less
    // gives five outlines, and anything above 5 gives five solid ones.
    for (int i = 0; i < 5; ++i)
        h->addWidget(new GlyphIcon(i < filled ? Icons::star : Icons::star_border, size, colour));
    h->addStretch(1);
    return row;
}

/// A choice of a row of equal chips: icon over label, gradient fill while selected.
/// The rule card's arrow: points down, and up (half a turn) while the card is open; it turns
/// over 300 ms.
class TurningArrow : public QWidget {
public:
    // Each rebuild makes a new arrow, so the constructor is told how the replaced one stood and
    // starts from that angle. With wasUp false and up true it turns from 0 to 180 degrees; with
    // both equal it stays still and no animation is created.
    TurningArrow(QColor colour, bool wasUp, bool up) : m_colour(colour), m_angle(wasUp ? 180 : 0)
    {
        setFixedSize(20, 20);
        setObjectName(QStringLiteral("ruleArrow"));
        // Mirrors m_angle as a dynamic property, here and at each animation step, so the angle can
        // be read through QObject without access to the private field.
        setProperty("angle", m_angle);
        if (wasUp == up)
            return;
        auto *turn = new QVariantAnimation(this);
        turn->setDuration(300);
        turn->setStartValue(m_angle);
        turn->setEndValue(up ? 180.0 : 0.0);
        turn->setEasingCurve(QEasingCurve::InOutCubic);
        connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toReal();
            setProperty("angle", m_angle);
            update();
        });
        // The animation deletes itself once it has finished; as a child of the arrow it also goes
        // away if a rebuild removes the arrow in mid-turn.
        turn->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The painter rotates about its origin, so the origin is moved to the middle of the
        // widget, (10, 10) for this 20 pixel square, and moved back after turning. Without the two
        // shifts the arrow would swing round the top left corner and out of view.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_angle);
        p.translate(-width() / 2.0, -height() / 2.0);
        AppIcon::paint(p, Icons::keyboard_arrow_down, QRectF(rect()), m_colour);
    }

private:
    QColor m_colour;
    qreal m_angle;
};

/// A choice chip: filled with its gradient and white content while selected, a faint grey box
/// otherwise; `wasSelected` is how the chip it replaces showed, and the look blends over 200 ms.
K::Box *pronChip(IconName icon, const QString &text, bool wasSelected, bool selected, const QColor &from,
    const QColor &to, bool dark, std::function<void()> onTap)
{
    auto *chip = new K::Box(from, 12, Qt::transparent, 1, to);
    chip->setProperty("selected", selected);
    chip->setOnTap(std::move(onTap));
    auto *v = new QVBoxLayout(chip);
    v->setContentsMargins(6, 10, 6, 10);
    v->setSpacing(4);
    auto *glyph = new GlyphIcon(icon, 20, Qt::white);
    v->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel *label = K::label(text, 13, QFont::Normal, Qt::white, Qt::AlignHCenter, false);
    v->addWidget(label);
    // The resting look is the same grey in both themes, only stronger in the dark one: 0.12
    // against 0.06.
    const QColor plainFill = K::tint(Pron::grey(), dark ? 0.12 : 0.06);
    const QColor plainBorder = K::tint(Pron::grey(), 0.4);
    SelectionBlend *blend = SelectionBlend::attach(
        chip, wasSelected, selected, [chip, glyph, label, plainFill, plainBorder, from, to](qreal t) {
            // t runs from 0 for the resting look to 1 for the selected one. Both gradient ends
            // start from the same grey, so the chip is flat at 0 and its gradient opens up as t
            // grows, while the grey border fades out.
            chip->setColours(SelectionBlend::mix(plainFill, from, t),
                SelectionBlend::mix(plainBorder, Qt::transparent, t), SelectionBlend::mix(plainFill, to, t));
            const QColor content = SelectionBlend::mix(Pron::grey(), Qt::white, t);
            glyph->setColour(content);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, content);
            label->setPalette(palette);
            QFont font = label->font();
            // A weight is switched rather than blended: the label is normal at t = 0.49 and bold
            // from 0.5 on, halfway through the change in either direction.
            font.setWeight(t >= 0.5 ? QFont::Bold : QFont::Normal);
            label->setFont(font);
        });
    // Publishes the blend under a property name so that code holding only the chip can reach it.
    chip->setProperty("selection", QVariant::fromValue<QObject *>(blend));
    return chip;
}

/// What an open rule card shows below its header: the rule's text and the way to its own page.
/// `named`: only the open card's parts carry the names a closing one must not take.
QWidget *ruleOpenPart(const PronunciationRule &r, const Pron::CategoryColours &cc, bool named)
{
    auto *open = new QWidget;
    auto *ov = new QVBoxLayout(open);
    ov->setContentsMargins(0, 0, 0, 0);
    ov->setSpacing(10);
    auto *divider = new K::Box(K::tint(cc.accent, 0.4), 0);
    divider->setFixedHeight(1);
    ov->addWidget(divider);
    auto *body = new K::Box(K::tint(Qt::white, 0.6), 12, K::tint(cc.accent, 0.3));
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(12, 10, 12, 10);
    // Blank space and line breaks around the rule's text are cut off, as they would show up as
    // empty room inside the box.
    QLabel *content = K::label(r.content.trimmed(), 15, QFont::Normal, cc.text);
    if (named)
        content->setObjectName(QStringLiteral("ruleContent"));
    bl->addWidget(content);
    ov->addWidget(body);
    auto *more = new K::Box(cc.accent, 12);
    if (named)
        more->setObjectName(QStringLiteral("ruleMore_") + r.id);
    GrowWithText::height(more, 44);
    // The id is copied because the tap handler lives on after this function returns, while r is
    // only a reference to the caller's rule.
    const QString id = r.id;
    more->setOnTap([id] {
        // The rule's id becomes the last part of the route, so an id of 12 opens
        // /pronunciation/rule/12.
        fw::fireAndForget(fw::Navigator::instance().toNamed(QStringLiteral("/pronunciation/rule/") + id),
            QStringLiteral("PronunciationRulesPage"));
    });
    auto *mh = new QHBoxLayout(more);
    mh->addStretch(1);
    mh->addWidget(new GlyphIcon(Icons::open_in_new, 18, Qt::white));
    mh->addWidget(K::label(QStringLiteral("查看详细说明"), 15, QFont::Bold, Qt::white, Qt::AlignCenter, false));
    mh->addStretch(1);
    ov->addWidget(more);
    return open;
}

} // namespace

// --- base ---------------------------------------------------------------------------------------

PronunciationView::PronunciationView(QWidget *parent) : QWidget(parent)
{
    // The lookup may find nothing, and then m_controller stays null. The page constructors test it
    // before binding to any notifier, and rebuild() tests it before calling build().
    m_controller = fw::Container::instance().tryFind<PronunciationController>();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content sits in a widget of its own, apart from the view, so that scrollOnItsOwn() and
    // showEmbedded() can move it into and out of a scroll area without building it again.
    m_body = new QWidget;
    m_layout = new QVBoxLayout(m_body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    ThemeWatch::onThemeChanged(this, [this] { scheduleRebuild(); });
    // Fixed sizes of the tables follow the texts only when built again.
    ThemeWatch::onTextScaleChanged(this, [this] { scheduleRebuild(); });
}

void PronunciationView::scrollOnItsOwn()
{
    // A second call changes nothing, as the body already sits in a scroll area.
    if (m_scroll)
        return;
    m_scroll = makeTransparentScrollArea(m_body);
    layout()->addWidget(m_scroll);
}

void PronunciationView::showEmbedded()
{
    // Without a scroll area of its own the body is already directly in the view's layout.
    if (!m_scroll)
        return;
    // A scroll area deletes the widget it holds. Taking the body out first hands it back, and the
    // view's layout adopts it again on the next line; deleting the scroll area before that would
    // destroy the body together with m_layout.
    m_scroll->takeWidget();
    layout()->addWidget(m_body);
    delete m_scroll;
    // Back to null, so that a later scrollOnItsOwn() wraps the body again instead of returning
    // early.
    m_scroll = nullptr;
}

void PronunciationView::scheduleRebuild()
{
    // The rebuild is queued under the m_queued flag rather than run on the spot. A tap handler
    // often changes the controller, whose notifier leads here, and an immediate rebuild would
    // remove the tapped widget while its handler is still running.
    K::runOnceQueued(this, m_queued, [this] { rebuild(); });
}

void PronunciationView::rebuild()
{
    // Removes what the last build made. Widget pointers kept from then are of no use afterwards,
    // so build() has to replace those that are read again later.
    K::clearLayout(m_layout);
    // With no controller the page shows a short notice and stops here. This is what lets each
    // build() use m_controller without testing it.
    if (!m_controller) {
        m_layout->addWidget(K::label(QStringLiteral("发音内容不可用"), 16, QFont::Normal,
            DesignTokens::secondaryText(DesignTokens::isDark()), Qt::AlignCenter));
        return;
    }
    m_layout->addWidget(build());
}

// --- syllable table -----------------------------------------------------------------------------

PronunciationCombinationPage::PronunciationCombinationPage(QWidget *parent) : PronunciationView(parent)
{
    scrollOnItsOwn();
    setObjectName(QStringLiteral("PronunciationCombinationPage"));
    if (m_controller) {
        PronunciationController *c = m_controller;
        // Only a change of the combinations themselves builds the table anew.
        fw::bindView(this, { c->combinations.notifier() }, [this] { scheduleRebuild(); });
        // Playback moves every few hundred milliseconds: restyle in place, never rebuild the table.
        fw::bindView(this,
            { c->isPlayingAll.notifier(), c->currentPlayingIndex.notifier(), c->isPlayingAudio.notifier(),
                c->currentPlayingText.notifier() },
            [this] { showPlayback(); });
    }
    // The first build is started by the page's own constructor and not by the base class: while
    // the base constructor runs, the object is not yet the derived page and its build() could not
    // be reached.
    rebuild();
}

// Brings the play button and the cells into line with the controller, using the widgets of the
// latest build. It runs on each playback change and once after a table has been built.
void PronunciationCombinationPage::showPlayback()
{
    PronunciationController *c = m_controller;
    // m_playAll is null until the first build has made the button, so a notifier firing before
    // then has nothing to restyle.
    if (!c || !m_playAll)
        return;
    // The total counts only combinations that have a syllable: 40 entries of which 2 are blank
    // give 38.
    int n = 0;
    for (const PronunciationCombination &x : c->combinations())
        n += x.syllable.isEmpty() ? 0 : 1;
    const bool all = c->isPlayingAll();
    if (all)
        m_playAll->setColours(
            K::tint(DesignTokens::primary(), 0.8), Qt::transparent, K::tint(DesignTokens::primary(), 0.6));
    else
        m_playAll->setColours(DesignTokens::primary(), Qt::transparent, DesignTokens::secondary());
    m_playAllIcon->setGlyph(all ? Icons::stop : Icons::play_arrow);
    m_playAllLoader->setVisible(all);
    // With 38 syllables and a current index of 3 the label ends in (3/38); with none to count, the
    // bracket is left out rather than showing a total of 0.
    m_playAllLabel->setText(!all ? QStringLiteral("播放所有组合")
            : n == 0             ? QStringLiteral("停止播放")
                                 : QStringLiteral("停止播放 (%1/%2)").arg(c->currentPlayingIndex()).arg(n));
    for (int i = 0; i < m_cells.size(); ++i) {
        const Cell &cell = m_cells.at(i);
        const bool playing = c->isPlayingAudio() && c->currentPlayingText().contains(cell.syllable);
        cell.speaker->setVisible(playing);
        cell.box->setProperty("playing", playing);
        // Cells are built in the blue of a hard syllable. This single paint on the first pass
        // gives soft ones their green, and the property keeps later passes from repeating it; from
        // then on the blend's callback repaints the cell.
        if (!cell.box->property("styled").toBool()) {
            cell.box->setProperty("styled", true);
            _paintCell(i);
        }
        // A cell's colours change over 200 ms as it starts and stops playing.
        cell.blend->setSelected(playing, cell.box->isVisible());
    }
}

// Colours one cell for the present position of its blend. Both showPlayback() and the blend's
// callback use it, passing the cell's place in m_cells.
void PronunciationCombinationPage::_paintCell(int index)
{
    // A blend receives its index before its cell is appended to m_cells, so a call in that gap
    // finds the index equal to the size and returns without reading past the end.
    if (index < 0 || index >= m_cells.size())
        return;
    const Cell &cell = m_cells.at(index);
    const qreal t = cell.blend->value();
    // Soft syllables borrow the green of the advanced category and hard ones the blue of the basic
    // category; the rule categories have no other meaning here.
    const Pron::CategoryColours kind = Pron::category(cell.soft ? RuleCategory::advanced : RuleCategory::basic);
    const QColor primary = DesignTokens::primary();
    // At t = 0 the cell shows its own hard or soft gradient, at t = 1 the primary colour thinned
    // to 0.1 at one end and 0.05 at the other. The border, text and speaker move towards full
    // primary at the same pace.
    cell.box->setColours(SelectionBlend::mix(kind.from, K::tint(primary, 0.1), t),
        SelectionBlend::mix(kind.accent, primary, t), SelectionBlend::mix(kind.to, K::tint(primary, 0.05), t));
    const QColor fg = SelectionBlend::mix(kind.text, primary, t);
    for (QLabel *l : { cell.syllableLabel, cell.ipaLabel }) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, fg);
        l->setPalette(pal);
    }
    cell.speaker->setColour(fg);
}

QWidget *PronunciationCombinationPage::build()
{
    const bool dark = DesignTokens::isDark();
    PronunciationController *c = m_controller;
    // Tap handlers hold this QPointer instead of the raw pointer. It turns null if the controller
    // is destroyed first, and the handlers then do nothing.
    QPointer<PronunciationController> pc = m_controller;
    auto *card = pronCard(dark);
    QVBoxLayout *v = pronColumn(card);
    v->addWidget(K::header(Icons::grid_on, DesignTokens::primary(), DesignTokens::secondary(),
        QStringLiteral("拼读组合表"), QStringLiteral("掌握俄语字母组合发音（真人发音录制）"), dark));
    v->addWidget(pronIconText(Icons::info, DesignTokens::primary(),
        QStringLiteral("点击组合可听发音，绿色为软音，蓝色为硬音。软音使辅音发音更柔和。"),
        DesignTokens::secondaryText(dark)));

    // The entries point to widgets of the previous table, which rebuild() has already cleared
    // away, and they must go before the page can show the loading state or append new cells. A
    // restyle that finds the list empty just skips the cells.
    m_cells.clear();
    auto *button = new K::Box(DesignTokens::primary(), 14, Qt::transparent, 1, DesignTokens::secondary());
    button->setObjectName(QStringLiteral("playAllButton"));
    GrowWithText::height(button, 52);
    button->setOnTap([pc] {
        if (pc)
            fw::fireAndForget(pc->playAllCombinations(), QStringLiteral("PronunciationCombinationPage"));
    });
    auto *bh = new QHBoxLayout(button);
    bh->addStretch(1);
    m_playAllIcon = new GlyphIcon(Icons::play_arrow, 22, Qt::white);
    bh->addWidget(m_playAllIcon);
    // The text starts out empty; showPlayback() fills it in, as it depends on whether the table is
    // playing.
    m_playAllLabel = K::label(QString(), 16, QFont::Bold, Qt::white, Qt::AlignCenter, false);
    m_playAllLabel->setObjectName(QStringLiteral("playAllLabel"));
    bh->addWidget(m_playAllLabel);
    // While the whole table plays, a small loader follows the count.
    m_playAllLoader = new LoadingAnimation(LoadingType::gif, LoadingSize::small, QString(), QColor(Qt::white));
    m_playAllLoader->setObjectName(QStringLiteral("playAllLoader"));
    m_playAllLoader->hide();
    bh->addWidget(m_playAllLoader);
    bh->addStretch(1);
    m_playAll = button;
    v->addWidget(button);

    // An empty list is shown as still loading. The bound combinations notifier schedules a rebuild
    // when the list changes, and that replaces the spinner with the table.
    if (c->combinations.isEmpty()) {
        auto *spinner = new ProgressSpinner(32, 3, DesignTokens::primary());
        spinner->setObjectName(QStringLiteral("tableLoading"));
        v->addSpacing(24);
        v->addWidget(spinner, 0, Qt::AlignHCenter);
        v->addSpacing(12);
        v->addWidget(
            K::label(QStringLiteral("加载中..."), 14, QFont::Normal, DesignTokens::primary(), Qt::AlignCenter));
        return card;
    }
    // A local copy of the list, so that the pointer found in the search below stays valid for the
    // whole loop.
    const QList<PronunciationCombination> list = c->combinations();
    const QStringList rows = PronunciationController::tableRows(list);
    const QStringList cols = PronunciationController::tableColumns(list);
    auto *table = new K::Box(Qt::transparent, 14, DesignTokens::cardBorder(dark));
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(6);
    const Pron::CategoryColours hard = Pron::category(RuleCategory::basic);
    // Makes one tile that plays its letter when tapped. The letter is captured by value because
    // the references seen by this lambda end with build(), while the tile's handler goes on
    // living.
    auto heading = [&](const QString &letter, int r, int col) {
        auto *tile = new K::Box(hard.from, 10, Qt::transparent, 1, hard.to);
        GrowWithText::size(tile, { 70, 50 });
        tile->setObjectName(QStringLiteral("tableHeading"));
        tile->setProperty("letter", letter);
        tile->setOnTap([pc, letter] {
            if (pc)
                fw::fireAndForget(pc->playLetterPronunciation(letter), QStringLiteral("PronunciationCombinationPage"));
        });
        auto *l = new QVBoxLayout(tile);
        l->addWidget(K::label(letter, 16, QFont::Bold, hard.text, Qt::AlignCenter, false));
        grid->addWidget(tile, r, col);
    };
    // Vowels go along grid row 0 and consonants down grid column 0, so both are shifted by one:
    // the vowel at j = 2 sits in grid column 3. The corner at (0, 0) stays empty.
    for (int j = 0; j < cols.size(); ++j)
        heading(cols.at(j), 0, j + 1);
    for (int i = 0; i < rows.size(); ++i) {
        heading(rows.at(i), i + 1, 0);
        for (int j = 0; j < cols.size(); ++j) {
            const PronunciationCombination *found = nullptr;
            // Looks for the pair with a plain scan of the list; when two entries share a consonant
            // and a vowel, the first one is shown.
            for (const PronunciationCombination &x : list)
                if (x.consonant == rows.at(i) && x.vowel == cols.at(j)) {
                    found = &x;
                    break;
                }
            if (!found) {
                // A pair that has no entry still gets an empty widget of the basic cell size,
                // which keeps its place in the grid. Nothing is added to m_cells for it, so
                // indexes there do not follow grid positions.
                auto *blank = new QWidget;
                blank->setFixedSize(70, 50);
                grid->addWidget(blank, i + 1, j + 1);
                continue;
            }
            auto *cell = new K::Box(hard.from, 10, hard.accent, 1, hard.to);
            GrowWithText::size(cell, { 70, 50 });
            cell->setObjectName(QStringLiteral("syllableCell"));
            cell->setProperty("syllable", found->syllable);
            const QString syllable = found->syllable;
            cell->setOnTap([pc, syllable] {
                if (pc)
                    fw::fireAndForget(pc->playPronunciation(syllable), QStringLiteral("PronunciationCombinationPage"));
            });
            auto *cv = new QVBoxLayout(cell);
            cv->setContentsMargins(2, 4, 2, 4);
            cv->setSpacing(0);
            auto *top = new QHBoxLayout;
            top->setSpacing(2);
            top->addStretch(1);
            // Filled by position, so the values must keep the order in which Cell declares its
            // fields. The blend is set further down because it needs the cell's future index.
            Cell entry{ cell, K::label(syllable, 14, QFont::Bold, hard.text, Qt::AlignCenter, false),
                K::label(found->ipa, 10, QFont::Normal, hard.text, Qt::AlignCenter, false),
                new GlyphIcon(Icons::volume_up, 12, hard.text), syllable, found->isSoft };
            entry.speaker->setVisible(false);
            top->addWidget(entry.syllableLabel);
            top->addWidget(entry.speaker);
            top->addStretch(1);
            cv->addLayout(top);
            cv->addWidget(entry.ipaLabel);
            // The size of m_cells at this moment is the index the entry gets from the append
            // below. Nothing else may be appended in between, or the blend would repaint a
            // different cell.
            entry.blend = new SelectionBlend(false, cell, [this, i = int(m_cells.size())] { _paintCell(i); });
            cell->setProperty("selection", QVariant::fromValue<QObject *>(entry.blend));
            m_cells.append(entry);
            grid->addWidget(cell, i + 1, j + 1);
        }
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("syllableTable"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(table);
    // The table keeps its own size instead of being squeezed to the width of the page; where the
    // page is narrower, the table scrolls sideways.
    scroll->setWidgetResizable(false);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent through the palette, not a style sheet: a sheet here would re-polish every one of
    // the table's few hundred widgets as it is filled.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    table->setAutoFillBackground(false);
    // The scroll area does not size a widget that is not resizable, so the table has to take its
    // preferred size itself once all cells are in the grid.
    table->adjustSize();
    // With the vertical bar switched off, the area must be tall enough for every row: a hint of
    // 600 gives 616. Vertical scrolling is left to the page around it.
    scroll->setFixedHeight(table->sizeHint().height() + 16);
    v->addWidget(scroll);
    v->addStretch(1);
    // Runs once control is back in the event loop, when rebuild() has put the card into the page;
    // showPlayback() asks the cells whether they are visible, which they cannot be before that.
    // Passing this as context drops the call if the page is gone by then.
    QTimer::singleShot(0, this, [this] { showPlayback(); });
    return card;
}

// --- quiz ---------------------------------------------------------------------------------------

PronunciationPracticePage::PronunciationPracticePage(QWidget *parent) : PronunciationView(parent)
{
    scrollOnItsOwn();
    setObjectName(QStringLiteral("PronunciationPracticePage"));
    if (m_controller) {
        PronunciationController *c = m_controller;
        // Unlike the table, the quiz is rebuilt for playback changes too, so its status bar, play
        // button and options are all decided inside build() from the controller's present values.
        fw::bindView(this,
            { c->selectedDifficulty.notifier(), c->isPlayingAudio.notifier(), c->currentPlayingText.notifier(),
                c->practiceProgress.notifier(), c->currentQuestion.notifier(), c->selectedAnswer.notifier(),
                c->showResult.notifier() },
            [this] { scheduleRebuild(); });
    }
    rebuild();
}

QWidget *PronunciationPracticePage::build()
{
    const bool dark = DesignTokens::isDark();
    PronunciationController *c = m_controller;
    QPointer<PronunciationController> pc = m_controller;
    auto *card = pronCard(dark);
    QVBoxLayout *v = pronColumn(card);
    v->addWidget(K::header(Icons::quiz, Pron::accentFrom(), Pron::accentTo(), QStringLiteral("发音练习"),
        QStringLiteral("通过练习巩固发音知识"), dark));
    v->addWidget(K::label(QStringLiteral("选择难度"), 15, QFont::Bold, DesignTokens::mainText(dark)));
    auto *levels = new QHBoxLayout;
    levels->setSpacing(8);
    // Six chips: level 0 stands for all difficulties and 1 to 5 for a number of stars.
    for (int level = 0; level <= 5; ++level) {
        const QString text = level == 0 ? QStringLiteral("全部") : QStringLiteral("%1星").arg(level);
        // The difficulty the previous build showed. On the first build there is none, so the
        // current one is used, both selection flags agree and nothing blends.
        const int shown = m_shownDifficulty.value_or(c->selectedDifficulty());
        K::Box *chip = pronChip(level == 0 ? Icons::all_inclusive : Icons::star, text, shown == level,
            c->selectedDifficulty() == level, Pron::accentFrom(), Pron::accentTo(), dark, [pc, level] {
                if (pc)
                    pc->switchDifficulty(level);
            });
        chip->setObjectName(QStringLiteral("difficulty_%1").arg(level));
        levels->addWidget(chip, 1);
    }
    v->addLayout(levels);
    // Must follow the loop, which still needs the old value. Going from 2 to 4, chip 2 is built as
    // was selected and now is not, chip 4 the other way round, and the remaining chips are
    // unchanged.
    m_shownDifficulty = c->selectedDifficulty();

    // The bar exists only while audio plays; when playback ends, the bound notifier causes a
    // rebuild that leaves it out.
    if (c->isPlayingAudio()) {
        auto *status = new K::Box(K::tint(DesignTokens::primary(), 0.1), 12, K::tint(DesignTokens::primary(), 0.3));
        status->setObjectName(QStringLiteral("playbackStatus"));
        auto *sh = new QHBoxLayout(status);
        sh->setContentsMargins(12, 8, 8, 8);
        sh->addWidget(new GlyphIcon(Icons::volume_up, 18, DesignTokens::primary()));
        sh->addWidget(K::label(c->currentPlayingText(), 14, QFont::Medium, DesignTokens::primary()), 1);
        auto *stop = new K::Box(K::tint(DesignTokens::primary(), 0.15), 14);
        stop->setObjectName(QStringLiteral("playbackStop"));
        stop->setFixedSize(28, 28);
        auto *stl = new QVBoxLayout(stop);
        stl->setContentsMargins(5, 5, 5, 5);
        stl->addWidget(new GlyphIcon(Icons::stop, 18, DesignTokens::primary()));
        stop->setOnTap([pc] {
            if (pc)
                fw::fireAndForget(pc->stopAudio(), QStringLiteral("PronunciationPracticePage"));
        });
        sh->addWidget(stop);
        v->addWidget(status);
    }

    const PracticeProgress p = c->practiceProgress();
    const Pron::CategoryColours blue = Pron::category(RuleCategory::basic);
    auto *progress = new K::Box(blue.from, 14, K::tint(blue.accent, 0.4), 1, blue.to);
    auto *pv = new QVBoxLayout(progress);
    pv->setContentsMargins(16, 12, 16, 12);
    auto *ph = new QHBoxLayout;
    ph->addWidget(new GlyphIcon(Icons::analytics, 18, blue.text));
    ph->addWidget(K::label(QStringLiteral("练习进度"), 14, QFont::Bold, blue.text), 1);
    QLabel *count = K::label(QStringLiteral("%1/%2").arg(p.current).arg(p.total), 14, QFont::Bold, blue.text);
    count->setObjectName(QStringLiteral("progressCount"));
    ph->addWidget(count);
    pv->addLayout(ph);
    auto *track = new K::Box(K::tint(blue.accent, 0.2), 4);
    track->setFixedHeight(8);
    // The filled part is a direct child of the track with no layout in charge of it, so its
    // geometry is set by hand below.
    auto *fill = new K::Box(blue.accent, 4, Qt::transparent, 1, QColor(), track);
    // 3 of 12 gives 0.25. A total of 0 gives 0 and avoids dividing by it, and a count above the
    // total is held at 1 so that the fill does not run past the track.
    const qreal fraction = p.total > 0 ? std::min(1.0, qreal(p.current) / p.total) : 0;
    // The track has no real width until the layout has run, so the fill is measured one turn of
    // the event loop later: a fraction of 0.25 on a 400 pixel track becomes 100 pixels. With fill
    // as context the call is dropped if another rebuild removes the bar first.
    QTimer::singleShot(
        0, fill, [fill, track, fraction] { fill->setGeometry(0, 0, int(track->width() * fraction), 8); });
    pv->addWidget(track);
    QLabel *accuracy
        = K::label(QStringLiteral("正确率: ") + PronunciationController::accuracyText(p) + QLatin1Char('%'), 13,
            QFont::Normal, blue.text);
    accuracy->setObjectName(QStringLiteral("accuracy"));
    pv->addWidget(accuracy);
    v->addWidget(progress);

    // No current question is treated as the end of the practice, and the page closes with the
    // result and a restart button.
    if (!c->currentQuestion()) {
        // Forgets the last question. If a new round begins with the same one, its options then
        // appear at once instead of blending from the looks of the finished round.
        m_shownQuestion.clear();
        auto *done = new K::Box(Pron::category(RuleCategory::advanced).from, 16, Pron::correct(), 1,
            Pron::category(RuleCategory::advanced).to);
        done->setObjectName(QStringLiteral("practiceComplete"));
        auto *dv = new QVBoxLayout(done);
        dv->setContentsMargins(20, 24, 20, 24);
        dv->setSpacing(12);
        auto *circle = new K::Box(K::tint(Pron::correct(), 0.15), 40);
        circle->setFixedSize(80, 80);
        auto *cl = new QVBoxLayout(circle);
        cl->setContentsMargins(16, 16, 16, 16);
        cl->addWidget(new GlyphIcon(Icons::check_circle, 48, Pron::correct()));
        dv->addWidget(circle, 0, Qt::AlignHCenter);
        dv->addWidget(K::label(QStringLiteral("练习完成！"), 28, QFont::Bold, Pron::correctDark(), Qt::AlignHCenter));
        dv->addWidget(K::label(QStringLiteral("正确率: ") + PronunciationController::accuracyText(p) + QLatin1Char('%'),
            18, QFont::Normal, Pron::correctDark(), Qt::AlignHCenter));
        auto *again = new K::Box(Pron::correct(), 12);
        again->setObjectName(QStringLiteral("restartButton"));
        GrowWithText::height(again, 44);
        again->setOnTap([pc] {
            if (pc)
                pc->resetPractice();
        });
        auto *ah = new QHBoxLayout(again);
        ah->setContentsMargins(20, 0, 20, 0);
        ah->addWidget(new GlyphIcon(Icons::refresh, 18, Qt::white));
        ah->addWidget(K::label(QStringLiteral("重新开始"), 15, QFont::Bold, Qt::white, Qt::AlignCenter, false));
        dv->addWidget(again, 0, Qt::AlignHCenter);
        v->addWidget(done);
        v->addStretch(1);
        return card;
    }

    // A question is present here because the branch above has returned otherwise. The copy keeps
    // its options steady while the widgets are made.
    const PronunciationQuestion q = *c->currentQuestion();
    auto *qc = new K::Box(DesignTokens::cardColor(dark), 16, DesignTokens::cardBorder(dark));
    qc->setObjectName(QStringLiteral("questionCard"));
    auto *qv = pronColumn(qc, 16, 12);
    auto *badges = new QHBoxLayout;
    // Adds one badge to the row in the order of the calls, which is why the stretch comes after
    // them and pushes them to the left.
    auto badge = [&](IconName icon, const QString &text, const QColor &colour) {
        auto *b = new K::Box(K::tint(colour, 0.12), 10, K::tint(colour, 0.4));
        auto *bh2 = new QHBoxLayout(b);
        bh2->setContentsMargins(8, 4, 10, 4);
        bh2->setSpacing(4);
        bh2->addWidget(new GlyphIcon(icon, 14, colour));
        bh2->addWidget(K::label(text, 12, QFont::DemiBold, colour, Qt::AlignLeft, false));
        badges->addWidget(b);
    };
    badge(Icons::star, QStringLiteral("%1星").arg(q.difficulty), Pron::correct());
    badge(Icons::record_voice_over, QStringLiteral("发音题"), Pron::accentFrom());
    badges->addStretch(1);
    qv->addLayout(badges);
    auto *qbox = new K::Box(K::tint(Pron::accentFrom(), 0.08), 12);
    auto *qh = new QHBoxLayout(qbox);
    qh->setContentsMargins(14, 12, 12, 12);
    QLabel *qtext
        = K::label(q.question, 18, QFont::Normal, DesignTokens::mainText(dark), Qt::AlignLeft | Qt::AlignVCenter);
    qtext->setObjectName(QStringLiteral("questionText"));
    qh->addWidget(qtext, 1);
    // The question's Reroror target is what a learner needs to hear, in a Reroror voice.
    const QString target = PronunciationController::questionTarget(q);
    const bool playing = c->isPlayingAudio() && c->currentPlayingText().contains(target);
    auto *play = new K::Box(playing ? Pron::wrong() : Pron::accentFrom(), 20, Qt::transparent, 1,
        playing ? Pron::wrong().darker(120) : Pron::accentTo());
    play->setObjectName(QStringLiteral("questionPlay"));
    play->setProperty("playing", playing);
    play->setFixedSize(40, 40);
    auto *pl = new QVBoxLayout(play);
    pl->setContentsMargins(10, 10, 10, 10);
    pl->addWidget(new GlyphIcon(playing ? Icons::stop : Icons::volume_up, 20, Qt::white));
    // playing is fixed at build time, so the tap does what the button's icon shows: stop under the
    // stop icon, play the target under the speaker. A playback change rebuilds the page and with
    // it this handler.
    play->setOnTap([pc, target, playing] {
        if (!pc)
            return;
        fw::fireAndForget(
            playing ? pc->stopAudio() : pc->playPronunciation(target), QStringLiteral("PronunciationPracticePage"));
    });
    qh->addWidget(play);
    qv->addWidget(qbox);
    // An option that changed its state since the last build (chosen, then right or wrong) blends
    // from the look it showed over 200 ms; the others, and every option of a new question or of a
    // new theme, show their look at once.
    const QString questionKey = QStringLiteral("%1#%2#%3").arg(q.id).arg(p.current).arg(dark);
    // The key joins question id, progress count and theme: id 7 at count 3 in the dark theme gives
    // 7#3#1. If any of the three differs, the remembered looks belong to another situation and are
    // not used as a starting point.
    const bool sameQuestion = m_shownQuestion == questionKey;
    QHash<QString, OptionLook> looks;
    for (const QuestionOption &o : q.options) {
        const bool chosen = c->selectedAnswer() && *c->selectedAnswer() == o.id;
        QColor colour = Pron::grey();
        IconName mark;
        bool useMark = false;
        bool neutral = true;
        // Before the result only the chosen option stands out, in the accent colour. Afterwards
        // the correct one turns green whether chosen or not, and a wrong choice turns red. With A
        // chosen and B correct, A goes from accent to red, B from grey to green, and the others
        // stay neutral.
        if (!c->showResult() && chosen) {
            colour = Pron::accentFrom();
            neutral = false;
        } else if (c->showResult() && o.isCorrect) {
            colour = Pron::correct();
            mark = Icons::check;
            useMark = true;
            neutral = false;
        } else if (c->showResult() && chosen) {
            colour = Pron::wrong();
            mark = Icons::close;
            useMark = true;
            neutral = false;
        }
        const QColor idText = neutral ? DesignTokens::mainText(dark) : QColor(Qt::white);
        // Gathers everything that may blend in one value: fill, border, border width, circle and
        // letter colour. Neutral options have a clear fill and a thin pale border, the others a
        // light tint and a border of width 2.
        const OptionLook look{ neutral ? QColor(Qt::transparent) : K::tint(colour, 0.1),
            neutral ? K::tint(colour, 0.5) : colour, neutral ? 1.0 : 2.0, neutral ? K::tint(colour, 0.25) : colour,
            idText };
        looks.insert(o.id, look);
        auto *opt = new K::Box(look.fill, 12, look.border, look.borderWidth);
        opt->setObjectName(QStringLiteral("option_") + o.id);
        // Once the result shows, options get no tap handler, so the answer can't be changed.
        if (!c->showResult()) {
            const QString id = o.id;
            opt->setOnTap([pc, id] {
                // The option may still be on screen after the result has arrived but before the
                // queued rebuild has replaced it, so the state is checked again at the tap.
                if (!pc || pc->showResult())
                    return;
                pc->selectAnswer(id);
                // Submitting waits for submitDelayMs so that the chosen look can be seen before
                // the result. The timer is tied to the controller and not to the option, because
                // selecting an answer rebuilds the page and removes the tapped widget.
                fw::Clock::instance().singleShot(submitDelayMs, pc.data(), [pc] {
                    if (pc)
                        pc->submitAnswer();
                });
            });
        }
        auto *oh = new QHBoxLayout(opt);
        oh->setContentsMargins(12, 10, 12, 10);
        oh->setSpacing(12);
        auto *circle = new K::Box(look.circle, 18);
        circle->setFixedSize(36, 36);
        auto *cl = new QVBoxLayout(circle);
        cl->setContentsMargins(0, 0, 0, 0);
        // Stays null when the circle holds a tick or a cross instead of the option's letter; the
        // blend below checks for that before recolouring.
        QLabel *idLabel = nullptr;
        if (useMark)
            cl->addWidget(new GlyphIcon(mark, 20, Qt::white), 0, Qt::AlignCenter);
        else
            cl->addWidget(idLabel = K::label(o.id, 15, QFont::Bold, idText, Qt::AlignCenter, false));
        oh->addWidget(circle);
        oh->addWidget(
            K::label(o.text, 16, QFont::Normal, DesignTokens::mainText(dark), Qt::AlignLeft | Qt::AlignVCenter), 1);
        const auto shown = m_shownOptions.constFind(o.id);
        // Blends only if this very question was on screen, the option was part of it and its look
        // has changed. An option that looks the same as before is left as built.
        if (sameQuestion && shown != m_shownOptions.constEnd() && !(*shown == look)) {
            const OptionLook from = *shown;
            QPointer<QLabel> idl = idLabel;
            // Here the blend goes from the old look at t = 0 to the new one at t = 1, whatever the
            // two are, and not from unselected to selected. Both looks are captured by value,
            // since the locals and the stored map change after this build.
            SelectionBlend *blend = SelectionBlend::attach(opt, false, true, [opt, circle, idl, from, look](qreal t) {
                opt->setColours(
                    SelectionBlend::mix(from.fill, look.fill, t), SelectionBlend::mix(from.border, look.border, t));
                // The width is interpolated along with the colours: a neutral option that becomes
                // chosen passes 1.5 on its way from 1 to 2.
                opt->setBorderWidth(from.borderWidth + (look.borderWidth - from.borderWidth) * t);
                circle->setColours(SelectionBlend::mix(from.circle, look.circle, t), Qt::transparent);
                if (idl) {
                    QPalette palette = idl->palette();
                    palette.setColor(QPalette::WindowText, SelectionBlend::mix(from.idText, look.idText, t));
                    idl->setPalette(palette);
                }
            });
            opt->setProperty("selection", QVariant::fromValue<QObject *>(blend));
        }
        qv->addWidget(opt);
    }
    // Both are stored after the loop, which compares each option with the previous build; storing
    // them earlier would make every option seem unchanged.
    m_shownQuestion = questionKey;
    m_shownOptions = looks;
    v->addWidget(qc);
    v->addStretch(1);
    return card;
}

// --- rules --------------------------------------------------------------------------------------

PronunciationRulesPage::PronunciationRulesPage(QWidget *parent) : PronunciationView(parent)
{
    scrollOnItsOwn();
    setObjectName(QStringLiteral("PronunciationRulesPage"));
    if (m_controller) {
        PronunciationController *c = m_controller;
        fw::bindView(this,
            { c->rules.notifier(), c->selectedRuleCategory.notifier(), c->selectedDifficulty.notifier(),
                c->expandedRuleId.notifier() },
            [this] { scheduleRebuild(); });
    }
    rebuild();
}

QWidget *PronunciationRulesPage::build()
{
    const bool dark = DesignTokens::isDark();
    PronunciationController *c = m_controller;
    QPointer<PronunciationController> pc = m_controller;
    auto *card = pronCard(dark);
    QVBoxLayout *v = pronColumn(card);
    v->addWidget(K::header(Icons::rule, Pron::accentFrom(), Pron::accentTo(), QStringLiteral("发音规则"),
        QStringLiteral("系统学习俄语发音规律"), dark));
    v->addWidget(pronIconText(Icons::info, DesignTokens::primary(),
        QStringLiteral("选择规则类型查看详细说明，点击规则卡片展开查看完整内容和示例。"),
        DesignTokens::secondaryText(dark)));
    v->addWidget(K::label(QStringLiteral("规则分类"), 15, QFont::Bold, DesignTokens::mainText(dark)));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    const struct {
        const char *label;
        IconName icon;
        RuleCategory category;
        bool all;
    } choices[] = { { "全部", Icons::all_inclusive, RuleCategory::basic, true },
        { "基础", Icons::school, RuleCategory::basic, false },
        { "进阶", Icons::trending_up, RuleCategory::advanced, false },
        { "特殊", Icons::star, RuleCategory::special, false } };
    for (const auto &ch : choices) {
        const Pron::CategoryColours cc = Pron::category(ch.category);
        const RuleCategory cat = ch.category;
        // As with the quiz's difficulty chips, the category shown by the last build is the
        // starting look, and the current one stands in for it on the first build.
        const RuleCategory shown = m_shownCategory.value_or(c->selectedRuleCategory());
        K::Box *chip = pronChip(ch.icon, QString::fromUtf8(ch.label), shown == ch.category,
            c->selectedRuleCategory() == ch.category, ch.all ? Pron::accentFrom() : cc.accent,
            ch.all ? Pron::accentTo() : cc.text, dark, [pc, cat] {
                if (pc)
                    pc->switchRuleCategory(cat);
            });
        chip->setObjectName(QStringLiteral("ruleChip_") + QString::fromUtf8(ch.label));
        chips->addWidget(chip, 1);
    }
    v->addLayout(chips);
    m_shownCategory = c->selectedRuleCategory();

    const QList<PronunciationRule> list = c->filteredRules();
    // With nothing to list, the page ends in a notice and the card loop is skipped.
    if (list.isEmpty()) {
        v->addWidget(new GlyphIcon(Icons::search_off, 64, Pron::grey()), 0, Qt::AlignHCenter);
        QLabel *none = K::label(QStringLiteral("暂无规则"), 15, QFont::Normal, Pron::grey(), Qt::AlignHCenter);
        none->setObjectName(QStringLiteral("noRules"));
        v->addWidget(none);
        v->addStretch(1);
        return card;
    }
    for (const PronunciationRule &r : list) {
        const Pron::CategoryColours cc = Pron::category(r.category);
        // The controller holds at most one expanded id, so opening a rule closes the one that was
        // open, provided their ids differ.
        const bool expanded = c->expandedRuleId() && *c->expandedRuleId() == r.id;
        // The outer optional tells whether a list was built before, the inner one which rule was
        // open then, if any. On the first build the present state is used and nothing moves. If
        // rule 3 was open and rule 5 is now, 3 is seen as was open and closing, 5 as was closed
        // and opening.
        const bool wasExpanded = m_shownExpanded ? (*m_shownExpanded && **m_shownExpanded == r.id) : expanded;
        auto *rc = new K::Box(cc.from, 16, K::tint(cc.accent, 0.5), 1, cc.to);
        rc->setObjectName(QStringLiteral("ruleCard_") + r.id);
        rc->setProperty("expanded", expanded);
        auto *rv = new QVBoxLayout(rc);
        rv->setContentsMargins(14, 12, 14, 12);
        rv->setSpacing(10);
        auto *head = new K::Box(Qt::transparent, 12);
        head->setObjectName(QStringLiteral("ruleHeader_") + r.id);
        const QString id = r.id;
        // expanded is the state this card was built with. The tap asks the controller for the
        // opposite, and the change of expandedRuleId rebuilds the list with fresh handlers.
        head->setOnTap([pc, id, expanded] {
            if (!pc)
                return;
            if (expanded)
                pc->collapseRule();
            else
                pc->expandRule(id);
        });
        auto *hh = new QHBoxLayout(head);
        hh->setContentsMargins(0, 0, 0, 0);
        hh->setSpacing(12);
        auto *icon = new K::Box(K::tint(cc.accent, 0.15), 12);
        icon->setFixedSize(56, 56);
        auto *il = new QVBoxLayout(icon);
        il->setContentsMargins(14, 14, 14, 14);
        il->addWidget(new GlyphIcon(Icons::school, 28, cc.accent));
        hh->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(K::label(r.title, 18, QFont::Bold, cc.text));
        texts->addWidget(K::label(r.categoryLabel, 14, QFont::Normal, K::tint(cc.text, 0.7)));
        texts->addWidget(pronStars(r.level, 14, cc.accent));
        hh->addLayout(texts, 1);
        auto *arrow = new K::Box(K::tint(cc.accent, 0.15), 16);
        arrow->setFixedSize(32, 32);
        auto *al = new QVBoxLayout(arrow);
        al->setContentsMargins(6, 6, 6, 6);
        al->addWidget(new TurningArrow(cc.accent, wasExpanded, expanded));
        hh->addWidget(arrow);
        rv->addWidget(head);
        // The open part grows in below the header over 400 ms and shrinks away as it closes; its
        // openness lives in the page, so a rebuild mid-way takes it up where it was.
        SelectionBlend *openness = _openness(r.id, wasExpanded);
        // Sends the kept blend towards the new state. This comes before the check below, so that a
        // card which is opening gets its part even while its value is still 0.
        openness->setSelected(expanded);
        // A closing card needs its part until the blend reaches 0. A rebuild when it is 0.6 open
        // therefore makes the part again, while a card that is fully closed gets none.
        if (expanded || openness->value() > 0) {
            auto *part = new AnimatedSizeBox(ruleOpenPart(r, cc, expanded), 400);
            // The two names differ so that a search for ruleOpenPart finds the open card's part
            // even while another one is still shrinking.
            part->setObjectName(expanded ? QStringLiteral("ruleOpenPart") : QStringLiteral("ruleClosingPart"));
            // The part is new but the blend may be midway, so it takes over the present value at
            // once; otherwise it would jump before the next step of the blend.
            part->setShownFraction(openness->value());
            // Replaces the part noted by an earlier build under the same id, so that the blend's
            // callback moves the one now on screen.
            m_openParts.insert(r.id, part);
            rv->addWidget(part);
        }
        v->addWidget(rc);
    }
    // Kept for the next build, and set after the loop because wasExpanded is worked out from the
    // previous value for each card.
    m_shownExpanded = c->expandedRuleId();
    v->addStretch(1);
    return card;
}

// Returns the rule's blend, creating it on first use. It belongs to the page and not to a card, so
// it outlives rebuilds and carries on from its present value. wasOpen matters only at creation;
// for a known rule the blend's own state counts.
SelectionBlend *PronunciationRulesPage::_openness(const QString &ruleId, bool wasOpen)
{
    if (SelectionBlend *known = m_openness.value(ruleId))
        return known;
    auto *blend = new SelectionBlend(
        wasOpen, this,
        [this, ruleId] {
            // Both are looked up by id on each call, not captured: the part is replaced by
            // rebuilds, and the blend is entered in the map only after its constructor has
            // returned. If either is missing there is nothing to move.
            SelectionBlend *self = m_openness.value(ruleId);
            AnimatedSizeBox *part = m_openParts.value(ruleId);
            if (!self || !part)
                return;
            part->setShownFraction(self->value());
            // Closed all the way: the part leaves the card's layout, spacing included.
            part->setVisible(self->value() > 0 || self->isSelected());
        },
        openMs);
    // From here on the callback can find its own blend, and later builds get this same object
    // back.
    m_openness.insert(ruleId, blend);
    return blend;
}
