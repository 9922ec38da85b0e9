/*
 * Shows the matching game as two columns of cards with a progress panel below. The game state
 * lives in the controller's matching helper; a change to the game or to either selection rebuilds
 * the screen, and taps go back to the controller by display position. As a rebuild replaces the
 * widgets, the stage remembers the looks last shown and the progress bar, so that new widgets can
 * animate from the old state. A wrong match arrives separately through a callback and shakes the
 * two cards, which are found by their position keys.
 */
#include "modules/progressive_learning/stages/matching_stage.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/observable.h"
#include "global/services/haptic_feedback_service.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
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
#include <QVariantAnimation>

#include <utility>

namespace {

/// The colours of a card look.
struct MatchingCardColours {
    QColor fill;
    QColor border;
    QColor text;
    qreal borderWidth = 2;
};

// Plain cards use the neutral theme colours and a 1.2 border. Every other look derives from one
// colour: a 12% tint as fill, the full colour for text, and a border 2 wide. Only the selected
// look depends on the column.
MatchingCardColours matchingCardColours(MatchingStage::CardLook look, bool reroror, bool dark)
{
    namespace P = ProgressiveStagePalette;
    QColor colour;
    switch (look) {
    case MatchingStage::CardLook::correct:
        colour = P::green();
        break;
    case MatchingStage::CardLook::wrong:
        colour = P::red();
        break;
    case MatchingStage::CardLook::selected:
        colour = reroror ? DesignTokens::primary() : DesignTokens::secondary();
        break;
    case MatchingStage::CardLook::plain:
        return { DesignTokens::cardColor(dark), DesignTokens::divider(dark), DesignTokens::mainText(dark), 1.2 };
    }
    return { withOpacity(colour, 0.12), colour, colour, 2 };
}

IconName matchingCardIcon(MatchingStage::CardLook look)
{
    switch (look) {
    case MatchingStage::CardLook::correct:
        return Icons::check_circle;
    case MatchingStage::CardLook::wrong:
        return Icons::cancel;
    case MatchingStage::CardLook::selected:
        return Icons::touch_app;
    case MatchingStage::CardLook::plain:
        break;
    }
    // Plain has no icon; paintEvent tests this with isNull() and then gives the text the wider
    // box.
    return {};
}

/// One word card; its look comes from the game (blended in from the look it had before), its
/// shift from the shake.
class MatchingCard : public QWidget {
public:
    MatchingCard(const QString &text, bool reroror, MatchingStage::CardLook look, MatchingStage::CardLook from,
        bool dark, std::function<void()> onTap)
        : m_text(text), m_reroror(reroror), m_look(look), m_from(from), m_dark(dark), m_onTap(std::move(onTap))
    {
        setMinimumHeight(56);
        setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
        const bool strong = look != MatchingStage::CardLook::plain;
        AppFont::setScaledFont(this, reroror ? 16 : 14, strong ? QFont::ExtraBold : QFont::DemiBold);
        if (reroror) {
            QFont f = font();
            f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            setFont(f);
        }
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // With equal looks m_progress keeps its initial 1 and the card is painted in its final
        // look at once. Otherwise it starts at 0, so the first paint still shows the old look and
        // the change is seen as a blend.
        if (from != look) {
            m_progress = 0;
            auto *blend = new QVariantAnimation(this);
            blend->setObjectName(QStringLiteral("cardBlend"));
            blend->setDuration(MatchingStage::cardBlendMs);
            blend->setStartValue(0.0);
            blend->setEndValue(1.0);
            connect(blend, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_progress = v.toDouble();
                update();
            });
            blend->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    QSize sizeHint() const override { return { 160, heightForWidth(160) }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Up to three lines of text, then an ellipsis.
        const int textWidth = std::max(40, width - 2 - 14 - 40);
        // The text width leaves out 2 for the inset of the card, 14 on the left and 40 on the
        // right, the same margins paintEvent uses for a card with an icon. At width 160 that
        // leaves 104. The icon's room is reserved even on cards without one.
        const QRect box = fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWrapAnywhere, m_text);
        // With a line spacing of 20, a text of three or more lines gives 60 + 20 = 80, while a
        // single line gives about 40 and is raised to the minimum of 56.
        return std::max(56, std::min(box.height(), fontMetrics().lineSpacing() * 3) + 20);
    }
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
        const MatchingCardColours from = matchingCardColours(m_from, m_reroror, m_dark);
        const MatchingCardColours to = matchingCardColours(m_look, m_reroror, m_dark);
        const qreal t = m_progress;
        const IconName icon = matchingCardIcon(m_look);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Only the painting moves. The widget keeps its geometry, so the layout and the area that
        // takes taps stay still during a shake.
        painter.translate(m_shift, 0);
        // The outline is drawn centred on the path, so a pen 2 wide reaches 1 beyond it. The inset
        // of 1 keeps that half inside the widget.
        const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(card, 14, 14);
        painter.fillPath(path, P::blend(from.fill, to.fill, t));
        painter.setPen(
            QPen(P::blend(from.border, to.border, t), from.borderWidth + (to.borderWidth - from.borderWidth) * t));
        painter.drawPath(path);
        // The right margin follows the new look from the first frame of a blend, so the text does
        // not wrap differently halfway through.
        const QRectF textBox = card.adjusted(14, 6, icon.isNull() ? -14 : -40, -6);
        painter.setFont(font());
        painter.setPen(P::blend(from.text, to.text, t));
        TextPaint::draw(
            painter, textBox, Qt::AlignVCenter | Qt::AlignLeft, elided(int(textBox.width()), int(textBox.height())));
        if (!icon.isNull()) {
            // The icon of the new look fades in with the blend. The icon of the old look is not
            // painted at all.
            painter.setOpacity(t);
            AppIcon::paint(painter, icon, QRectF(card.right() - 32, card.center().y() - 10, 20, 20), to.border);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A tap counts on release and only inside the card, so dragging off it cancels. The
        // handler is empty for correctly joined cards, which therefore ignore taps.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    // The second press of a quick pair arrives here. Its release still reaches mouseReleaseEvent,
    // so two fast clicks count as two taps.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    /// The text wrapped (at spaces, else anywhere) into at most three lines, the last one elided.
    QString elided(int width, int height) const
    {
        const QFontMetrics metrics = fontMetrics();
        // The number of lines that fit the box, from 1 to 3: a height of 50 with a spacing of 20
        // gives 2. The maximum guards the division against a spacing of zero.
        const int lines = std::clamp(height / std::max(1, metrics.lineSpacing()), 1, 3);
        QStringList out;
        QString rest = m_text;
        while (!rest.isEmpty() && out.size() < lines) {
            // The last permitted line receives everything that is left, and elidedText shortens it
            // only if it is too wide.
            if (out.size() == lines - 1) {
                out << metrics.elidedText(rest, Qt::ElideRight, width);
                break;
            }
            // The piece starts as the whole rest and loses one character at a time until it fits.
            // It never gets shorter than one character, so the outer loop advances even in a box
            // narrower than a single glyph.
            int cut = int(rest.size());
            while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > width)
                --cut;
            // When text remains, the break moves back to just after the last space. For "red green
            // blue" with 7 characters fitting, the space at 3 gives a cut of 4: the line is "red"
            // and the rest starts at "green". Without a space after the first character the cut
            // stays where it is, inside the word.
            const int space = int(rest.left(cut).lastIndexOf(QLatin1Char(' ')));
            if (cut < rest.size() && space > 0)
                cut = space + 1;
            out << rest.left(cut).trimmed();
            rest = rest.mid(cut);
        }
        return out.join(QLatin1Char('\n'));
    }

