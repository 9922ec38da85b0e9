/*
 * Draws one adventure game and passes the player's taps and keys to its controller; it holds no
 * game rules. The constructor builds the fixed parts once and connects them to the controller's
 * observables, and from then on each change comes back as a signal. A new word rebuilds the whole
 * body of the question panel, while changes to the options, the answer state or the time left only
 * refresh what that body already holds. Clicks and keys both end in the controller's `attack`,
 * whose results return through the same observables. The shake moves the whole column, app bar
 * included, by an offset that is also kept when the page is resized.
 */
#include "modules/word_games/pages/adventure/adventure_game_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/word_games/pages/adventure/adventure_game_controller.h"
#include "modules/word_games/pages/adventure/widgets/game_entity_widget.h"
#include "modules/word_games/pages/small_game_frame.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_style.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/loading_animation.h"
#include "widgets/unified_app_bar_button.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using WordGamesStyle::withAlpha;

// Two quadratic curves meet at the middle of the width, and the corners below close the shape. A
// curve passes its control point at a distance: with h = 400 the left hill peaks at y = 280, not
// at its control's 240, and the dip on the right is at 350 when x is 0.75 w. All points are shares
// of the size, so the ground scales with the area.
void AdventureGamePage::_BackgroundPainter::paint(QPainter &p, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path(QPointF(0, 0.8 * h));
    path.quadTo(QPointF(0.25 * w, 0.6 * h), QPointF(0.5 * w, 0.8 * h));
    path.quadTo(QPointF(0.75 * w, h), QPointF(w, 0.7 * h));
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(isDarkMode ? withAlpha(WordGamesStyle::white(), 0.05) : withAlpha(DesignTokens::primary(), 0.1));
    p.drawPath(path);
}

// The battle area: the ground, the monster at the top right, the hero at the bottom left, the
// combo at the top left.
class AdventureGamePage::BattleArea : public QWidget {
public:
    BattleArea(bool dark, GameEntityWidget *hero, GameEntityWidget *monster, QLabel *combo)
        : m_dark(dark), m_hero(hero), m_monster(monster), m_combo(combo)
    {
        // Parenting has to come before anything calls `setVisible(true)` on the combo label, since
        // a visible widget without a parent opens as a window of its own. The order also sets the
        // stacking: the combo comes last and lies over the figures.
        for (QWidget *w :
            { static_cast<QWidget *>(hero), static_cast<QWidget *>(monster), static_cast<QWidget *>(combo) })
            w->setParent(this);
    }
    void setDark(bool dark)
    {
        m_dark = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        _BackgroundPainter(m_dark).paint(p, QSizeF(size()));
    }
    void resizeEvent(QResizeEvent *) override
    {
        // The figures stand 40 px from their edges; their widgets reach further, for the motion.
        m_monster->move(width() - 40 - GameEntityWidget::padding - GameEntityWidget::figureWidth, 40);
        // Starting the widget `padding` px further left puts the figure inside it at x = 40.
        m_hero->move(40 - GameEntityWidget::padding, height() - 40 - GameEntityWidget::figureHeight);
        // No layout manages these children, so the label has to be given its size by hand. It
        // keeps its top left corner when the text changes later and grows to the right and down.
        m_combo->adjustSize();
        m_combo->move(20, 20);
    }

private:
    bool m_dark;
    GameEntityWidget *m_hero;
    GameEntityWidget *m_monster;
    QLabel *m_combo;
};

namespace {

// The countdown bar: filled to the share of time left, red below 30 %.
class CountdownBar : public QWidget {
public:
    explicit CountdownBar(AdventureGameController *c) : m_c(c) { setFixedHeight(4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The pointer turns null when the controller is destroyed, and the bar then paints
        // nothing.
        if (!m_c)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(WordGamesStyle::grey(), 0.2));
        p.drawRoundedRect(QRectF(rect()), 2, 2);
        // The clamp keeps the bar inside the widget whatever the controller reports. On a bar 200
        // px wide, 0.25 fills 50 px in red; exactly 0.3 fills 60 px and still has the primary
        // colour.
        const double left = qBound(0.0, m_c->timeLeft(), 1.0);
        p.setBrush(left >= 0.3 ? DesignTokens::primary() : WordGamesStyle::red());
        p.drawRoundedRect(QRectF(0, 0, width() * left, height()), 2, 2);
    }

private:
    QPointer<AdventureGameController> m_c;
};

} // namespace

