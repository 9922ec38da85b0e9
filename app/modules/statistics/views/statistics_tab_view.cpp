/*
 * Shows the learner's statistics as a column or two of cards, built from the controller's current
 * values. The card builders are free functions that read those values once and return a widget
 * without a parent, or null when their list is empty; a later change reaches the screen only
 * because rebuild() discards the whole view and makes a new one. rebuild() chooses between the
 * loading, error, empty and loaded views, and the loaded one is laid out for a phone or a large
 * window by the window's width. Several builders dereference the statistics without a check, so
 * they may run only from the loaded branch.
 */
#include "modules/statistics/views/statistics_tab_view.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/views/milestone_card.h"
#include "modules/statistics/views/ranking_widgets.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_charts.h"
#include "modules/statistics/views/statistics_palette.h"
#include "modules/statistics/views/today_statistics_card.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <QGridLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantMap>

#include <algorithm>

namespace {

using Controller = LearningStatisticsController;

// Starts the navigation without waiting for it, which lets tap handlers stay plain void functions.
// Without arguments the route receives an invalid QVariant.
void openRoute(const QString &route, QVariant arguments = {})
{
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(route, std::move(arguments)), QStringLiteral("StatisticsTabView.open"));
}

QLabel *caption(bool dark, const QString &text, int size = 12)
{
    return PlainUi::label(
        text, size, QFont::Normal, DesignTokens::secondaryText(dark), Qt::AlignLeft | Qt::AlignVCenter, true);
}

/// The label at the left, the value text at the right, the bar below.
QWidget *progressRow(
    bool dark, const QString &label, const QString &value, double fraction, const QColor &colour, const QString &name)
{
    // The fraction goes to the bar as given, so scaling and guarding against a zero divisor are
    // the caller's job. The label takes the spare width, which pushes the value to the right edge.
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *v = PlainUi::vbox(row, 6);
    auto *h = PlainUi::hbox(nullptr, 8);
    h->addWidget(PlainUi::label(label, 13, QFont::Medium, DesignTokens::mainText(dark)), 1);
    QLabel *text = PlainUi::label(value, 13, QFont::DemiBold, colour, Qt::AlignRight | Qt::AlignVCenter);
    // The same name is used in other rows and cards, so a lookup for "value" must start from the
    // named row, not from the whole view.
    text->setObjectName(QStringLiteral("value"));
    h->addWidget(text);
    v->addLayout(h);
    v->addWidget(new StatisticsFractionBar(fraction, colour));
    return row;
}

// Stacks icon, number and label, with the unit in brackets after the label: "坚持打卡" and "天" give
// "坚持打卡 (天)".
QWidget *headerStatItem(const QString &label, qint64 value, const QString &unit, IconName icon)
{
    const QColor white = StatisticsPalette::white();
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("headerStatItem"));
    auto *v = PlainUi::vbox(cell, 4);
    v->addWidget(new GlyphIcon(icon, 22, white), 0, Qt::AlignHCenter);
    v->addWidget(PlainUi::label(QString::number(value), 24, QFont::Black, white, Qt::AlignCenter));
    v->addWidget(PlainUi::label(label + QStringLiteral(" (") + unit + QStringLiteral(")"), 11, QFont::Normal,
        StatisticsPalette::withAlpha(white, 0.8), Qt::AlignCenter));
    return cell;
}

QWidget *headerSummaryCard(const LearningStatisticsDto &s)
{
    auto *row = new QWidget;
    auto *h = PlainUi::hbox(row, 0);
    // The texts are narrow literals with Chinese characters, so they are read with fromUtf8 below;
    // fromLatin1 would garble them. The same holds for the label fields of the other tables in
    // these builders.
    struct Item {
        IconName icon;
        qint64 value;
        const char *label;
        const char *unit;
    };
    const Item items[] = { { Icons::school, s.totalLearnedWords, "累计学习", "个单词" },
        { Icons::local_fire_department, s.continuousLearningDays, "坚持打卡", "天" },
        { Icons::check_circle, s.totalMasteredWords, "已掌握", "个单词" } };
    for (int i = 0; i < 3; ++i) {
        // A divider goes before each item but the first, so three items get two lines. The lines
        // have no stretch and a fixed width, which leaves the items three equal shares.
        if (i > 0) {
            auto *line = PlainUi::panel(
                StatisticsPalette::withAlpha(StatisticsPalette::white(), 0.3), 0, QBoxLayout::LeftToRight);
            line->setFixedWidth(1);
            h->addWidget(line);
        }
        h->addWidget(headerStatItem(QString::fromUtf8(items[i].label), items[i].value, QString::fromUtf8(items[i].unit),
                         items[i].icon),
            1);
    }
    return StatisticsCards::buildHeaderSummaryCard(row);
}

