/*
 * Draws the recordings screen from three observables of the controller: whether a load runs, the
 * list, and which recording plays. The page keeps no copy of that data; a change to one of them,
 * or to the theme, replaces the current body with a newly built one. Clicks and the pull gesture
 * go the other way, as calls on the controller, and their effects reach the page through the same
 * observables. Without a controller the page shows the empty list.
 */
#include "modules/mine/my_audio/my_audio_page.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/mine/my_audio/my_audio_controller.h"
#include "utils/dialog_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/app_card_background.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/plain_ui.h"
#include "widgets/settings/settings_text.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The pointer is taken by value, so the coroutine owns its guard even after the refresh control
// that started it has been replaced by a rebuild.
QCoro::Task<> myAudioRefresh(QPointer<MyAudioController> controller)
{
    // With no controller the pull simply finishes, with nothing loaded.
    if (!controller)
        co_return;
    QCoro::Task<> load = controller->loadPronunciations();
    co_await std::move(load);
}

QPushButton *myAudioSquareButton(IconName icon, const QColor &fill, const QColor &tint, const QString &name)
{
    auto *b = new QPushButton;
    b->setObjectName(name);
    b->setFixedSize(40, 40);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppIcon::icon(icon, tint));
    b->setIconSize(QSize(22, 22));
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px; }")
                         .arg(settingsui::css(fill)));
    return b;
}

} // namespace

// The inch mark follows in both cases: 7 gives 7" and a missing length gives --". A length of zero
// is a value and gives 0".
QString MyAudioPage::durationText(const std::optional<qint64> &seconds)
{
    return (seconds ? QString::number(*seconds) : QStringLiteral("--")) + QLatin1Char('"');
}

MyAudioPage::MyAudioPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MyAudioPage"));
    m_controller = fw::Container::instance().tryFind<MyAudioController>();
    // Must come before the first rebuild(), which puts the body into this layout.
    m_bodyLayout = framePage(this, AppBarFactory::standard(QStringLiteral("我的语音库")));
    rebuild();
    // A change of the playing recording also rebuilds the whole list, since each card fixes its
    // icon and colours when it is built.
    if (m_controller)
        fw::bindView(this,
            { m_controller->isLoading.notifier(), m_controller->pronunciations.notifier(),
                m_controller->playingId.notifier() },
            [this] { rebuild(); });
    // Colours are handed to the widgets at construction, so a theme change needs new widgets, not
    // just a repaint.
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
}

// Builds the new body completely before the old one is taken out; m_body records which of the two
// kinds is shown.
void MyAudioPage::rebuild()
{
    const bool dark = DesignTokens::isDark();
    const QList<WordPronunciationModel> items
        = m_controller ? m_controller->pronunciations.value() : QList<WordPronunciationModel>{};
    QWidget *next = nullptr;
    // The animation shows only while there is nothing to list. Reloading a filled list keeps the
    // cards on screen.
    if (m_controller && m_controller->isLoading.value() && items.isEmpty()) {
        m_body = Body::loading;
        auto *box = new QWidget;
        auto *column = PlainUi::vbox(box);
        // One part of the spare height goes above and two below: with 300 pixels to spare, 100 and
        // 200, so the animation sits above the middle.
        column->addStretch(1);
        column->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::large, QStringLiteral("正在获取语音...")),
            0, Qt::AlignHCenter);
        column->addStretch(2);
        next = box;
    } else {
        m_body = Body::list;
        auto *list = new QWidget;
        auto *column = PlainUi::vbox(list);
        column->addSpacing(12);
        column->addWidget(_buildSimpleHeader(dark, int(items.size())));
        QPointer<MyAudioController> guard(m_controller);
        auto *pull = new UnifiedSliverRefreshControl([guard] { return myAudioRefresh(guard); });
        column->addWidget(pull);
        if (items.isEmpty()) {
            column->addWidget(_buildEmptyView(dark), 1);
        } else {
            for (const WordPronunciationModel &item : items)
                column->addWidget(_buildMinimalAudioItem(dark, item));
            // Takes up the spare height, so that a few cards stay at the top and are not spread
            // out.
            column->addStretch(1);
        }
        column->addSpacing(32);
        QScrollArea *scroll = makeBouncingScrollArea(list);
        scroll->setObjectName(QStringLiteral("myAudioScroll"));
        // Possible only now: the control sits inside the list, and the scroll area it listens to
        // is made around that list.
        pull->attach(scroll);
        next = scroll;
    }
    // Null on the first build, when there is nothing to replace.
    if (m_current) {
        m_bodyLayout->removeWidget(m_current);
        m_current->hide();
        // Deferred, because a rebuild may be reached from a click on a button inside this very
        // body, which must outlive its own signal. Hiding it first keeps it from showing beside
        // the new body.
        m_current->deleteLater();
    }
    m_current = next;
    m_bodyLayout->addWidget(next);
}