// An answer button: a rounded card whose colours move to each new state over `lookMs`.
class AdventureGamePage::OptionButton : public QPushButton {
public:
    static constexpr int lookMs = 200;
    static constexpr int maxLines = 3;

    // The blend calls back for a repaint, and `paintEvent` then reads the look of that moment from
    // `m_look`.
    OptionButton() : m_look(this, lookMs, [this] { update(); })
    {
        setObjectName(QStringLiteral("adventureOption"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(48);
        setFont(AppFont::font(16, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
    }
    /// The look of the option's state; a new question's buttons take their first look at once.
    void setLook(const ElementLook &look, bool animated = true) { m_look.setLook(look, animated); }
    ElementLook shownLook() const { return m_look.shown(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ElementLook look = m_look.shown();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The larger inset at the bottom leaves room for the shade, which is drawn 2 px lower. In
        // a button 48 px high the card spans y 1 to 45 and the shade 3 to 47, so neither is
        // clipped.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
        // Elevation 2: a soft shade under the card, fading with its fill.
        if (look.fill.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(WordGamesStyle::black(), 0.08 * look.fill.alphaF()));
            p.drawRoundedRect(box.translated(0, 2), 12, 12);
        }
        p.setBrush(look.fill);
        if (look.border.alpha() > 0)
            p.setPen(QPen(look.border, 1));
        else
            p.setPen(Qt::NoPen);
        // A 1 px pen is centred on its path, so the half pixel inset puts the border on whole
        // pixels and keeps it inside the card.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        if (text().isEmpty())
            return;
        p.setPen(look.text);
        p.setFont(font());
        const QRectF area = box.adjusted(8, 6, -8, -6);
        TextPaint::draw(p, area, Qt::AlignCenter | Qt::TextWordWrap, _fitted(area));
    }

private:
    // At most three lines; the rest is cut with an ellipsis.
    QString _fitted(const QRectF &area) const
    {
        const QFontMetricsF metrics(font());
        const QString full = text();
        // The extra 1 absorbs fractions in the measured height. With a line spacing of 20 the
        // limit is 61: three lines measure about 60 and pass, four measure about 80 and are cut.
        const qreal limit = metrics.lineSpacing() * maxLines + 1;
        if (metrics.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, full).height() <= limit)
            return full;
        QString cut = full;
        // Drops one character at a time and measures again with the ellipsis, so the first
        // candidate that fits is also the longest. This runs on each paint of a text that is too
        // long.
        while (cut.size() > 1) {
            cut.chop(1);
            const QString candidate = cut + QStringLiteral("…");
            if (metrics.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, candidate).height() <= limit)
                return candidate;
        }
        // Reached when not even one character with an ellipsis fits, or when the text is a single
        // character that is too tall: that character is drawn alone.
        return cut;
    }

    ElementLookBlend m_look;
};

AdventureGamePage::AdventureGamePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdventureGamePage"));
    fw::Container &container = fw::Container::instance();
    // The container takes the controller from the factory's unique_ptr, so it is not a child of
    // this page. The lambdas below therefore go through `m_controller`, a QPointer that turns null
    // if the controller is destroyed, and test it; the raw `c` serves only while the constructor
    // runs.
    m_controller
        = &container.putOrFind<AdventureGameController>([] { return std::make_unique<AdventureGameController>(); });
    m_dark = DesignTokens::isDark();
    AdventureGameController *c = m_controller;

    // The column sits in a host without a layout, so the shake can move it sideways.
    m_host = new QWidget;
    m_column = new QWidget(m_host);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_badge = GameUi::label(QString(), 14, QFont::Bold, WordGamesStyle::deepOrange());
    m_badge->setObjectName(QStringLiteral("adventureBadge"));
    m_badge->setContentsMargins(10, 4, 10, 4);
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(WordGamesStyle::lightAmber().name()));
    auto *restart = new UnifiedAppBarButton(
        Icons::refresh,
        [this] {
            if (m_controller)
                fw::fireAndForget(m_controller->startNewGame(), QStringLiteral("AdventureGamePage.restart"));
        },
        QStringLiteral("重新开始"));
    restart->setObjectName(QStringLiteral("adventureRestart"));
    column->addWidget(AppBarFactory::standard(QStringLiteral("俄语大冒险"), { m_badge, restart }));