// The unit "词" is fixed in the caption, so the value has to be a count of words. The caller sets
// the object name, since the same builder makes both the today and the review card.
QWidget *metricCard(
    bool dark, const QColor &colour, IconName icon, const QString &label, qint64 value, std::function<void()> tap)
{
    StatisticsGlassCard *card = StatisticsCards::buildGlassCard(dark, 14, 8, std::move(tap));
    auto *top = PlainUi::hbox(nullptr);
    auto *tile
        = PlainUi::panel(StatisticsPalette::withAlpha(colour, 0.15), 10, QBoxLayout::LeftToRight, QMargins(6, 6, 6, 6));
    PlainUi::boxOf(tile)->addWidget(new GlyphIcon(icon, 20, colour));
    top->addWidget(tile);
    top->addStretch(1);
    top->addWidget(new GlyphIcon(Icons::chevron_right, 18, StatisticsPalette::lightSlate()));
    PlainUi::boxOf(card)->addLayout(top);
    PlainUi::boxOf(card)->addWidget(
        PlainUi::label(QString::number(value), 24, QFont::Black, DesignTokens::mainText(dark)));
    PlainUi::boxOf(card)->addWidget(caption(dark, label + QStringLiteral(" (词)")));
    return card;
}

QWidget *goalProgressCard(bool dark, const Controller &c)
{
    const GoalProgressMetrics m = c.goalProgress();
    // Points at the controller's own statistics and is used only during this build. Without
    // statistics today's counts fall back to 0, so this card, unlike coreCard, doesn't need them
    // loaded.
    const LearningStatisticsDto *s = c.statistics.value() ? &*c.statistics.value() : nullptr;
    StatisticsGlassCard *card
        = StatisticsCards::buildSectionCard(dark, Icons::track_changes, QStringLiteral("目标完成度"));
    card->setObjectName(QStringLiteral("goalProgressCard"));
    const qint64 todayWords = s ? s->todayLearnedWords : 0;
    const qint64 todayMinutes = s ? s->todayLearningMinutes : 0;
    struct Line {
        const char *name;
        const char *label;
        QString value;
        double percent;
        QColor colour;
    };
    // The daily goals come from the metrics, but the weekly 1400 and 210 are written into the
    // texts here while the bars follow the controller's percentages. Text and bar agree only while
    // both use the same weekly goals, so change them together.
    const Line lines[] = {
        { "goalTodayWords", "今日单词", QStringLiteral("%1/%2").arg(todayWords).arg(m.dailyWordGoal),
            m.todayWordsPercent, DesignTokens::primary() },
        { "goalTodayMinutes", "今日时长", QStringLiteral("%1/%2 分钟").arg(todayMinutes).arg(m.dailyMinuteGoal),
            m.todayMinutesPercent, DesignTokens::secondary() },
        { "goalWeekWords", "本周单词", QStringLiteral("%1/1400").arg(m.weekWords), m.weekWordsPercent,
            StatisticsPalette::successGreen() },
        { "goalWeekMinutes", "本周时长", QStringLiteral("%1/210 分钟").arg(m.weekMinutes), m.weekMinutesPercent,
            DesignTokens::tertiary() },
    };
    // The text keeps the real count while goalFraction caps the bar: 60 words against a goal of 50
    // read "60/50", and a percentage of 120 fills the bar exactly, not beyond its end.
    for (const Line &l : lines)
        PlainUi::boxOf(card)->addWidget(progressRow(dark, QString::fromUtf8(l.label), l.value,
            StatisticsTabView::goalFraction(l.percent), l.colour, QString::fromLatin1(l.name)));
    return card;
}

