/*
 * Shows the matching game as two columns of word cards between a fixed header and a progress
 * panel. buildContent recreates everything from the controller's game data: lookOf derives each
 * card's appearance from the joins and the current selection, and progressOf counts the correct
 * joins. A tap passes the card's position and column to the controller, which owns the game state.
 * A wrong match comes back through a callback and starts a timed shake on two cards. m_cards ties
 * the two paths together: it maps a column prefix and position to the card now on screen, and has
 * to be cleared before each rebuild.
 */
#include "modules/vocabulary/widgets/progressive_stages/matching_stage.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/observable.h"
#include "global/services/haptic_feedback_service.h"
#include "modules/vocabulary/learning/progressive_learning/progressive_learning_controller.h"
#include "modules/vocabulary/widgets/progressive_stages/progressive_stage_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/transparent_scroll_area.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

/// One word card; its look comes from the game, its shift from the shake.
class MatchingCard : public QWidget {
public:
    MatchingCard(
        const QString &text, bool reroror, MatchingStage::CardLook look, bool dark, std::function<void()> onTap)
        : m_text(text), m_reroror(reroror), m_look(look), m_dark(dark), m_onTap(std::move(onTap))
    {
        setMinimumHeight(56);
        // Tests the member rather than the parameter, which has been moved from by now. An empty
        // handler marks a card that cannot be tapped.
        setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
        const bool strong = look != MatchingStage::CardLook::plain;
        AppFont::setScaledFont(this, reroror ? 16 : 14, strong ? QFont::ExtraBold : QFont::DemiBold);
        // With a Fixed vertical policy the layout uses the 60 pixel height of sizeHint, whatever
        // the length of the text.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return { 160, 60 }; }
    // Moves only the painting. The widget's geometry, and with it the hit test in
    // mouseReleaseEvent, stays where the layout put it.
    void setShift(double shift)
    {
        m_shift = shift;
        update();
    }
    QString text() const { return m_text; }
    MatchingStage::CardLook look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        namespace P = ProgressiveStagePalette;
        QColor colour;
        // Stays null for a plain card, which later widens the text box and skips the icon.
        IconName icon;
        switch (m_look) {
        case MatchingStage::CardLook::correct:
            colour = P::green();
            icon = Icons::check_circle;
            break;
        case MatchingStage::CardLook::wrong:
            colour = P::red();
            icon = Icons::cancel;
            break;
        case MatchingStage::CardLook::selected:
            // The selection colour tells the columns apart and matches the icon colour in
            // _buildColumnLabel.
            colour = m_reroror ? DesignTokens::primary() : DesignTokens::secondary();
            icon = Icons::touch_app;
            break;
        case MatchingStage::CardLook::plain:
            colour = DesignTokens::divider(m_dark);
            break;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(m_shift, 0);
        // The pen is centred on the path, so half of its 2 pixels falls outside; the inset of 1
        // keeps that half within the widget.
        const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(card, 14, 14);
        const bool plain = m_look == MatchingStage::CardLook::plain;
        painter.fillPath(path, plain ? DesignTokens::cardColor(m_dark) : withOpacity(colour, 0.12));
        painter.setPen(QPen(colour, plain ? 1.2 : 2));
        painter.drawPath(path);
        // The icon starts 32 pixels from the card's right edge, so an inset of 40 leaves 8 between
        // text and icon. A card 160 wide has its right edge at 159: text ends at 119 and the icon
        // begins at 127.
        QRectF textBox = card.adjusted(14, 6, icon.isNull() ? -14 : -40, -6);
        painter.setFont(font());
        painter.setPen(plain ? DesignTokens::mainText(m_dark) : colour);
        // The text wraps, so it is cut to about three lines' worth of width rather than one. A
        // plain card 160 wide has a 130 pixel text box and elides at 390 pixels.
        const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, int(textBox.width()) * 3);
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, shown);
        if (!icon.isNull())
            AppIcon::paint(painter, icon, QRectF(card.right() - 32, card.center().y() - 10, 20, 20), colour);
    }
    // The tap counts on release, and only if the pointer is still over the card, so dragging off
    // cancels it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    QString m_text;
    bool m_reroror;
    MatchingStage::CardLook m_look;
    bool m_dark;
    std::function<void()> m_onTap;
    double m_shift = 0;
};

} // namespace

MatchingStage::MatchingStage(ProgressiveLearningController &controller, QWidget *parent)
    : ProgressiveStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("MatchingStage"));
    ProgressiveMatchingHelper &game = controller.matchingHelper();
    // These three values decide every card's look. The joins live inside the game data, so they
    // have no notifier of their own here.
    watch({ game.gameData.notifier(), game.selectedRerororKey.notifier(), game.selectedChineseKey.notifier() });
    QPointer<MatchingStage> self = this;
    // The callback may be held longer than this stage lives; the guarded pointer covers that, and
    // the destructor also removes the callback.
    controller.setOnWrongMatchCallback([self](int r, int c) {
        if (self)
            self->_handleWrongMatch(r, c);
    });
    rebuild();
}