QWidget *MyAudioPage::_buildSimpleHeader(bool dark, int count)
{
    auto *content = new QWidget;
    auto *row = PlainUi::hbox(content, 14);
    const QColor primary = DesignTokens::primary();
    // The 24 pixel glyph plus 12 of padding on both sides makes 48, so a corner radius of 24 gives
    // a full circle.
    auto *circle = PlainUi::panel(withOpacity(primary, 0.12), 24, QBoxLayout::LeftToRight, QMargins(12, 12, 12, 12));
    PlainUi::boxOf(circle)->addWidget(new GlyphIcon(Icons::mic, 24, primary));
    // A circle: the row would stretch it to the texts' height beside it.
    row->addWidget(circle, 0, Qt::AlignVCenter);
    auto *texts = PlainUi::vbox(nullptr, 4);
    QLabel *title
        = PlainUi::label(QStringLiteral("已保存 %1 条语音").arg(count), 17, QFont::Bold, settingsui::titleColour(dark));
    title->setObjectName(QStringLiteral("myAudioCount"));
    texts->addWidget(title);
    texts->addWidget(
        PlainUi::label(QStringLiteral("您的专属发音足迹"), 13, QFont::Normal, settingsui::subtitleColour(dark)));
    row->addLayout(texts, 1);
    return new AppCardBackground(content, dark, false, QMargins(16, 0, 16, 8), QMargins(16, 16, 16, 16));
}

QWidget *MyAudioPage::_buildEmptyView(bool dark)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("myAudioEmpty"));
    // Keeps room around the message even when the scroll area gives the list little height.
    box->setMinimumHeight(260);
    auto *column = PlainUi::vbox(box, 12);
    column->addStretch(1);
    column->addWidget(
        new GlyphIcon(Icons::mic_off, 64, withOpacity(settingsui::subtitleColour(dark), 0.4)), 0, Qt::AlignHCenter);
    column->addWidget(PlainUi::label(
        QStringLiteral("暂无录音"), 15, QFont::Normal, settingsui::subtitleColour(dark), Qt::AlignCenter));
    column->addStretch(2);
    return box;
}

QWidget *MyAudioPage::_buildMinimalAudioItem(bool dark, const WordPronunciationModel &model)
{
    // The id is tested first: while nothing plays, playingId is empty, and a recording without an
    // id would compare equal to it and be drawn as playing.
    const bool playing = m_controller && model.id && m_controller->playingId.value() == model.id;
    const QColor primary = DesignTokens::primary();
    const QColor muted = settingsui::subtitleColour(dark);
    auto *content = new QWidget;
    auto *row = PlainUi::hbox(content, 12);
    // Both looks carry the same object name, so the button is found the same way whether or not
    // its recording plays.
    QPushButton *play = playing
        ? myAudioSquareButton(Icons::pause, primary, Qt::white, QStringLiteral("myAudioPlay"))
        : myAudioSquareButton(Icons::play_arrow, withOpacity(primary, 0.12), primary, QStringLiteral("myAudioPlay"));
    QPointer<MyAudioController> guard(m_controller);
    // The pause look calls the same method; what a click on the playing recording means is up to
    // the controller. The model is captured by value because the list it came from may be replaced
    // before the click.
    connect(play, &QPushButton::clicked, play, [guard, model] {
        if (guard)
            fw::fireAndForget(guard->playPronunciation(model), QStringLiteral("MyAudioPage.play"));
    });
    row->addWidget(play);
    row->addWidget(new GlyphIcon(Icons::volume_up, 18, playing ? primary : muted));
    row->addWidget(PlainUi::label(QStringLiteral("语音片段"), 14, QFont::Normal, settingsui::titleColour(dark)), 1);
    QLabel *length = PlainUi::label(durationText(model.duration), 14, QFont::Bold, playing ? primary : muted);
    length->setObjectName(QStringLiteral("myAudioDuration"));
    QFont mono = length->font();
    // A fixed-width font lines up the digits from card to card; the style hint picks a similar
    // font where neither family is installed.
    mono.setFamilies({ QStringLiteral("Monospace"), QStringLiteral("Noto Sans Mono CJK SC") });
    mono.setStyleHint(QFont::Monospace);
    length->setFont(mono);
    row->addWidget(length);
    auto *remove = new QPushButton;
    remove->setObjectName(QStringLiteral("myAudioDelete"));
    remove->setFixedSize(36, 36);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setToolTip(QStringLiteral("删除"));
    remove->setIcon(AppIcon::icon(Icons::delete_outline, DesignTokens::error()));
    remove->setIconSize(QSize(22, 22));
    remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    // The button is the connection's context and lives inside the page, so the captured page is
    // still there whenever this runs.
    connect(remove, &QPushButton::clicked, remove, [this, model] { _showDeleteConfirmDialog(model); });
    row->addWidget(remove);
    auto *card = new AppCardBackground(content, dark, false, QMargins(16, 8, 16, 8), QMargins(12, 10, 8, 10));
    card->setObjectName(QStringLiteral("myAudioItem"));
    return card;
}

void MyAudioPage::_showDeleteConfirmDialog(const WordPronunciationModel &model)
{
    // The dialog's callback holds the guard and a copy of the model, not the page, so it still
    // works if the page is rebuilt or closed while the question is open.
    QPointer<MyAudioController> guard(m_controller);
    std::function<void()> confirmed = [guard, model] {
        if (guard)
            fw::fireAndForget(guard->deletePronunciation(model), QStringLiteral("MyAudioPage.delete"));
    };
    fw::fireAndForget(DialogUtils::showConfirmDialog(QStringLiteral("删除"),
                          QStringLiteral("确定要永久删除这条语音记录吗？此操作无法撤销。"), std::move(confirmed),
                          QStringLiteral("删除确认"), QStringLiteral("取消"), true, true),
        QStringLiteral("MyAudioPage._showDeleteConfirmDialog"));
}
