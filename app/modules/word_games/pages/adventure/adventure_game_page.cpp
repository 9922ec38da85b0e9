#include "modules/word_games/pages/adventure/adventure_game_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/word_games/pages/adventure/adventure_game_controller.h"
#include "modules/word_games/pages/adventure/widgets/game_entity_widget.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_style.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/loading_animation.h"
#include "widgets/unified_app_bar_button.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using WordGamesStyle::withAlpha;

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
        for (QWidget *w :
            { static_cast<QWidget *>(hero), static_cast<QWidget *>(monster), static_cast<QWidget *>(combo) })
            w->setParent(this);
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
        m_monster->move(width() - 40 - m_monster->width(), 40);
        m_hero->move(40 - 20, height() - 40 - m_hero->height());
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
        if (!m_c)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(WordGamesStyle::grey(), 0.2));
        p.drawRoundedRect(QRectF(rect()), 2, 2);
        const double left = qBound(0.0, m_c->timeLeft(), 1.0);
        p.setBrush(left >= 0.3 ? DesignTokens::primary() : WordGamesStyle::red());
        p.drawRoundedRect(QRectF(0, 0, width() * left, height()), 2, 2);
    }

private:
    QPointer<AdventureGameController> m_c;
};

} // namespace

AdventureGamePage::AdventureGamePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdventureGamePage"));
    fw::Container &container = fw::Container::instance();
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
    auto *battle = new BattleArea(m_dark, m_hero, m_monster, m_combo);
    battle->setObjectName(QStringLiteral("battleArea"));
    column->addWidget(battle, 4);

    m_panel = new GameUi::Card;
    m_panel->setObjectName(QStringLiteral("questionPanel"));
    static_cast<GameUi::Card *>(m_panel)->setLook(
        m_dark ? WordGamesStyle::darkSlate() : WordGamesStyle::white(), Qt::transparent, 0, 24);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(20, 20, 20, 28);
    column->addWidget(m_panel, 5);

    m_host->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(m_host));

    auto refreshBadge = [this] {
        if (!m_controller)
            return;
        m_badge->setText(QStringLiteral("Lv.%1 | 得分: %2").arg(m_controller->level()).arg(m_controller->score()));
    };
    refreshBadge();
    connect(c->level.notifier(), &fw::ObservableNotifier::changed, this, refreshBadge);
    connect(c->score.notifier(), &fw::ObservableNotifier::changed, this, refreshBadge);
    auto refreshCombo = [this] {
        if (!m_controller)
            return;
        const int combo = m_controller->combo();
        m_combo->setText(combo >= 2 ? QStringLiteral("COMBO x%1!").arg(combo) : QString());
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
    fw::bindView(this,
        { c->options.notifier(), c->wrongIndexes.notifier(), c->isAnswered.notifier(), c->correctIndex.notifier() },
        [this] { _refreshOptions(); });
    connect(c->timeLeft.notifier(), &fw::ObservableNotifier::changed, this, [this] { _refreshCountdown(); });
    if (c->shakeController)
        connect(c->shakeController, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            const double v = value.toDouble();
            // Right while v mod 2 is 0, left otherwise: a hit leaves the screen up to 10 px left.
            m_shakeOffset = int(std::lround(std::fmod(v, 2.0) == 0.0 ? 10 * v : -10 * v));
            _placeColumn();
        });
    _rebuildPanel();
}

QString AdventureGamePage::badgeText() const
{
    return m_badge->text();
}

QString AdventureGamePage::comboText() const
{
    return m_combo->isVisible() ? m_combo->text() : QString();
}

bool AdventureGamePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        _placeColumn();
    return QWidget::eventFilter(watched, event);
}

void AdventureGamePage::_placeColumn()
{
    if (m_column && m_host)
        m_column->setGeometry(m_shakeOffset, 0, m_host->width(), m_host->height());
}

void AdventureGamePage::_rebuildPanel()
{
    if (m_panelBody) {
        m_panelLayout->removeWidget(m_panelBody);
        m_panelBody->hide();
        m_panelBody->deleteLater();
    }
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
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton;
        b->setObjectName(QStringLiteral("adventureOption"));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setMinimumHeight(48);
        b->setFont(AppFont::font(16, QFont::Bold));
        b->setCursor(Qt::PointingHandCursor);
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

void AdventureGamePage::_refreshOptions()
{
    if (!m_controller)
        return;
    const QStringList &options = m_controller->options();
    const QColor border = DesignTokens::getThemeBorderColor(m_dark);
    for (int i = 0; i < m_optionButtons.size(); ++i) {
        QPushButton *b = m_optionButtons[i];
        if (i >= options.size()) {
            b->setText(QString());
            b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
            continue;
        }
        b->setText(options[i]);
        QColor fill;
        QColor text;
        QColor line = Qt::transparent;
        const bool wrong = m_controller->wrongIndexes().contains(i);
        if (m_controller->isAnswered() && i == m_controller->correctIndex()) {
            fill = WordGamesStyle::green();
            text = WordGamesStyle::white();
        } else if (m_controller->isAnswered()) {
            fill = m_dark ? WordGamesStyle::darkGrey() : WordGamesStyle::lightGrey();
            text = WordGamesStyle::grey();
            line = wrong ? QColor(Qt::transparent) : border;
        } else if (wrong) {
            fill = WordGamesStyle::red();
            text = WordGamesStyle::white();
        } else {
            fill = m_dark ? WordGamesStyle::nearBlackSlate() : WordGamesStyle::white();
            text = m_dark ? WordGamesStyle::lightText() : WordGamesStyle::darkSlate();
            line = border;
        }
        b->setProperty("fillColour", fill);
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; "
                           "padding: 6px; }")
                .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb), line.name(QColor::HexArgb)));
    }
}
