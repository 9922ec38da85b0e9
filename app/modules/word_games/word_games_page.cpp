/*
 * Shows the games hub: an empty state until a wordbook is chosen, then the book's card and a row
 * for each game. The body is not updated in place: _rebuild replaces it from the controller's
 * state after a theme switch or a change of book, mode or source. Taps go the other way: the book
 * controls open the selector, whose choice returns through the observables, and a game row runs
 * openGame, which pushes the game's page only once its words have loaded. The controller is looked
 * up once, at construction, so it must be registered before that.
 */
#include "modules/word_games/word_games_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/word_games/pages/adventure/adventure_game_page.h"
#include "modules/word_games/pages/crossword/crossword_game_page.h"
#include "modules/word_games/pages/match_pairs_game_page.h"
#include "modules/word_games/pages/puzzle_game_page.h"
#include "modules/word_games/pages/word_chain_game_page.h"
#include "modules/word_games/pages/word_spot_game_page.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_icons.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_controller.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using WordGamesStyle::withAlpha;

// The colour paints the icon and, at 10 %, the tile behind it; in full it is the background of the
// row's start label.
struct GameLook {
    IconName icon;
    QColor colour;
};

GameLook gameLookOf(GameType type)
{
    switch (type) {
    case GameType::adventure:
        return { WordGamesIcons::sports_kabaddi, WordGamesStyle::adventure() };
    case GameType::matchPairs:
        return { Icons::link, WordGamesStyle::matchPairs() };
    case GameType::puzzle:
        return { WordGamesIcons::extension, WordGamesStyle::puzzle() };
    case GameType::wordChain:
        return { Icons::all_inclusive, WordGamesStyle::wordChain() };
    case GameType::wordSpot:
        return { WordGamesIcons::find_in_page, WordGamesStyle::wordSpot() };
    case GameType::crossword:
        return { Icons::grid_on, WordGamesStyle::crossword() };
    }
    // Reached by a value with no case above. The switch has no default, so a compiler that warns
    // about unhandled enumerators can point at a game added later.
    return { WordGamesIcons::games, DesignTokens::primary() };
}

// A tag of the wordbook card: its text in its colour on the same colour at 10 %.
QLabel *bookTag(const QString &text, const QColor &colour)
{
    QLabel *l = GameUi::label(text, 11, QFont::DemiBold, colour);
    l->setObjectName(QStringLiteral("wordbookTag"));
    l->setContentsMargins(8, 3, 8, 3);
    l->setAutoFillBackground(false);
    // HexArgb carries the alpha into the style sheet. Plain name() would drop it, and the text
    // would vanish into a background of the same solid colour.
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }")
                         .arg(withAlpha(colour, 0.1).name(QColor::HexArgb)));
    return l;
}

} // namespace

// Sets the order of the rows on the hub as well as their texts. The last number of an entry is how
// many words openGame asks for, so a new game needs an entry here besides its cases in gameLookOf
// and buildGamePage.
const QList<WordGamesPage::GameEntry> &WordGamesPage::gameEntries()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QList<GameEntry> entries{
        { GameType::adventure, QStringLiteral("俄语大冒险"), QStringLiteral("RPG 风格趣味答题"), 30 },
        { GameType::matchPairs, QStringLiteral("连连看"), QStringLiteral("匹配单词与翻译"), 12 },
        { GameType::puzzle, QStringLiteral("单词拼图"), QStringLiteral("重组字母拼单词"), 10 },
        { GameType::wordChain, QStringLiteral("单词接龙"), QStringLiteral("首尾相接考验词汇量"), 15 },
        { GameType::wordSpot, QStringLiteral("单词找茬"), QStringLiteral("找出拼写错误的单词"), 12 },
        { GameType::crossword, QStringLiteral("填词游戏"), QStringLiteral("经典纵横填字谜题"), 20 },
    };
    return entries;
}