MatchingStage::~MatchingStage()
{
    // The controller is used here, so it must still exist when the stage is destroyed.
    controller().setOnWrongMatchCallback({});
}

// Position is a place in the displayed column, not a pair index; the column's order list
// translates it. With an order of {2, 0, 1}, position 0 shows pair 2, so the joins are searched
// for pair 2. A join takes precedence over a selection, and a position outside the order gives
// plain.
MatchingStage::CardLook MatchingStage::lookOf(
    const MatchingGameData &game, bool reroror, int position, const QString &selectedKey)
{
    const QList<int> &order = reroror ? game.rerororOrder : game.chineseOrder;
    if (position < 0 || position >= order.size())
        return CardLook::plain;
    const int pair = order.at(position);
    // Three outcomes are needed: no value means not joined, while true and false tell a right join
    // from a wrong one.
    std::optional<bool> joined;
    for (const QPair<int, int> &m : game.matches) {
        // In a join, first is the pair index on the Reroror side and second the one on the Chinese
        // side.
        if ((reroror && m.first == pair) || (!reroror && m.second == pair)) {
            joined = game.isCorrectJoin(m.first, m.second);
            break;
        }
    }
    if (joined)
        return *joined ? CardLook::correct : CardLook::wrong;
    const MatchingPair &p = game.pairs.at(pair);
    // This text must be built exactly as the game helper builds its selected key, or no card will
    // show as selected. The position keeps two cards with equal text apart: "abc" at position 3
    // gives "abc|3".
    const QString key = (reroror ? p.reroror : p.chinese) + QLatin1Char('|') + QString::number(position);
    return key == selectedKey ? CardLook::selected : CardLook::plain;
}

// Wrong joins and open pairs do not count. With five pairs, two joined rightly and one wrongly,
// the result is {2, 5}; an empty game gives {0, 0}.
QPair<int, int> MatchingStage::progressOf(const MatchingGameData &game)
{
    const int n = int(game.pairs.size());
    int count = 0;
    for (int r = 0; r < n; ++r) {
        // A negative result means the pair has no join yet.
        const int c = game.matchOf(r);
        if (c >= 0 && game.isCorrectJoin(r, c))
            ++count;
    }
    return { count, n };
}

// Maps an eased value to a horizontal shift in pixels that shrinks as v nears 1 and changes side
// at one half: 0.25 gives 6, 0.5 gives -4 and 0.75 gives -2. The elastic curve dips below zero on
// its way, and those frames sit at 0.
double MatchingStage::shakeOffset(double v)
{
    if (v <= 0)
        return 0;
    const double shift = (1 - v) * 8;
    return v >= 0.5 ? -shift : shift;
}

QStringList MatchingStage::shakingKeys() const
{
    QStringList keys;
    const qint64 now = fw::Clock::instance().nowMs();
    for (auto it = _shakeControllers.constBegin(); it != _shakeControllers.constEnd(); ++it) {
        // Age decides, not presence in the map, because _triggerShake leaves its entry behind when
        // the time is up. At an age of exactly shakeMs the shake is over.
        if (now - it.value() < shakeMs)
            keys << it.key();
    }
    // Sorting makes the result independent of the map's own order.
    keys.sort();
    return keys;
}

// Both arguments must be displayed positions, since the keys made here have to equal those
// _buildWordCard stores in m_cards.
void MatchingStage::_handleWrongMatch(int rerororPosition, int chinesePosition)
{
    _triggerShake(QStringLiteral("ru_%1").arg(rerororPosition));
    _triggerShake(QStringLiteral("zh_%1").arg(chinesePosition));
}

// Schedules the whole shake up front, one call every 16 ms, each working out its own offset from
// its ms value. No frame depends on the one before, so a late or skipped frame does not distort
// the rest.
void MatchingStage::_triggerShake(const QString &key)
{
    const qint64 start = fw::Clock::instance().nowMs();
    // The start time also identifies the run. A later shake of the same card overwrites it, and
    // frames still pending from the earlier run see a different value and stop.
    _shakeControllers.insert(key, start);
    QPointer<MatchingStage> self = this;
    const QEasingCurve curve(QEasingCurve::InElastic);
    for (int ms = 0; ms <= shakeMs; ms += 16) {
        fw::Clock::instance().singleShot(ms, this, [self, key, start, ms, curve] {
            if (!self || self->_shakeControllers.value(key) != start)
                return;
            // Looked up anew in each frame, because a rebuild in the middle of a shake replaces
            // the cards; the new card then carries on with the shake. The cast relies on m_cards
            // holding MatchingCard objects only, which is what _buildWordCard inserts.
            auto *card = static_cast<MatchingCard *>(self->m_cards.value(key));
            if (!card)
                return;
            const double progress = std::min(1.0, ms / double(shakeMs));
            card->setShift(progress >= 1 ? 0 : shakeOffset(curve.valueForProgress(progress)));
        });
    }
}