QWidget *growthCard(bool dark, const Controller &c)
{
    const GrowthMetrics g = c.growthMetrics();
    StatisticsGlassCard *card = StatisticsCards::buildSectionCard(dark, Icons::trending_up, QStringLiteral("增长率"));
    card->setObjectName(QStringLiteral("growthRateCard"));
    // The rate stays optional down to the row, because "no rate" and a rate of 0 look different
    // there. The colour is for the figure only; _buildGrowthRow picks the arrow's colour by the
    // sign.
    struct Row {
        const char *label;
        std::optional<double> value;
        QColor colour;
    };
    const Row rows[] = { { "7天单词", g.weeklyWordsGrowth, DesignTokens::primary() },
        { "7天时长", g.weeklyMinutesGrowth, DesignTokens::secondary() },
        { "30天单词", g.monthlyWordsGrowth, StatisticsPalette::successGreen() },
        { "30天时长", g.monthlyMinutesGrowth, DesignTokens::tertiary() } };
    for (const Row &r : rows)
        PlainUi::boxOf(card)->addWidget(
            StatisticsTabView::_buildGrowthRow(dark, QString::fromUtf8(r.label), r.value, r.colour));
    return card;
}

QWidget *masteryCard(bool dark, const Controller &c)
{
    StatisticsGlassCard *card = StatisticsCards::buildSectionCard(dark, Icons::verified, QStringLiteral("学习质量"));
    card->setObjectName(QStringLiteral("masteryQualityCard"));
    auto *tiles = PlainUi::hbox(nullptr, 12);
    // masteryRate() is printed as it comes, with one decimal and a percent sign, so it has to be
    // on a 0 to 100 scale: 42.25 is a percentage here, 0.4225 would read as less than one percent.
    tiles->addWidget(
        StatisticsCards::buildMetricTile(dark, QString::number(c.masteryRate(), 'f', 1) + QStringLiteral("%"),
            QStringLiteral("掌握率"), DesignTokens::primary()),
        1);
    const qint64 mastered = c.statistics.value() ? c.statistics.value()->totalMasteredWords : 0;
    tiles->addWidget(StatisticsCards::buildMetricTile(dark, QString::number(mastered), QStringLiteral("已掌握单词"),
                         StatisticsPalette::successGreen()),
        1);
    PlainUi::boxOf(card)->addLayout(tiles);
    auto *heading = PlainUi::hbox(nullptr, 8);
    heading->addWidget(
        PlainUi::label(QStringLiteral("高频错词示例"), 14, QFont::Bold, DesignTokens::mainText(dark)), 1);
    PlainUi::TapPanel *review = PlainUi::tapPanel(Qt::transparent, 8, QBoxLayout::LeftToRight, QMargins(8, 4, 8, 4));
    review->setObjectName(QStringLiteral("reviewButton"));
    PlainUi::boxOf(review)->addWidget(
        PlainUi::label(QStringLiteral("去复习"), 13, QFont::Bold, DesignTokens::primary(), Qt::AlignCenter));
    // Opens the same route with the same "filter" argument as the phone layout's review card.
    // Change both together, or the two ways into the review list will differ.
    review->onTap = [] {
        openRoute(Routes::learningRecord, QVariantMap{ { QStringLiteral("filter"), QStringLiteral("review") } });
    };
    heading->addWidget(review, 0, Qt::AlignVCenter);
    PlainUi::boxOf(card)->addLayout(heading);
    // The statistics carry no mistakes of the learner's: no word is shown rather than made up.
    PlainUi::boxOf(card)->addWidget(caption(dark, QStringLiteral("暂无示例，保持专注继续学习")));
    return card;
}

QWidget *timeInsightCard(bool dark, const Controller &c)
{
    StatisticsGlassCard *card = StatisticsCards::buildSectionCard(dark, Icons::access_time, QStringLiteral("时间洞察"));
    card->setObjectName(QStringLiteral("timeInsightCard"));
    auto *active = new QWidget;
    active->setObjectName(QStringLiteral("mostActiveLine"));
    auto *h = PlainUi::hbox(active, 6);
    h->addWidget(new GlyphIcon(Icons::flash_on, 18, DesignTokens::secondary()));
    QLabel *text = PlainUi::label(
        QStringLiteral("最活跃时段：") + c.mostActiveTimeSlot(), 14, QFont::DemiBold, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("value"));
    h->addWidget(text, 1);
    PlainUi::boxOf(card)->addWidget(active);
    const DurationBuckets b = c.durationBuckets();
    // With no active days the divisor becomes 1, which avoids a division by zero. Otherwise each
    // bar is a share of the active days, not of the calendar period: 3 short days out of 12 active
    // ones fill 0.25 of the bar.
    const int active_days = b.activeDays > 0 ? b.activeDays : 1;
    struct Bucket {
        const char *name;
        const char *label;
        int days;
        QColor colour;
    };
    const Bucket buckets[] = { { "bucketShort", "短时 <10m", b.shortDays, DesignTokens::primary() },
        { "bucketMedium", "中时 10-30m", b.mediumDays, DesignTokens::tertiary() },
        { "bucketLong", "长时 30m+", b.longDays, StatisticsPalette::successGreen() } };
    for (const Bucket &k : buckets)
        PlainUi::boxOf(card)->addWidget(
            progressRow(dark, QString::fromUtf8(k.label), QString::number(k.days) + QStringLiteral(" 天"),
                k.days > 0 ? double(k.days) / active_days : 0, k.colour, QString::fromLatin1(k.name)));
    return card;
}