WordGamesPage::WordGamesPage(QWidget *parent)
    : QWidget(parent), m_controller(fw::Container::instance().tryFind<WordGamesController>())
{
    setObjectName(QStringLiteral("WordGamesPage"));
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *books = new UnifiedAppBarButton(
        Icons::menu_book,
        [this] {
            if (m_controller)
                fw::fireAndForget(m_controller->openWordbookSelector(), QStringLiteral("WordGamesPage.selector"));
        },
        QStringLiteral("选择词书"));
    books->setObjectName(QStringLiteral("chooseWordbookButton"));
    auto *settings = new UnifiedAppBarButton(
        Icons::settings,
        [] {
            fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::studySettings),
                QStringLiteral("WordGamesPage.studySettings"));
        },
        QStringLiteral("学习设置"));
    settings->setObjectName(QStringLiteral("studySettingsButton"));
    column->addWidget(AppBarFactory::standard(QStringLiteral("单词游戏"), { books, settings }));
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    // The widgets take their colours while they are built, so a theme switch needs a whole new
    // body.
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
    // The list of wordbooks and the loaded words are not watched, as nothing on this page displays
    // them.
    if (m_controller)
        fw::bindView(this,
            { m_controller->selectedWordbook.notifier(), m_controller->learningMode.notifier(),
                m_controller->dataSource.notifier() },
            [this] { _rebuild(); });
    // Builds the first body, so the page has content before any change comes, and also when there
    // is no controller.
    _rebuild();
}

void WordGamesPage::_rebuild()
{
    // Read once for each body, because both builders choose their colours by it.
    m_dark = DesignTokens::isDark();
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        // The rebuild may come from a tap on a widget of this very body, whose handler is still
        // running, so the deletion waits for the event loop. Until then the old body is hidden and
        // out of the layout, and does not show beside the new one.
        m_body->deleteLater();
    }
    // These point at cards of the old body and must not outlast it.
    m_rows.clear();
    // Decided before a builder runs: _buildGameSelection reads the controller and the chosen book
    // without checking either.
    m_empty = !m_controller || !m_controller->selectedWordbook().has_value();
    m_body = m_empty ? _buildEmptyState() : _buildGameSelection();
    // The builders return widgets without a parent; adding them to the layout gives them one, and
    // with it an owner.
    m_bodyLayout->addWidget(m_body);
}

QWidget *WordGamesPage::_buildEmptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("wordGamesEmptyState"));
    auto *col = new QVBoxLayout(box);
    col->setAlignment(Qt::AlignCenter);
    col->setSpacing(12);
    auto *icon = new GameUi::IconView(WordGamesIcons::games, 100, DesignTokens::getThemeBorderColor(m_dark));
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addWidget(GameUi::label(QStringLiteral("请先选择词书"), 20, QFont::Bold, DesignTokens::mainText(m_dark)), 0,
        Qt::AlignHCenter);
    QLabel *line = GameUi::label(
        QStringLiteral("选择词书后即可开始游戏"), 14, QFont::Normal, DesignTokens::secondaryText(m_dark));
    line->setAlignment(Qt::AlignCenter);
    col->addWidget(line, 0, Qt::AlignHCenter);
    auto *button = new QPushButton(QStringLiteral("选择词书"));
    button->setObjectName(QStringLiteral("emptyChooseWordbook"));
    button->setIcon(AppIcon::icon(Icons::menu_book, WordGamesStyle::white()));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFont::font(15, QFont::DemiBold));
    // The placeholders go by number, not by place: %1, the primary colour, fills the background
    // and %2, white, colours the text.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %2; background: %1; border: none; border-radius: 12px; "
                       "padding: 10px 22px; }")
            .arg(DesignTokens::primary().name(), WordGamesStyle::white().name()));
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_controller)
            fw::fireAndForget(m_controller->openWordbookSelector(), QStringLiteral("WordGamesPage.selector"));
    });
    col->addSpacing(8);
    col->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