    // The controller's unique_ptr stays the hero's owner: the empty deleter keeps the widget's
    // shared_ptr from deleting the hero a second time. The monster is truly shared, and a new one
    // reaches its widget through `setEntity` below.
    m_hero = new GameEntityWidget(std::shared_ptr<GameEntity>(c->hero.get(), [](GameEntity *) {}), true);
    m_monster = new GameEntityWidget(c->monster(), false);
    m_combo = GameUi::label(QString(), 24, QFont::Bold, WordGamesStyle::orange());
    m_combo->setObjectName(QStringLiteral("adventureCombo"));
    QFont comboFont = m_combo->font();
    comboFont.setItalic(true);
    m_combo->setFont(comboFont);
    auto *shadow = new QGraphicsDropShadowEffect(m_combo);
    shadow->setBlurRadius(6);
    shadow->setOffset(1, 2);
    shadow->setColor(withAlpha(WordGamesStyle::black(), 0.35));
    m_combo->setGraphicsEffect(shadow);
    m_battle = new BattleArea(m_dark, m_hero, m_monster, m_combo);
    m_battle->setObjectName(QStringLiteral("battleArea"));
    // The stretch factors 4 and 5 split the height under the app bar: of 900 px the battle area
    // gets 400 and the panel 500, as long as their minimum sizes allow it.
    column->addWidget(m_battle, 4);

    m_panel = new GameUi::Card;
    m_panel->setObjectName(QStringLiteral("questionPanel"));
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(20, 20, 20, 28);
    column->addWidget(m_panel, 5);

    // The host has no layout to resize the column, so the page watches the host's resize events
    // and does it in `_placeColumn`.
    m_host->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(m_host));

    auto refreshBadge = [this] {
        if (!m_controller)
            return;
        m_badge->setText(QStringLiteral("Lv.%1 | 得分: %2").arg(m_controller->level()).arg(m_controller->score()));
    };
    // The signals report only later changes, so the text is filled once by hand; the same goes for
    // the combo and the panel.
    refreshBadge();
    connect(c->level.notifier(), &fw::ObservableNotifier::changed, this, refreshBadge);
    connect(c->score.notifier(), &fw::ObservableNotifier::changed, this, refreshBadge);
    auto refreshCombo = [this] {
        if (!m_controller)
            return;
        const int combo = m_controller->combo();
        m_combo->setText(combo >= 2 ? QStringLiteral("COMBO x%1!").arg(combo) : QString());
        // A single hit is not yet a combo: 0 and 1 hide the label, 2 shows "COMBO x2!".
        m_combo->setVisible(combo >= 2);
        m_combo->adjustSize();
    };
    refreshCombo();
    connect(c->combo.notifier(), &fw::ObservableNotifier::changed, this, refreshCombo);
    connect(c->monster.notifier(), &fw::ObservableNotifier::changed, this, [this] {
        if (m_controller)
            m_monster->setEntity(m_controller->monster());
    });
    connect(c->currentWord.notifier(), &fw::ObservableNotifier::changed, this, [this] { _rebuildPanel(); });
    // Options that change after the word still reach the buttons this way, without building the
    // panel again.
    fw::bindView(this,
        { c->options.notifier(), c->wrongIndexes.notifier(), c->isAnswered.notifier(), c->correctIndex.notifier() },
        [this] { _refreshOptions(); });
    connect(c->timeLeft.notifier(), &fw::ObservableNotifier::changed, this, [this] { _refreshCountdown(); });
    if (c->shakeController)
        connect(c->shakeController, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            // For example 0 gives 0 px, 0.26 gives -3 after rounding, 0.5 gives -5 and 1 gives
            // -10.
            const double v = value.toDouble();
            // Right while v mod 2 is 0, left otherwise: a hit leaves the screen up to 10 px left.
            m_shakeOffset = int(std::lround(std::fmod(v, 2.0) == 0.0 ? 10 * v : -10 * v));
            _placeColumn();
        });
    _rebuildPanel();
    // Runs after the panel is built, so the first buttons exist and get their theme colours
    // without a blend.
    _applyLook();
    GameUi::followTheme(this, [this](bool dark) {
        // Has to be set before `_applyLook`, which reads it for every colour, the options'
        // included.
        m_dark = dark;
        _applyLook();
    });
}