// Needs loaded statistics: the value is dereferenced at once, without a check. The loaded branch
// of rebuild() is what guarantees this for both layouts.
QWidget *coreCard(bool dark, const Controller &c)
{
    const LearningStatisticsDto &s = *c.statistics.value();
    StatisticsGlassCard *card = StatisticsCards::buildSectionCard(dark, Icons::bar_chart, QStringLiteral("详细数据"));
    card->setObjectName(QStringLiteral("coreStatisticsCard"));
    auto *row = PlainUi::hbox(nullptr, 12);
    // Takes the value as text, because one item shows a plain number and the other a duration
    // already formatted by the controller. The two items get equal stretch around the fixed 1 px
    // divider.
    auto item = [dark](const QColor &colour, IconName icon, const QString &label, const QString &value) {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("detailItem"));
        auto *h = PlainUi::hbox(w, 10);
        auto *circle = PlainUi::panel(
            StatisticsPalette::withAlpha(colour, 0.15), 20, QBoxLayout::LeftToRight, QMargins(8, 8, 8, 8));
        PlainUi::boxOf(circle)->addWidget(new GlyphIcon(icon, 20, colour));
        h->addWidget(circle);
        auto *v = PlainUi::vbox(nullptr, 2);
        QLabel *figure = PlainUi::label(value, 17, QFont::Bold, DesignTokens::mainText(dark));
        figure->setObjectName(QStringLiteral("value"));
        v->addWidget(figure);
        v->addWidget(caption(dark, label));
        h->addLayout(v, 1);
        return w;
    };
    row->addWidget(item(DesignTokens::primary(), Icons::calendar_today, QStringLiteral("学习天数"),
                       QString::number(c.totalLearningDays())),
        1);
    auto *divider = PlainUi::panel(DesignTokens::getThemeBorderColor(dark), 0, QBoxLayout::LeftToRight);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    row->addWidget(item(DesignTokens::tertiary(), Icons::access_time, QStringLiteral("总学习时长"),
                       Controller::formatLearningDuration(s.totalLearningMinutes)),
        1);
    PlainUi::boxOf(card)->addLayout(row);
    return card;
}

QWidget *todayCard(bool dark, const Controller &c)
{
    return TodayStatisticsCard::build(dark, c);
}

QWidget *achievementCard(bool dark, const Controller &c)
{
    StatisticsGlassCard *card
        = StatisticsCards::buildSectionCard(dark, Icons::emoji_events, QStringLiteral("学习成就"));
    card->setObjectName(QStringLiteral("achievementCard"));
    PlainUi::boxOf(card)->addWidget(caption(dark, QStringLiteral("坚持学习，积少成多")));
    const QList<LearningAchievement> &list = c.achievements.value();
    // Without achievements the card keeps its title and caption and leaves out the grid, so unlike
    // the chart cards this builder never returns null.
    if (!list.isEmpty()) {
        QList<QWidget *> badges;
        for (const LearningAchievement &a : list)
            badges << StatisticsCards::buildAchievementBadge(dark, a);
        PlainUi::boxOf(card)->addWidget(new StatisticsAchievementGrid(badges));
    }
    return card;
}