    QString m_text;
    bool m_reroror;
    MatchingStage::CardLook m_look;
    MatchingStage::CardLook m_from;
    bool m_dark;
    std::function<void()> m_onTap;
    double m_shift = 0;
    qreal m_progress = 1;
};

/// The 10-pixel progress bar: a faint track and the filled part, which glides to a new fraction.
class MatchingProgressBar : public QWidget {
public:
    // The bar starts at `from` and glides to `to`. The "fraction" property holds the target from
    // the start, while value() reports what is being drawn at the moment. Equal values need no
    // animation, since m_value is already at the target.
    MatchingProgressBar(double from, double to, const QColor &fill, const QColor &track)
        : m_value(from), m_fill(fill), m_track(track)
    {
        setObjectName(QStringLiteral("progressTrack"));
        setFixedHeight(10);
        setProperty("fraction", to);
        if (from != to) {
            auto *glide = new QVariantAnimation(this);
            glide->setObjectName(QStringLiteral("progressGlide"));
            glide->setDuration(MatchingStage::progressGlideMs);
            glide->setEasingCurve(QEasingCurve::OutCubic);
            glide->setStartValue(from);
            glide->setEndValue(to);
            connect(glide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_value = v.toDouble();
                update();
            });
            glide->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bar = QRectF(rect());
        QPainterPath track;
        track.addRoundedRect(bar, 5, 5);
        painter.fillPath(track, m_track);
        const double fraction = std::clamp(m_value, 0.0, 1.0);
        // At zero only the track is painted.
        if (fraction <= 0)
            return;
        QPainterPath filled;
        filled.addRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fraction, bar.height()), 5, 5);
        painter.fillPath(filled, m_fill);
    }