void AdventureGamePage::_applyLook()
{
    m_battle->setDark(m_dark);
    // The header holds the panel as a plain QWidget; the cast is valid because the constructor
    // creates it as a `GameUi::Card`.
    static_cast<GameUi::Card *>(m_panel)->setLook(
        m_dark ? WordGamesStyle::darkSlate() : WordGamesStyle::white(), Qt::transparent, 0, 24);
    _refreshOptions(false);
}

QString AdventureGamePage::badgeText() const
{
    return m_badge->text();
}

QString AdventureGamePage::comboText() const
{
    // `isVisible` also depends on the parents, so this is empty for a page that is not on screen,
    // even with a combo of 3.
    return m_combo->isVisible() ? m_combo->text() : QString();
}

void AdventureGamePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Key presses go to the focused widget, so without this the answer keys would not work until
    // the page was clicked or tabbed to.
    setFocus();
}

void AdventureGamePage::keyPressEvent(QKeyEvent *event)
{
    // Passing the number of options bounds the index, and -1 stands for no answer, also when the
    // controller is gone. Such keys go to the base class, so that parent widgets can still handle
    // them.
    const int index = m_controller ? GameKeys::optionIndex(event, int(m_controller->options().size())) : -1;
    if (index < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    fw::fireAndForget(m_controller->attack(index), QStringLiteral("AdventureGamePage.key"));
}

bool AdventureGamePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        _placeColumn();
    // The base class returns false, so the host still receives its own resize event.
    return QWidget::eventFilter(watched, event);
}

void AdventureGamePage::_placeColumn()
{
    // The column keeps the host's full size and is only moved: at an offset of -10 in a host 400
    // px wide it spans -10 to 390, and the background shows in the strip on the right.
    if (m_column && m_host)
        m_column->setGeometry(m_shakeOffset, 0, m_host->width(), m_host->height());
}