// Depends on the theme alone and reads nothing from the controller; the whole card is the tap
// target.
QWidget *myAudioCard(bool dark)
{
    const QColor purple = StatisticsPalette::audioPurple();
    StatisticsGlassCard *card = StatisticsCards::buildGlassCard(dark, 16, 12, [] { openRoute(Routes::myAudio); });
    card->setObjectName(QStringLiteral("myAudioCard"));
    auto *row = PlainUi::hbox(nullptr, 12);
    auto *tile
        = PlainUi::panel(StatisticsPalette::withAlpha(purple, 0.15), 10, QBoxLayout::LeftToRight, QMargins(8, 8, 8, 8));
    PlainUi::boxOf(tile)->addWidget(new GlyphIcon(Icons::mic, 22, purple));
    row->addWidget(tile);
    auto *v = PlainUi::vbox(nullptr, 2);
    v->addWidget(PlainUi::label(QStringLiteral("我的音频"), 15, QFont::Bold, DesignTokens::mainText(dark)));
    v->addWidget(caption(dark, QStringLiteral("查看和管理您上传的单词发音音频")));
    row->addLayout(v, 1);
    row->addWidget(new GlyphIcon(Icons::chevron_right, 18, StatisticsPalette::lightSlate()));
    PlainUi::boxOf(card)->addLayout(row);
    return card;
}

QWidget *milestoneCard(bool dark, const Controller &c)
{
    return MilestoneCard::build(dark, c);
}

// Returns null when there are no days, and add() then leaves no gap in the column. Needs loaded
// statistics, like coreCard.
QWidget *sevenDaysCard(bool dark, const Controller &c)
{
    const LearningStatisticsDto &s = *c.statistics.value();
    if (s.recentSevenDays.isEmpty())
        return nullptr;
    StatisticsGlassCard *card
        = StatisticsCards::buildSectionCard(dark, Icons::trending_up, QStringLiteral("学习趋势 (7天)"));
    card->setObjectName(QStringLiteral("recentSevenDaysChart"));
    // The chart keeps its own list of days, so it doesn't refer back to the controller's
    // statistics. Its height follows from its width by the 1.7 ratio: 340 px wide asks for 200 px.
    auto *chart = new SevenDaysBarChart(s.recentSevenDays);
    PlainUi::boxOf(card)->addWidget(chart);
    return card;
}

// Makes one row per time slot, in the order of the list, or returns null for an empty
// distribution. Needs loaded statistics.
QWidget *timeSlotCard(bool dark, const Controller &c)
{
    const LearningStatisticsDto &s = *c.statistics.value();
    if (s.timeSlotDistribution.isEmpty())
        return nullptr;
    StatisticsGlassCard *card = StatisticsCards::buildSectionCard(dark, Icons::access_time, QStringLiteral("时段分布"));
    card->setObjectName(QStringLiteral("timeSlotDistributionChart"));
    for (const LearningTimeSlotDto &slot : s.timeSlotDistribution) {
        // The four numbers are red, green, blue and alpha, in the order of QColor's constructor.
        // The colour serves both the bar and the percentage text of the slot.
        const std::array<int, 4> rgba = Controller::getTimeSlotColor(slot.timeSlot);
        const QColor colour(rgba[0], rgba[1], rgba[2], rgba[3]);
        auto *row = PlainUi::hbox(nullptr, 8);
        // One line, cut with an ellipsis, in its fixed 90 px.
        auto *name
            = new ElidedText(slot.timeSlot, AppFont::font(13, QFont::Normal), DesignTokens::secondaryText(dark), 1);
        name->setObjectName(QStringLiteral("timeSlotName"));
        name->setFixedWidth(90);
        row->addWidget(name, 0, Qt::AlignVCenter);
        // The percentage is held within 0..100 before it becomes a fraction, so the bar gets 0.375
        // for 37.5 and never more than 1. The figure beside it prints the value without this
        // limit.
        auto *bar = new StatisticsFractionBar(std::clamp(slot.percentage, 0.0, 100.0) / 100.0, colour);
        bar->setTrack(StatisticsPalette::timeSlotTrack(dark));
        bar->setFadeTo(0.7);
        row->addWidget(bar, 1);
        auto *figures = PlainUi::vbox(nullptr, 0);
        figures->addWidget(PlainUi::label(QString::number(slot.wordCount) + QStringLiteral("词"), 13, QFont::Bold,
            DesignTokens::mainText(dark), Qt::AlignRight | Qt::AlignVCenter));
        figures->addWidget(PlainUi::label(QString::number(slot.percentage, 'f', 1) + QStringLiteral("%"), 11,
            QFont::Normal, colour, Qt::AlignRight | Qt::AlignVCenter));
        // A layout can't be given a fixed width, so the figures sit in a holder widget, which
        // takes over the layout. With 90 px for the name and 80 px here, the bars of all rows
        // start and end at the same places and can be compared by length.
        auto *fixed = new QWidget;
        fixed->setFixedWidth(80);
        fixed->setLayout(figures);
        row->addWidget(fixed);
        PlainUi::boxOf(card)->addLayout(row);
    }
    return card;
}