void MatchingStage::_handleCardTap(int position, bool isReroror)
{
    // The haptic service is optional: when none is registered the tap still reaches the
    // controller.
    if (auto *haptics = fw::Container::instance().tryFind<HapticFeedbackService>())
        haptics->lightImpact();
    controller().handleMatchingSelection(position, isReroror);
}

QWidget *MatchingStage::_buildLoadingState()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new LoadingAnimation(LoadingType::circular, LoadingSize::medium), 0, Qt::AlignHCenter);
    auto *text = new QLabel(QStringLiteral("正在准备对对碰游戏..."), box);
    text->setObjectName(QStringLiteral("matchingLoading"));
    text->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(text, 15);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

// Everything here is constant apart from the theme colours. The chip is fixed text too, with no
// timer behind it.
QWidget *MatchingStage::_buildHeader(bool isDark)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 8);
    row->setSpacing(12);
    auto *tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcon::pixmap(Icons::quiz, 24, ProgressiveStagePalette::white()));
    // HexArgb writes the colour as #AARRGGBB, which keeps the alpha that the second gradient stop
    // needs; the default name format would drop it.
    tile->setStyleSheet(QStringLiteral(
        "QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); border-radius: 12px; }")
                            .arg(DesignTokens::primary().name(QColor::HexArgb),
                                withOpacity(DesignTokens::primary(), 0.8).name(QColor::HexArgb)));
    row->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("词义对对碰"));
    AppFont::setScaledFont(title, 18, QFont::Bold);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, DesignTokens::mainText(isDark));
    title->setPalette(tp);
    auto *subtitle = new QLabel(QStringLiteral("锻炼瞬时记忆与反应能力"));
    AppFont::setScaledFont(subtitle, 13);
    QPalette sp = subtitle->palette();
    sp.setColor(QPalette::WindowText, DesignTokens::secondaryText(isDark));
    subtitle->setPalette(sp);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *chip = new QLabel(QStringLiteral("⏱ 挑战中"));
    chip->setContentsMargins(10, 4, 10, 4);
    AppFont::setScaledFont(chip, 12, QFont::DemiBold);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; }")
                            .arg(withOpacity(DesignTokens::primary(), 0.12).name(QColor::HexArgb),
                                DesignTokens::primary().name(QColor::HexArgb)));
    row->addWidget(chip);
    return header;
}

QWidget *MatchingStage::_buildColumnLabel(const QString &text, bool reroror, bool isDark)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 0, 4);
    layout->setSpacing(6);
    layout->addWidget(new GlyphIcon(reroror ? Icons::language : Icons::translate, 18,
        reroror ? DesignTokens::primary() : DesignTokens::secondary(), row));
    auto *label = new QLabel(text, row);
    AppFont::setScaledFont(label, 14, QFont::DemiBold);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, DesignTokens::secondaryText(isDark));
    label->setPalette(p);
    layout->addWidget(label, 1);
    return row;
}

// Creates one card and registers it for the shake. The look is fixed at construction, so a change
// of selection or joins shows only once the card is built again.
QWidget *MatchingStage::_buildWordCard(const QString &text, bool reroror, int position, bool isDark)
{
    const ProgressiveMatchingHelper &game = controller().matchingHelper();
    const MatchingGamePtr data = game.gameData();
    const QString selected = reroror ? game.selectedRerororKey() : game.selectedChineseKey();
    const CardLook look = data ? lookOf(*data, reroror, position, selected) : CardLook::plain;
    QPointer<MatchingStage> self = this;
    std::function<void()> tap;
    // A correctly joined card gets no handler and is out of play. Wrong, selected and plain cards
    // can still be tapped.
    if (look != CardLook::correct)
        tap = [self, position, reroror] {
            if (self)
                self->_handleCardTap(position, reroror);
        };
    auto *card = new MatchingCard(text, reroror, look, isDark, tap);
    // This key is made of prefix and position, as in "ru_0", and serves the shake. It is separate
    // from the selection key in lookOf, which is made of text and position.
    const QString key = (reroror ? QStringLiteral("ru_") : QStringLiteral("zh_")) + QString::number(position);
    card->setObjectName(key);
    m_cards.insert(key, card);
    return card;
}