QWidget *WordGamesPage::_buildGameSelection()
{
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(20, 16, 20, 24);
    col->setSpacing(0);
    const QColor cardFill = DesignTokens::cardColor(m_dark);
    const QColor border = DesignTokens::getThemeBorderColor(m_dark);
    const QColor primary = DesignTokens::primary();

    // The wordbook card.
    const WordbookBrief book = *m_controller->selectedWordbook();
    auto *card = new GameUi::Card;
    card->setObjectName(QStringLiteral("wordbookCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setLook(cardFill, border, 1, 16);
    card->onTap = [this] {
        if (m_controller)
            fw::fireAndForget(m_controller->openWordbookSelector(), QStringLiteral("WordGamesPage.selector"));
    };
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 14, 12, 14);
    cardRow->setSpacing(12);
    auto *tile = new GameUi::Card;
    // A tap on the tile goes to the card around it, so the whole card acts as one target.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setFixedSize(48, 48);
    tile->setLook(withAlpha(primary, 0.1), Qt::transparent, 0, 12);
    auto *tileLayout = new QVBoxLayout(tile);
    // The 48 px tile less 12 px on both sides leaves 24 px, just the size of the icon.
    tileLayout->setContentsMargins(12, 12, 12, 12);
    tileLayout->addWidget(new GameUi::IconView(Icons::menu_book, 24, primary));
    cardRow->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel *name = GameUi::label(book.bookName, 16, QFont::Bold, DesignTokens::mainText(m_dark));
    name->setObjectName(QStringLiteral("wordbookName"));
    texts->addWidget(name);
    auto *tags = new QHBoxLayout;
    tags->setSpacing(8);
    tags->addWidget(bookTag(learningModeDisplayName(m_controller->learningMode()), primary));
    const bool review = m_controller->dataSource() == DataSourceType::review;
    tags->addWidget(review ? bookTag(QStringLiteral("复习词"), WordGamesStyle::orange())
                           : bookTag(QStringLiteral("新学词"), WordGamesStyle::blue()));
    tags->addStretch(1);
    texts->addLayout(tags);
    // The texts take all the spare width, which keeps the arrow at the right edge.
    cardRow->addLayout(texts, 1);
    cardRow->addWidget(new GameUi::IconView(Icons::chevron_right, 24, DesignTokens::secondaryText(m_dark)));
    col->addWidget(card);

    col->addSpacing(24);
    col->addWidget(GameUi::label(QStringLiteral("选择游戏模式"), 20, QFont::Bold, DesignTokens::mainText(m_dark)));
    col->addSpacing(16);

    for (const GameEntry &entry : gameEntries()) {
        const GameLook look = gameLookOf(entry.type);
        auto *row = new GameUi::Card;
        row->setObjectName(QStringLiteral("gameRow"));
        // All rows share one object name; this property tells which game a row stands for.
        row->setProperty("gameType", int(entry.type));
        row->setCursor(Qt::PointingHandCursor);
        row->setLook(cardFill, border, 1, 16);
        const GameType type = entry.type;
        row->onTap = [this, type] { fw::fireAndForget(openGame(type), QStringLiteral("WordGamesPage.openGame")); };
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(16, 14, 16, 14);
        r->setSpacing(14);
        auto *gameTile = new GameUi::Card;
        gameTile->setAttribute(Qt::WA_TransparentForMouseEvents);
        gameTile->setFixedSize(64, 64);
        gameTile->setLook(withAlpha(look.colour, 0.1), Qt::transparent, 0, 16);
        auto *gl = new QVBoxLayout(gameTile);
        // Again the margins leave just the icon's size: 64 less twice 16 is 32.
        gl->setContentsMargins(16, 16, 16, 16);
        gl->addWidget(new GameUi::IconView(look.icon, 32, look.colour));
        r->addWidget(gameTile);
        auto *t = new QVBoxLayout;
        t->setSpacing(4);
        QLabel *title = GameUi::label(entry.title, 18, QFont::Bold, DesignTokens::mainText(m_dark));
        title->setObjectName(QStringLiteral("gameTitle"));
        t->addWidget(title);
        t->addWidget(GameUi::label(entry.description, 13, QFont::Normal, DesignTokens::secondaryText(m_dark)));
        r->addLayout(t, 1);
        QLabel *start = GameUi::label(QStringLiteral("开始"), 13, QFont::Bold, WordGamesStyle::white());
        start->setAttribute(Qt::WA_TransparentForMouseEvents);
        start->setContentsMargins(16, 6, 16, 6);
        // The colours of the games are opaque, so the short form of name() loses nothing here:
        // adventure gives #ff9f43.
        start->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 14px; }").arg(look.colour.name()));
        r->addWidget(start);
        col->addWidget(row);
        col->addSpacing(16);
        m_rows.append(row);
    }
    // Takes up the height left over in a tall window, so the rows stay together at the top instead
    // of spreading out.
    col->addStretch(1);
    QScrollArea *scroll = makeTransparentScrollArea(content);
    scroll->setObjectName(QStringLiteral("wordGamesSelection"));
    return scroll;
}