QWidget *calendarCard(bool dark, const Controller &c)
{
    const LearningStatisticsDto &s = *c.statistics.value();
    if (s.learningCalendar.isEmpty())
        return nullptr;
    StatisticsGlassCard *card
        = StatisticsCards::buildSectionCard(dark, Icons::calendar_today, QStringLiteral("学习日历"));
    card->setObjectName(QStringLiteral("learningCalendarCard"));
    PlainUi::boxOf(card)->addWidget(caption(dark, QStringLiteral("最近30天学习记录")));
    // The grid draws as many cells as the list has days, in rows of seven: 30 days make (30 + 6) /
    // 7 = 5 rows. The caption's "30天" is fixed text and doesn't follow the list's length.
    PlainUi::boxOf(card)->addWidget(new LearningCalendarGrid(s.learningCalendar));
    return card;
}

// Lets the layouts list their cards without testing for null: a builder that had nothing to show
// is skipped here.
void add(QBoxLayout *box, QWidget *w, FadeInAnimation *fade = nullptr)
{
    if (!w)
        return;
    box->addWidget(w);
    // The object name is read at this moment, so a builder has to set it before its card is passed
    // to add(). The large layout passes no animation and its cards are just placed.
    if (fade)
        fade->apply(w, w->objectName());
}

} // namespace

StatisticsTabView::StatisticsTabView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsTabView"));
    m_controller = fw::Container::instance().tryFind<LearningStatisticsController>();
    // The animation and the layout must exist before the first rebuild(), which adds its view to
    // the layout and may fade cards in.
    m_fade = new FadeInAnimation(this);
    m_layout = PlainUi::vbox(this);
    rebuild();
    // There is nothing to bind to without a controller. The rebuild() above has already put up the
    // empty view, and this widget doesn't look the controller up again.
    if (!m_controller)
        return;
    // Growth, goals, duration buckets and the like are read through plain methods and aren't bound
    // here, so their cards refresh only when one of these five values notifies.
    fw::bindView(this,
        { m_controller->statistics.notifier(), m_controller->isLoading.notifier(), m_controller->hasError.notifier(),
            m_controller->errorMessage.notifier(), m_controller->achievements.notifier() },
        [this] { rebuild(); });
}

// The breakpoints are measured on the whole window, not on the tab's own share of it. While the
// tab has no parent, window() is the tab itself, so a layout chosen in the constructor may rest on
// a provisional size; resizeEvent corrects it.
int StatisticsTabView::windowWidth() const
{
    const QWidget *top = window();
    return top ? top->width() : width();
}

void StatisticsTabView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compares with the layout last built, so an ordinary resize costs nothing and only crossing
    // largeFrom builds the cards anew. Without statistics the view has no phone or large variant,
    // so there is nothing to switch.
    if ((windowWidth() >= largeFrom) != m_large && m_controller && m_controller->statistics.value())
        rebuild();
}