private:
    double m_value;
    QColor m_fill;
    QColor m_track;
};

} // namespace

MatchingStage::MatchingStage(ProgressiveLearningController &controller, QWidget *parent)
    : ProgressiveStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("MatchingStage"));
    ProgressiveMatchingHelper &game = controller.matchingHelper();
    // Selections are watched as well as the game, since the looks of the cards depend on both. The
    // first build below reads the same state directly.
    watch({ game.gameData.notifier(), game.selectedRerororKey.notifier(), game.selectedChineseKey.notifier() });
    QPointer<MatchingStage> self = this;
    // The controller calls this with display positions, not pair indices. The guarded pointer
    // makes a call that comes after the stage is gone do nothing.
    controller.setOnWrongMatchCallback([self](int r, int c) {
        if (self)
            self->_handleWrongMatch(r, c);
    });
    rebuild();
}

MatchingStage::~MatchingStage()
{
    // The callback belongs to this stage, so it is taken off the controller, which may go on
    // living without the screen.
    controller().setOnWrongMatchCallback({});
}

// Works out a card's look from the game alone. `position` is the slot in the column, and the order
// list translates it to a pair index: with an order of {2, 0, 1}, slot 0 shows pair 2. A join
// outranks a selection, and a position outside the column gives plain.
MatchingStage::CardLook MatchingStage::lookOf(
    const MatchingGameData &game, bool reroror, int position, const QString &selectedKey)
{
    const QList<int> &order = reroror ? game.rerororOrder : game.chineseOrder;
    if (position < 0 || position >= order.size())
        return CardLook::plain;
    const int pair = order.at(position);
    std::optional<bool> joined;
    for (const QPair<int, int> &m : game.matches) {
        // A match stores the pair index of the left card first and of the right card second, so
        // each column compares its own half.
        if ((reroror && m.first == pair) || (!reroror && m.second == pair)) {
            joined = game.isCorrectJoin(m.first, m.second);
            break;
        }
    }
    if (joined)
        return *joined ? CardLook::correct : CardLook::wrong;
    const MatchingPair &p = game.pairs.at(pair);
    // The key is the card's text, a bar and its position, and must have the same form as the
    // helper's selected key. The position keeps two cards with equal text apart.
    const QString key = (reroror ? p.reroror : p.chinese) + QLatin1Char('|') + QString::number(position);
    return key == selectedKey ? CardLook::selected : CardLook::plain;
}

// Counts correct joins only. With 5 pairs, 3 of them joined and one of those wrong, the result is
// {2, 5}.
QPair<int, int> MatchingStage::progressOf(const MatchingGameData &game)
{
    const int n = int(game.pairs.size());
    int count = 0;
    for (int r = 0; r < n; ++r) {
        // A negative index stands for a card that is not joined yet.
        const int c = game.matchOf(r);
        if (c >= 0 && game.isCorrectJoin(r, c))
            ++count;
    }
    return { count, n };
}

// Maps the eased progress to pixels. The shift shrinks as v grows and changes side at one half:
// 0.25 gives 6 to the right, 0.5 gives 4 to the left, and 1 gives none. The easing curve also
// swings below zero, where the card stays in place.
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
    // Finished shakes stay in the map, so the age of an entry decides whether it still counts. An
    // entry exactly shakeMs old is over.
    for (auto it = _shakeControllers.constBegin(); it != _shakeControllers.constEnd(); ++it) {
        if (now - it.value() < shakeMs)
            keys << it.key();
    }
    keys.sort();
    return keys;
}

void MatchingStage::_handleWrongMatch(int rerororPosition, int chinesePosition)
{
    // These keys must match the ones _buildWordCard registers in m_cards, or the shake finds no
    // card.
    _triggerShake(QStringLiteral("ru_%1").arg(rerororPosition));
    _triggerShake(QStringLiteral("zh_%1").arg(chinesePosition));
}