// Makes a new page without a parent on each call; the caller takes it over. No words are passed
// in, since the game pages read them from the controller, so a load must have succeeded before the
// page is built.
QWidget *WordGamesPage::buildGamePage(GameType type)
{
    switch (type) {
    case GameType::matchPairs:
        return new MatchPairsGamePage;
    case GameType::puzzle:
        return new PuzzleGamePage;
    case GameType::wordChain:
        return new WordChainGamePage;
    case GameType::wordSpot:
        return new WordSpotGamePage;
    case GameType::crossword:
        return new CrosswordGamePage;
    case GameType::adventure:
        return new AdventureGamePage;
    }
    // Reached by a value with no case above. There is no fallback page, so the caller gets null.
    return nullptr;
}

QCoro::Task<> WordGamesPage::openGame(GameType type)
{
    // The controller may go while the words load, separately from this page, so it is guarded on
    // its own.
    QPointer<WordGamesController> controller = m_controller;
    // One tap at a time: a second tap while words load would open a second game page.
    if (!controller || controller->isLoading() || m_opening)
        co_return;
    // The check above also drops a tap that comes while the controller loads something else, such
    // as the list of wordbooks at the start.
    QPointer<WordGamesPage> self(this);
    m_opening = true;
    int count = 0;
    // Finds the number of words for this game, for example 12 for matchPairs and 30 for adventure.
    // Without an entry the count would stay 0.
    for (const GameEntry &entry : gameEntries())
        if (entry.type == type)
            count = entry.wordsAsked;
    // Must come before startGame, which reads the chosen type and gives up with a warning when
    // none is set.
    controller->selectGameType(type);
    QCoro::Task<bool> start = controller->startGame(count);
    const bool started = co_await std::move(start);
    // A page closed during the load must not push a game over whatever is shown now, and its
    // m_opening no longer exists.
    if (!self)
        co_return;
    // Reset before the outcome is looked at, so the rows react to taps again after a failed load.
    // The controller has already told the user what went wrong, so nothing more is shown here.
    m_opening = false;
    if (!started || !controller)
        co_return;
    // Captures the type alone and not the page, so the builder does not depend on this page being
    // alive when the navigator runs it.
    fw::PageBuilder builder = [type](const fw::RouteContext &) { return buildGamePage(type); };
    // The navigation is started but not awaited, so openGame ends here and does not last as long
    // as the game.
    fw::fireAndForget(
        fw::Navigator::instance().to(builder, {}, {}, QStringLiteral("/word-games/game"), fw::Transition::Slide),
        QStringLiteral("WordGamesPage.push"));
}