// Replaces the view as a whole. Loading is tested before error and error before the statistics, so
// a reload shows the spinner even when older figures are still held.
void StatisticsTabView::rebuild()
{
    m_dark = DesignTokens::isDark();
    // This can run from a handler inside the old view, as when the retry tap starts a load that
    // changes isLoading. Deleting the view at once could destroy the widget whose handler is still
    // running, so deletion waits for the event loop; hiding it first keeps the old and new views
    // from sharing the layout meanwhile.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    // The error view's retry handler can outlive the controller. The guarded pointer turns null
    // when the controller is deleted, and the tap then does nothing.
    QPointer<LearningStatisticsController> guard(m_controller);
    // Without its controller (deleted on sign-out) nothing will load: no spinner for ever.
    if (m_controller && m_controller->isLoading.value()) {
        m_view = RankingWidgets::buildLoadingView(QStringLiteral("正在加载学习统计..."));
    } else if (m_controller && m_controller->hasError.value()) {
        m_view = RankingWidgets::buildErrorView(
            m_dark, m_controller->errorMessage.value(), DesignTokens::primary(), [guard] {
                if (guard)
                    fw::fireAndForget(guard->loadStatistics(), QStringLiteral("StatisticsTabView.retry"));
            });
    } else if (!m_controller || !m_controller->statistics.value()) {
        // Covers both a missing controller and a finished state without statistics. The equal
        // stretches above and below keep the icon and text in the middle.
        auto *host = new QWidget;
        host->setObjectName(QStringLiteral("statisticsEmpty"));
        auto *v = PlainUi::vbox(host, 12);
        v->addStretch(1);
        v->addWidget(new GlyphIcon(Icons::assessment, 64, StatisticsPalette::lightSlate()), 0, Qt::AlignHCenter);
        v->addWidget(PlainUi::label(
            QStringLiteral("暂无学习数据"), 16, QFont::Medium, DesignTokens::secondaryText(m_dark), Qt::AlignCenter));
        v->addStretch(1);
        m_view = host;
    } else {
        // Remembered for resizeEvent, which rebuilds when the window's width no longer matches
        // this choice.
        m_large = windowWidth() >= largeFrom;
        m_view = m_large ? buildLargeLayout() : buildPhoneLayout();
    }
    // Each branch above has set m_view, so a widget is certain here.
    m_layout->addWidget(m_view);
}

// Call only with a controller and loaded statistics, as both are dereferenced at once. This layout
// has the header summary and the two metric cards; the today card and the achievements appear only
// in the large one.
QWidget *StatisticsTabView::buildPhoneLayout()
{
    const Controller &c = *m_controller;
    const LearningStatisticsDto &s = *c.statistics.value();
    auto *content = new QWidget;
    // The glass cards keep room for their shadows around them: 8 px at the sides and 18 px
    // between two, which these margins and the spacing complete.
    auto *column = PlainUi::vbox(content, 2);
    // Together with the room inside the cards this leaves 8 + 8 = 16 px at the sides and 18 + 2 =
    // 20 px between two cards.
    column->setContentsMargins(8, 4, 8, 24);
    add(column, headerSummaryCard(s), m_fade);
    auto *metrics = PlainUi::hbox(nullptr, 12);
    QWidget *today = metricCard(m_dark, StatisticsPalette::todayGreen(), Icons::auto_stories,
        QStringLiteral("今日学习"), s.todayLearnedWords, [] { openRoute(Routes::learningRecord); });
    today->setObjectName(QStringLiteral("todayMetricCard"));
    QWidget *review = metricCard(
        m_dark, StatisticsPalette::reviewOrange(), Icons::refresh, QStringLiteral("待复习"), s.totalReviewWords, [] {
            openRoute(Routes::learningRecord, QVariantMap{ { QStringLiteral("filter"), QStringLiteral("review") } });
        });
    review->setObjectName(QStringLiteral("reviewMetricCard"));
    metrics->addWidget(today, 1);
    metrics->addWidget(review, 1);
    column->addLayout(metrics);
    // The two cards share a row, which add() can't express as it takes one widget for one box.
    // Their fades are therefore started by hand, after both names are set.
    m_fade->apply(today, today->objectName());
    m_fade->apply(review, review->objectName());
    add(column, goalProgressCard(m_dark, c), m_fade);
    add(column, growthCard(m_dark, c), m_fade);
    add(column, masteryCard(m_dark, c), m_fade);
    add(column, timeInsightCard(m_dark, c), m_fade);
    add(column, coreCard(m_dark, c), m_fade);
    add(column, myAudioCard(m_dark), m_fade);
    add(column, milestoneCard(m_dark, c), m_fade);
    column->addWidget(PlainUi::label(QStringLiteral("数据趋势"), 18, QFont::Bold, DesignTokens::mainText(m_dark)));
    add(column, sevenDaysCard(m_dark, c), m_fade);
    add(column, timeSlotCard(m_dark, c), m_fade);
    add(column, calendarCard(m_dark, c), m_fade);
    column->addStretch(1);
    QScrollArea *scroll = makeBouncingScrollArea(content);
    scroll->setObjectName(QStringLiteral("statisticsPhoneLayout"));
    return scroll;
}