void MatchingStage::_triggerShake(const QString &key)
{
    const qint64 start = fw::Clock::instance().nowMs();
    // The start time also identifies the run. Shaking the same card again overwrites it, and the
    // frames still pending from the earlier run then fail the comparison and stop moving the card.
    _shakeControllers.insert(key, start);
    QPointer<MatchingStage> self = this;
    const QEasingCurve curve(QEasingCurve::InElastic);
    // All frames are queued at once, 16 ms apart, and each carries its own offset in time.
    // Progress thus follows the planned moment of a frame, not the moment it really runs.
    for (int ms = 0; ms <= shakeMs; ms += 16) {
        fw::Clock::instance().singleShot(ms, this, [self, key, start, ms, curve] {
            if (!self || self->_shakeControllers.value(key) != start)
                return;
            // The card is looked up anew in each frame because a rebuild may have replaced it
            // meanwhile; the shake then carries on with the new widget. The cast holds because
            // _buildWordCard puts only MatchingCard objects into the map.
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
    // Haptic feedback is optional: without the service the tap is still passed on.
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
    // HexArgb keeps the alpha part of the colour, without which the 80% end of the gradient would
    // turn opaque.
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

QWidget *MatchingStage::_buildWordCard(const QString &text, bool reroror, int position, bool isDark)
{
    const ProgressiveMatchingHelper &game = controller().matchingHelper();
    const MatchingGamePtr data = game.gameData();
    const QString selected = reroror ? game.selectedRerororKey() : game.selectedChineseKey();
    const CardLook look = data ? lookOf(*data, reroror, position, selected) : CardLook::plain;
    QPointer<MatchingStage> self = this;
    std::function<void()> tap;
    // Only a correct join takes the tap away. Wrongly joined cards stay tappable, and a card
    // without a handler also shows the plain arrow cursor.
    if (look != CardLook::correct)
        tap = [self, position, reroror] {
            if (self)
                self->_handleCardTap(position, reroror);
        };
    const QString key = (reroror ? QStringLiteral("ru_") : QStringLiteral("zh_")) + QString::number(position);
    // The text is part of this key, so a different word at the same position in a new game does
    // not blend from the look of the earlier one.
    const QString lookKey = key + QLatin1Char('|') + text;
    // A card not seen in the last build falls back to its present look, which means no blend. New
    // looks go to m_nextLooks so that m_shownLooks stays unchanged while the other cards are still
    // reading it.
    const CardLook from = m_shownLooks.value(lookKey, look);
    m_nextLooks.insert(lookKey, look);
    auto *card = new MatchingCard(text, reroror, look, from, isDark, tap);
    card->setObjectName(key);
    m_cards.insert(key, card);
    return card;
}

QWidget *MatchingStage::_buildMatchingArea(bool isDark)
{
    // The game is used without a null test here and in _buildProgress; buildContent calls both
    // only after checking it.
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
        // k is the display slot and becomes the card's position, while order.at(k) picks the pair.
        // Taps, selection keys and shakes all work with the slot.
        for (int k = 0; k < order.size(); ++k) {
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
    // The second condition keeps a game without pairs, 0 of 0, from being announced as complete.
    const bool done = progress.first == progress.second && progress.second > 0;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("matchingProgress"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and the rounded corners to the panel, so the labels
    // inside do not inherit them.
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
    const double fraction = progress.second ? double(progress.first) / progress.second : 0;
    // The new bar starts from what the old one was drawing, even in the middle of a glide. If the
    // old bar had reached 0.3 on its way to 0.4 and the target is now 0.6, the new one runs from
    // 0.3 to 0.6. Without an old bar it appears at its target.
    const double from = m_progressBar ? static_cast<MatchingProgressBar *>(m_progressBar.data())->value() : fraction;
    auto *track = new MatchingProgressBar(from, fraction,
        done ? ProgressiveStagePalette::green() : DesignTokens::primary(), DesignTokens::divider(isDark));
    m_progressBar = track;
    column->addWidget(track);
    return panel;
}

QWidget *MatchingStage::buildContent(bool)
{
    // The pointers refer to the cards of the previous build, and pending shake frames look cards
    // up here, so they are dropped before new ones are registered.
    m_cards.clear();
    const MatchingGamePtr data = controller().matchingHelper().gameData();
    if (!data) {
        // Without a game the remembered state is dropped too, so the next game starts with neither
        // a blend nor a glide left over from this one.
        m_progressBar = nullptr;
        m_shownLooks.clear();
        return _buildLoadingState();
    }
    const bool dark = DesignTokens::isDark();
    auto *screen = new QWidget;
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader(dark));
    // Only the card area scrolls and takes the spare height; the header and the progress panel
    // stay in view.
    column->addWidget(makeTransparentScrollArea(_buildMatchingArea(dark)), 1);
    column->addWidget(_buildProgress(dark));
    // Runs after the cards are built, since they read the old looks and collect the new ones. The
    // exchange also empties m_nextLooks, so keys of cards that are gone do not pile up.
    m_shownLooks = std::exchange(m_nextLooks, {});
    return screen;
}
