/*
 * Shows the run's counts, the gesture hints and the loop playback box beside the card in the wide
 * layout. It watches the services and the controller itself, because a count or the playback speed
 * can change while the surrounding view stays as it is. A change in a watched value empties the
 * column and builds the three boxes again from current values, so the boxes keep no state of their
 * own. The playback button only calls the callback given by the owner.
 */
#include "modules/flashcard_learning/views/flashcard_sidebar.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/flashcard_learning/flashcard_controller.h"
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "modules/flashcard_learning/views/flashcard_ui.h"
#include "modules/flashcard_learning/widgets/flashcard_palette.h"
#include "widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The column is created before the first _rebuild, which fills it. Without a controller nothing is
// watched and the column stays empty.
FlashcardSidebar::FlashcardSidebar(
    FlashcardController *controller, std::function<void()> onBrainwashSettings, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onBrainwashSettings(std::move(onBrainwashSettings))
{
    setObjectName(QStringLiteral("FlashcardSidebar"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    if (m_controller) {
        FlashcardController &c = *m_controller;
        FlashcardLearningStatsService &s = c.statsService();
        FlashcardBrainwashService &b = c.brainwashService();
        // A value shown in one of the boxes has to be listed here, or its text stays as first
        // built.
        m_watch = fw::bindView(this,
            { s.masteredCount.notifier(), s.unmasteredWordIds.notifier(), c.flashcards.notifier(),
                c.currentIndex.notifier(), b.isBrainwashMode.notifier(), b.playbackSpeed.notifier() },
            [this] { _rebuild(); });
    }
    _rebuild();
}

void FlashcardSidebar::_rebuild()
{
    // Taking item 0 until none is left also removes the stretch at the end, which has no widget.
    // The boxes remain children of the sidebar until they are deleted, so they are hidden at once
    // to keep them from showing beneath the new ones.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deletion waits for the event loop, as the rebuild may have been started by the
            // button inside one of these boxes.
            w->deleteLater();
        }
        delete item;
    }
    if (!m_controller)
        return;
    m_column->addWidget(_buildStatistics());
    m_column->addWidget(_buildHints());
    m_column->addWidget(_buildBrainwash());
    m_column->addStretch(1);
}

QWidget *FlashcardSidebar::_buildStatistics()
{
    const bool dark = DesignTokens::isDark();
    FlashcardController &c = *m_controller;
    QWidget *box = FlashcardUi::card();
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);
    v->addWidget(FlashcardUi::heading(Icons::analytics, QStringLiteral("学习统计"), DesignTokens::primary()));
    struct Row {
        QString label;
        int value;
        QColor colour;
        const char *name;
    };
    // Values are read as the rows are built. With 20 cards and index 3 the remaining count is 17,
    // and on the first card it is the full 20.
    const QList<Row> rows = {
        { QStringLiteral("已掌握"), c.masteredCount(), FlashcardPalette::green(), "statMastered" },
        { QStringLiteral("未掌握"), c.unmasteredCount(), FlashcardPalette::orange(), "statUnmastered" },
        // The front card counts as remaining.
        { QStringLiteral("剩余"), int(c.flashcards.size()) - c.currentIndex(), DesignTokens::primary(),
            "statRemaining" },
    };
    for (const Row &r : rows) {
        auto *h = new QHBoxLayout;
        auto *dot = new QLabel;
        dot->setFixedSize(8, 8);
        // A radius of half the 8 pixel side turns the square label into a round dot.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(r.colour.name()));
        h->addWidget(dot);
        h->addSpacing(6);
        h->addWidget(FlashcardUi::label(r.label, 14, QFont::Normal, DesignTokens::secondaryText(dark)), 1);
        QLabel *n = FlashcardUi::label(QString::number(r.value), 16, QFont::Bold, r.colour);
        n->setObjectName(QString::fromLatin1(r.name));
        h->addWidget(n);
        v->addLayout(h);
    }
    return box;
}

QWidget *FlashcardSidebar::_buildHints()
{
    const bool dark = DesignTokens::isDark();
    QWidget *box = FlashcardUi::card(16, DesignTokens::primary());
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    v->addWidget(FlashcardUi::heading(Icons::lightbulb_outline, QStringLiteral("操作提示"), DesignTokens::primary()));
    const QList<QPair<IconName, QString>> rows = {
        { Icons::arrow_back, QStringLiteral("向左滑动: 未掌握") },
        { Icons::arrow_forward, QStringLiteral("向右滑动: 已掌握") },
        { Icons::touch_app, QStringLiteral("点击卡片: 翻转查看") },
    };
    for (const auto &[icon, text] : rows) {
        auto *h = new QHBoxLayout;
        h->addWidget(new GlyphIcon(icon, 18, DesignTokens::primary()));
        h->addWidget(FlashcardUi::label(text, 13, QFont::Normal, DesignTokens::mainText(dark)), 1);
        v->addLayout(h);
    }
    return box;
}

// One box for two states. While playback runs it has the primary tint, the current speed and a
// settings button; otherwise it has a plain card, a short description and a start button.
QWidget *FlashcardSidebar::_buildBrainwash()
{
    const bool dark = DesignTokens::isDark();
    FlashcardController &c = *m_controller;
    const bool on = c.isBrainwashMode();
    QWidget *box = on ? FlashcardUi::card(16, DesignTokens::primary()) : FlashcardUi::card();
    box->setObjectName(on ? QStringLiteral("brainwashCardOn") : QStringLiteral("brainwashCardOff"));
    // The card's style rule selects by the id #flashcardPanel. After the rename above it would no
    // longer match, so the new id is put into the rule.
    box->setStyleSheet(
        box->styleSheet().replace(QStringLiteral("#flashcardPanel"), QStringLiteral("#") + box->objectName()));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    v->addWidget(FlashcardUi::heading(
        Icons::psychology, QStringLiteral("单词洗脑"), on ? DesignTokens::primary() : FlashcardPalette::grey()));
    // The speed is part of the text, which is why playbackSpeed is among the watched values.
    QLabel *status = FlashcardUi::label(on ? QStringLiteral("洗脑进行中... ")
                + FlashcardUi::speedText(c.brainwashPlaybackSpeed()) + QStringLiteral(" 速度")
                                           : QStringLiteral("循环播放单词和例句"),
        13, QFont::Normal, DesignTokens::secondaryText(dark));
    status->setObjectName(QStringLiteral("brainwashStatus"));
    v->addWidget(status);
    // Both labels lead to the same callback, so "开始" here does not itself start playback. The
    // button gets a copy that does not depend on the sidebar's member.
    std::function<void()> open = m_onBrainwashSettings;
    QPushButton *button = FlashcardUi::actionButton(on ? Icons::settings : Icons::play_arrow,
        on ? QStringLiteral("设置") : QStringLiteral("开始"), DesignTokens::primary(), true, open, true, 40);
    button->setObjectName(QStringLiteral("brainwashOpen"));
    v->addWidget(button);
    return box;
}