// Call only with a controller and loaded statistics. The left column holds the totals and the two
// charts, the right one the remaining cards, and none of them fades in.
QWidget *StatisticsTabView::buildLargeLayout()
{
    const Controller &c = *m_controller;
    const bool desktop = windowWidth() >= desktopFrom;
    // These are the distances meant to be seen, and the cards' own shadow room is taken off them
    // below. On a desktop width the gap of 32 becomes a spacing of 32 - 18 = 14 between cards and
    // 32 - 16 = 16 between columns, and the side margin of 40 becomes 32.
    const int gap = desktop ? 32 : 24;
    const int margin = desktop ? 40 : 32;
    auto *content = new QWidget;
    auto *outer = PlainUi::hbox(content);
    outer->setContentsMargins(margin - 8, 8, margin - 8, margin);
    auto *inner = new QWidget;
    inner->setMaximumWidth(desktop ? 1400 : 1200);
    auto *columns = PlainUi::hbox(inner, gap - 16);
    // Size hints must not skew the 3 : 2 split of the columns.
    auto *leftColumn = new QWidget;
    auto *rightColumn = new QWidget;
    leftColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rightColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *left = PlainUi::vbox(leftColumn, gap - 18);
    auto *right = PlainUi::vbox(rightColumn, gap - 18);
    add(left, coreCard(m_dark, c));
    add(left, sevenDaysCard(m_dark, c));
    add(left, timeSlotCard(m_dark, c));
    left->addStretch(1);
    add(right, goalProgressCard(m_dark, c));
    add(right, growthCard(m_dark, c));
    add(right, masteryCard(m_dark, c));
    add(right, timeInsightCard(m_dark, c));
    add(right, todayCard(m_dark, c));
    add(right, achievementCard(m_dark, c));
    add(right, milestoneCard(m_dark, c));
    add(right, myAudioCard(m_dark));
    add(right, calendarCard(m_dark, c));
    right->addStretch(1);
    // With size hints ignored, the stretch factors alone divide the width: 1000 px to share become
    // 600 and 400. Top alignment leaves each column at its own height, so the shorter one isn't
    // pulled to the length of the longer.
    columns->addWidget(leftColumn, 3, Qt::AlignTop);
    columns->addWidget(rightColumn, 2, Qt::AlignTop);
    // The stretches of 0 beside a stretch of 1 give the columns all the width until their maximum
    // is reached; what is left then goes to both sides and keeps the content centred.
    outer->addStretch(0);
    outer->addWidget(inner, 1);
    outer->addStretch(0);
    QScrollArea *scroll = makeBouncingScrollArea(content);
    scroll->setObjectName(QStringLiteral("statisticsLargeLayout"));
    return scroll;
}

// Turns a percentage into a bar fraction within 0..1: 50 gives 0.5, 150 gives 1 and -5 gives 0.
// Progress past the goal is visible only in the text beside the bar.
double StatisticsTabView::goalFraction(double percent)
{
    const double clamped = std::clamp(percent, 0.0, 200.0);
    return clamped <= 0 ? 0 : std::min(clamped / 100.0, 1.0);
}

// Shows one growth rate in one of three states. No value gives the neutral icon and "--"; zero or
// more gives the green upward arrow, so 0 reads as "0.0%" and counts as a rise; a negative rate
// gives the red downward arrow.
QWidget *StatisticsTabView::_buildGrowthRow(
    bool dark, const QString &label, std::optional<double> value, const QColor &colour)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("growthRow"));
    auto *h = PlainUi::hbox(row, 8);
    const IconName arrow = !value ? Icons::remove : *value >= 0 ? Icons::arrow_upward : Icons::arrow_downward;
    const QColor arrowColour = !value ? DesignTokens::mainText(dark)
        : *value >= 0                 ? StatisticsPalette::successGreen()
                                      : StatisticsPalette::fallRed();
    auto *icon = new GlyphIcon(arrow, 18, arrowColour);
    icon->setObjectName(QStringLiteral("growthArrow"));
    h->addWidget(icon);
    h->addWidget(PlainUi::label(label, 13, QFont::Medium, DesignTokens::mainText(dark)), 1);
    // The rate is already a percentage and keeps its minus sign: -12.34 becomes "-12.3%". The
    // figure stays in the row's colour for a fall too; only the arrow turns red.
    const QString text = value ? QString::number(*value, 'f', 1) + QStringLiteral("%") : QStringLiteral("--");
    QLabel *figure = PlainUi::label(
        text, 15, QFont::Bold, value ? colour : DesignTokens::mainText(dark), Qt::AlignRight | Qt::AlignVCenter);
    figure->setObjectName(QStringLiteral("value"));
    h->addWidget(figure);
    return row;
}
