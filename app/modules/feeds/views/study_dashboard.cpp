/*
 * Builds the word-learning area: a header over a card with mode tiles from a static table, a
 * divider and the store row. A mode tile changes the home tab at once and leaves the mode itself
 * to a delayed call, which looks up the vocabulary controller only when it runs. The store row
 * works out its route at the moment of the click. Both actions go through static members and need
 * no dashboard object.
 */
#include "modules/feeds/views/study_dashboard.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/palette.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/home_tabs.h"
#include "modules/feeds/views/discover_palette.h"
#include "modules/feeds/views/discover_tile.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "utils/log_utils.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {
struct ModeEntry {
    const char *title;
    const char *subtitle;
    IconName glyph;
    QRgb accent;
    LearningMode mode;
};

// The order of the rows is the order of the tiles, both in the two-column grid and in modeTiles().
const ModeEntry kModes[] = {
    { "传统模式", "经典四选一，巩固词汇", Icons::quiz, Palette::tailwindIndigo500, LearningMode::traditional },
    { "单词闪卡", "快速刷词，提升记忆", Icons::flash_on, Palette::tailwindAmber500, LearningMode::wordFlashcard },
    { "句子闪卡", "句子学习，语境理解", Icons::format_quote, Palette::emerald500, LearningMode::sentenceFlashcard },
    { "渐进式", "先学后背，循序渐进", Icons::trending_up, Palette::tailwindPink500, LearningMode::progressive },
};
} // namespace

StudyDashboard::StudyDashboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudyDashboard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    outer->addWidget(discoverHeader(QStringLiteral("背单词"), QStringLiteral("科学记忆，高效突破")));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    int i = 0;
    for (const ModeEntry &entry : kModes) {
        auto *tile = new DiscoverTile(DiscoverTile::Kind::mode, QString::fromUtf8(entry.title),
                                      QString::fromUtf8(entry.subtitle), entry.glyph, QColor::fromRgba(entry.accent));
        const LearningMode mode = entry.mode;
        connect(tile, &QAbstractButton::clicked, tile, [mode] { _switchMode(mode); });
        // Two to a row: i = 2 gives row 1, column 0, so the third mode starts the second row.
        grid->addWidget(tile, i / 2, i % 2);
        m_modeTiles.append(tile);
        ++i;
    }
    column->addLayout(grid);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::css(QColor::fromRgba(DiscoverPalette::divider))));
    column->addWidget(divider);
    m_store = new DiscoverTile(DiscoverTile::Kind::store, QStringLiteral("词书商店"),
        QStringLiteral("获取添加更多词书"), Icons::store, QColor(Palette::violet500));
    // The route is asked for inside the handler, so signing in or out after construction changes
    // where the next click leads.
    connect(m_store, &QAbstractButton::clicked, m_store, [] { openDiscoverRoute(storeRoute()); });
    column->addWidget(m_store);
    outer->addWidget(discoverCard(body, QMargins(14, 14, 14, 10)));
}

// A missing auth service counts as signed out: tryFind() then gives null and the route goes
// through the sign-in page, with the store as its destination.
QString StudyDashboard::storeRoute()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    if (auth && auth->isLoggedInValue())
        return Routes::vocabularyStore;
    return Routes::loginThen(Routes::vocabularyStore);
}

// The tab change comes first and does not depend on the outcome of the mode switch.
void StudyDashboard::_switchMode(LearningMode mode)
{
    HomeTabs::changeTab(2);
    // Bound to the application: the switch happens even if the tile is gone by then.
    fw::Clock::instance().singleShot(modeSwitchDelayMs, QCoreApplication::instance(), [mode] {
        // No caller is left to handle an exception when the timer fires, and Qt does not support
        // exceptions passing through its event loop. The block covers the lookup as well as the
        // start of the switch.
        try {
            VocabularyController &vocabulary = fw::Container::instance().find<VocabularyController>();
            fw::fireAndForget(vocabulary.switchLearningMode(mode), QStringLiteral("StudyDashboard._switchMode"));
        } catch (...) {
            // A failure is only logged; the user is already on the new tab and stays there in the
            // old mode.
            LogUtils::printLog(QStringLiteral("StudyDashboard"),
                               QStringLiteral("选择学习模式失败: ") + fw::describeException(std::current_exception()));
        }
    });
}