void AdventureGamePage::_rebuildPanel()
{
    if (m_panelBody) {
        m_panelLayout->removeWidget(m_panelBody);
        m_panelBody->hide();
        // Deletion waits for the event loop, so a handler of an old button that is still running
        // can finish. Until then the old body is hidden and out of the layout, and does not show
        // beside the new one.
        m_panelBody->deleteLater();
    }
    // These point into the old body and must be cleared before the early return below. With no
    // word there are no buttons and no bar, and the refresh methods then find nothing to touch.
    m_optionButtons.clear();
    m_countdown = nullptr;
    m_panelBody = new QWidget;
    m_panelLayout->addWidget(m_panelBody);
    auto *col = new QVBoxLayout(m_panelBody);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!m_controller || !m_controller->currentWord()) {
        col->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
        return;
    }
    QLabel *heading = GameUi::label(QStringLiteral("怪物正在念咒语..."), 14, QFont::Normal, WordGamesStyle::grey());
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    col->addSpacing(8);
    m_countdown = new CountdownBar(m_controller);
    m_countdown->setObjectName(QStringLiteral("countdownBar"));
    col->addWidget(m_countdown);
    col->addSpacing(16);
    QLabel *word = GameUi::label(m_controller->currentWord()->word, 32, QFont::Bold, DesignTokens::primary());
    word->setObjectName(QStringLiteral("adventureWord"));
    word->setAlignment(Qt::AlignCenter);
    col->addWidget(word);
    col->addSpacing(24);
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    // There are four buttons however many options exist, so the grid keeps its shape. Button `i`
    // answers with option `i`: 0 and 1 form the top row, 2 and 3 the bottom one.
    for (int i = 0; i < 4; ++i) {
        auto *b = new OptionButton;
        // No check of the answer state happens here or in the key handler; whether a pick counts
        // is left to `attack`.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (m_controller)
                fw::fireAndForget(m_controller->attack(i), QStringLiteral("AdventureGamePage.attack"));
        });
        grid->addWidget(b, i / 2, i % 2);
        m_optionButtons.append(b);
    }
    col->addLayout(grid, 1);
    _refreshOptions();
}

void AdventureGamePage::_refreshCountdown()
{
    if (m_countdown)
        m_countdown->update();
}

// Uses the controller without a null test, so callers have to make sure it exists, as
// `_refreshOptions` does.
ElementLook AdventureGamePage::_optionLook(int i) const
{
    // First match wins: the right answer once answered, the others once answered, a wrong pick,
    // then the plain card.
    ElementLook look;
    look.borderWidth = 1;
    const QColor border = DesignTokens::getThemeBorderColor(m_dark);
    // With a wrong pick at 2 and the right answer at 0, button 2 is red while the turn is open.
    // Once it is answered, 0 turns green, 2 turns grey without a border, and 1 and 3 turn grey
    // with one.
    const bool wrong = m_controller->wrongIndexes().contains(i);
    if (m_controller->isAnswered() && i == m_controller->correctIndex()) {
        look.fill = WordGamesStyle::green();
        look.text = WordGamesStyle::white();
    } else if (m_controller->isAnswered()) {
        look.fill = m_dark ? WordGamesStyle::darkGrey() : WordGamesStyle::lightGrey();
        look.text = WordGamesStyle::grey();
        look.border = wrong ? QColor(Qt::transparent) : border;
    } else if (wrong) {
        look.fill = WordGamesStyle::red();
        look.text = WordGamesStyle::white();
    } else {
        look.fill = m_dark ? WordGamesStyle::nearBlackSlate() : WordGamesStyle::white();
        look.text = m_dark ? WordGamesStyle::lightText() : WordGamesStyle::darkSlate();
        look.border = border;
    }
    // "No border" fades the border's own colour out rather than through black.
    if (look.border.alpha() == 0)
        look.border = withAlpha(border, 0);
    return look;
}

ElementLook AdventureGamePage::optionLook(int index) const
{
    // While the loading animation shows, the list is empty and every index gets a default look.
    if (index < 0 || index >= m_optionButtons.size())
        return {};
    // The cast holds because `_rebuildPanel` is the only place that fills the list, and it adds
    // only `OptionButton`s.
    return static_cast<OptionButton *>(m_optionButtons[index])->shownLook();
}

void AdventureGamePage::_refreshOptions(bool animated)
{
    if (!m_controller)
        return;
    const QStringList &options = m_controller->options();
    for (int i = 0; i < m_optionButtons.size(); ++i) {
        auto *b = static_cast<OptionButton *>(m_optionButtons[i]);
        // An index beyond the options leaves an empty space of the same size.
        if (i >= options.size()) {
            b->setText(QString());
            b->setLook({}, animated);
            continue;
        }
        // The text changes at once even when the colours blend.
        b->setText(options[i]);
        b->setLook(_optionLook(i), animated);
    }
}