// Needs game data to be present; buildContent checks that before calling.
QWidget *MatchingStage::_buildMatchingArea(bool isDark)
{
    const MatchingGamePtr data = controller().matchingHelper().gameData();
    auto *area = new QWidget;
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(16);
    for (const bool reroror : { true, false }) {
        auto *column = new QVBoxLayout;
        column->setSpacing(10);
        column->addWidget(
            _buildColumnLabel(reroror ? QStringLiteral("俄语单词") : QStringLiteral("中文释义"), reroror, isDark));
        const QList<int> &order = reroror ? data->rerororOrder : data->chineseOrder;
        for (int k = 0; k < order.size(); ++k) {
            // k is the position a tap reports, order.at(k) the pair shown there. Each order entry
            // must therefore be a valid index into pairs.
            const MatchingPair &pair = data->pairs.at(order.at(k));
            column->addWidget(_buildWordCard(reroror ? pair.reroror : pair.chinese, reroror, k, isDark));
        }
        column->addStretch(1);
        row->addLayout(column, 1);
    }
    return area;
}

QWidget *MatchingStage::_buildProgress(bool isDark)
{
    const MatchingGamePtr data = controller().matchingHelper().gameData();
    const QPair<int, int> progress = progressOf(*data);
    // A game with no pairs has 0 of 0 joined, and the second test keeps it from counting as
    // finished.
    const bool done = progress.first == progress.second && progress.second > 0;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("matchingProgress"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the rule to the panel; without a selector it would also apply to
    // the labels inside.
    panel->setStyleSheet(QStringLiteral(
        "#matchingProgress { background: %1; border-top-left-radius: 22px; border-top-right-radius: 22px; }")
                             .arg(DesignTokens::cardColor(isDark).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 14, 20, 18);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->addWidget(new GlyphIcon(done ? Icons::check_circle : Icons::trending_up, 20,
        done ? ProgressiveStagePalette::green() : DesignTokens::primary(), panel));
    auto *title = new QLabel(done ? QStringLiteral("恭喜！配对完成") : QStringLiteral("配对进度"));
    title->setObjectName(QStringLiteral("progressTitle"));
    AppFont::setScaledFont(title, 15, QFont::Bold);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, done ? ProgressiveStagePalette::green() : DesignTokens::mainText(isDark));
    title->setPalette(tp);
    heading->addWidget(title, 1);
    auto *counter = new QLabel(QStringLiteral("%1 / %2").arg(progress.first).arg(progress.second));
    counter->setObjectName(QStringLiteral("progressCounter"));
    AppFont::setScaledFont(counter, 15, QFont::Bold);
    heading->addWidget(counter);
    column->addLayout(heading);
    auto *track = new QWidget;
    track->setObjectName(QStringLiteral("progressTrack"));
    track->setFixedHeight(10);
    track->setAttribute(Qt::WA_StyledBackground);
    // Guards the division when there are no pairs.
    const double fraction = progress.second ? double(progress.first) / progress.second : 0;
    const QString fill
        = done ? ProgressiveStagePalette::green().name(QColor::HexArgb) : DesignTokens::primary().name(QColor::HexArgb);
    const QString faint = DesignTokens::divider(isDark).name(QColor::HexArgb);
    const double stop = std::clamp(fraction, 0.0, 1.0);
    // The bar is one gradient with a hard edge, made by two stops 0.0001 apart. With 2 of 5
    // joined, the fill runs from 0 to 0.4000 and the faint colour from 0.4001 to 1. Four decimals
    // are needed, since fewer would round the two stops together. With nothing joined there is no
    // fill to draw, so the track is plain.
    track->setStyleSheet(stop <= 0
            ? QStringLiteral("#progressTrack { background: %1; border-radius: 5px; }").arg(faint)
            : QStringLiteral("#progressTrack { border-radius: 5px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                             "stop:0 %1, stop:%2 %1, stop:%3 %4, stop:1 %4); }")
                  .arg(fill, QString::number(stop, 'f', 4), QString::number(std::min(1.0, stop + 0.0001), 'f', 4),
                      faint));
    // Keeps the unrounded fraction readable from the widget, as the style sheet holds it only as
    // rounded text.
    track->setProperty("fraction", fraction);
    column->addWidget(track);
    return panel;
}

// The width flag is ignored: narrow and wide screens get the same two columns.
QWidget *MatchingStage::buildContent(bool)
{
    // Comes first, before the early return too, so that a pending shake frame finds no card from
    // the previous content.
    m_cards.clear();
    const MatchingGamePtr data = controller().matchingHelper().gameData();
    if (!data)
        return _buildLoadingState();
    const bool dark = DesignTokens::isDark();
    auto *screen = new QWidget;
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader(dark));
    // Only the cards scroll. The stretch of 1 gives them the height left over by the header and
    // the progress panel.
    column->addWidget(makeTransparentScrollArea(_buildMatchingArea(dark)), 1);
    column->addWidget(_buildProgress(dark));
    return screen;
}
