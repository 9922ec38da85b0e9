#include "modules/statistics/views/statistics_tab_view.h"

#include "config/routes.h"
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
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantMap>

#include <algorithm>

namespace {

using Controller = LearningStatisticsController;

void openRoute(const QString &route, QVariant arguments = {})
{
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(route, std::move(arguments)), QStringLiteral("StatisticsTabView.open"));
}

QString percentText(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("--");
    return (*value > 0 ? QStringLiteral("+") : QString()) + QString::number(*value, 'f', 1) + QStringLiteral("%");
}

QLabel *caption(bool dark, const QString &text, int size = 12)
{
    return PlainUi::label(
        text, size, QFont::Normal, DesignTokens::secondaryText(dark), Qt::AlignLeft | Qt::AlignVCenter, true);
}

QWidget *progressBar(bool dark, double percent, const QColor &colour)
{
    auto *track = PlainUi::panel(
        StatisticsPalette::withAlpha(DesignTokens::secondaryText(dark), 0.15), 4, QBoxLayout::LeftToRight);
    track->setFixedHeight(8);
    auto *fill = PlainUi::panel(colour, 4, QBoxLayout::LeftToRight);
    PlainUi::boxOf(track)->addWidget(fill, std::max(1, int(std::min(percent, 100.0))));
    if (percent < 100)
        PlainUi::boxOf(track)->addStretch(std::max(1, 100 - int(percent)));
    return track;
}

QWidget *figureRow(bool dark, const QString &label, const QString &value, const QColor &colour)
{
    auto *row = new QWidget;
    auto *h = PlainUi::hbox(row, 8);
    h->addWidget(caption(dark, label, 13), 1);
    h->addWidget(PlainUi::label(value, 15, QFont::Bold, colour, Qt::AlignRight | Qt::AlignVCenter));
    return row;
}

QWidget *headerSummaryCard(const LearningStatisticsDto &s)
{
    auto *card = PlainUi::panel(RoundedPanel::diagonalGradient({ DesignTokens::primary(), DesignTokens::secondary() }),
        20, QBoxLayout::LeftToRight, QMargins(12, 18, 12, 18), 0);
    card->setObjectName(QStringLiteral("headerSummaryCard"));
    struct Item {
        IconName icon;
        qint64 value;
        const char *label;
        const char *unit;
    };
    const Item items[] = { { Icons::school, s.totalLearnedWords, "累计学习", "个单词" },
        { Icons::local_fire_department, s.continuousLearningDays, "坚持打卡", "天" },
        { Icons::check_circle, s.totalMasteredWords, "已掌握", "个单词" } };
    const QColor white = StatisticsPalette::white();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            auto *line = PlainUi::panel(StatisticsPalette::withAlpha(white, 0.3), 0, QBoxLayout::LeftToRight);
            line->setFixedWidth(1);
            PlainUi::boxOf(card)->addWidget(line);
        }
        auto *cell = new QWidget;
        auto *v = PlainUi::vbox(cell, 4);
        v->addWidget(new GlyphIcon(items[i].icon, 22, white), 0, Qt::AlignHCenter);
        v->addWidget(PlainUi::label(QString::number(items[i].value), 24, QFont::Black, white, Qt::AlignCenter));
        v->addWidget(PlainUi::label(QString::fromUtf8(items[i].label) + QStringLiteral(" (")
                + QString::fromUtf8(items[i].unit) + QStringLiteral(")"),
            11, QFont::Normal, StatisticsPalette::withAlpha(white, 0.8), Qt::AlignCenter));
        PlainUi::boxOf(card)->addWidget(cell, 1);
    }
    return card;
}

QWidget *metricCard(
    bool dark, const QColor &colour, IconName icon, const QString &label, qint64 value, std::function<void()> tap)
{
    PlainUi::TapPanel *card = PlainUi::tapPanel(StatisticsPalette::glassFill(dark), 16, QBoxLayout::TopToBottom,
        QMargins(14, 14, 14, 14), 8, StatisticsPalette::glassBorder(dark), 1);
    card->setCursor(Qt::PointingHandCursor);
    card->onTap = std::move(tap);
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
    RoundedPanel *card
        = StatisticsCards::buildSectionCard(dark, Icons::flag, QStringLiteral("目标完成度"), DesignTokens::primary());
    card->setObjectName(QStringLiteral("goalProgressCard"));
    struct Line {
        const char *label;
        double percent;
        QColor colour;
    };
    const Line lines[] = { { "今日单词", m.todayWordsPercent, DesignTokens::primary() },
        { "今日时长", m.todayMinutesPercent, DesignTokens::tertiary() },
        { "本周单词", m.weekWordsPercent, DesignTokens::secondary() },
        { "本周时长", m.weekMinutesPercent, StatisticsPalette::fire() } };
    for (const Line &l : lines) {
        PlainUi::boxOf(card)->addWidget(figureRow(
            dark, QString::fromUtf8(l.label), QString::number(l.percent, 'f', 0) + QStringLiteral("%"), l.colour));
        PlainUi::boxOf(card)->addWidget(progressBar(dark, l.percent, l.colour));
    }
    return card;
}

QWidget *growthCard(bool dark, const Controller &c)
{
    const GrowthMetrics g = c.growthMetrics();
    RoundedPanel *card = StatisticsCards::buildSectionCard(
        dark, Icons::trending_up, QStringLiteral("增长率"), DesignTokens::secondary());
    card->setObjectName(QStringLiteral("growthRateCard"));
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    const std::pair<const char *, std::optional<double>> cells[]
        = { { "7天单词", g.weeklyWordsGrowth }, { "7天时长", g.weeklyMinutesGrowth },
              { "30天单词", g.monthlyWordsGrowth }, { "30天时长", g.monthlyMinutesGrowth } };
    for (int i = 0; i < 4; ++i) {
        const QColor colour = !cells[i].second ? StatisticsPalette::slate()
            : *cells[i].second >= 0            ? DesignTokens::tertiary()
                                               : DesignTokens::error();
        grid->addWidget(StatisticsCards::buildMetricTile(
                            dark, percentText(cells[i].second), QString::fromUtf8(cells[i].first), colour),
            i / 2, i % 2);
    }
    PlainUi::boxOf(card)->addLayout(grid);
    return card;
}

QWidget *masteryCard(bool dark, const Controller &c)
{
    RoundedPanel *card
        = StatisticsCards::buildSectionCard(dark, Icons::star, QStringLiteral("学习质量"), DesignTokens::tertiary());
    card->setObjectName(QStringLiteral("masteryQualityCard"));
    const double rate = c.masteryRate();
    PlainUi::boxOf(card)->addWidget(figureRow(
        dark, QStringLiteral("掌握率"), QString::number(rate, 'f', 1) + QStringLiteral("%"), DesignTokens::tertiary()));
    PlainUi::boxOf(card)->addWidget(progressBar(dark, rate, DesignTokens::tertiary()));
    PlainUi::boxOf(card)->addWidget(figureRow(dark, QStringLiteral("已掌握单词"),
        QString::number(c.statistics.value()->totalMasteredWords) + QStringLiteral(" 词"),
        DesignTokens::mainText(dark)));
    const QList<WeakWordItem> weak = c.weakWordSamples();
    PlainUi::boxOf(card)->addWidget(
        PlainUi::label(QStringLiteral("高频错词示例"), 13, QFont::Bold, DesignTokens::mainText(dark)));
    if (weak.isEmpty())
        PlainUi::boxOf(card)->addWidget(caption(dark, QStringLiteral("暂无示例，保持专注继续学习")));
    for (const WeakWordItem &w : weak)
        PlainUi::boxOf(card)->addWidget(caption(
            dark, w.label + QStringLiteral(" · ") + QString::number(w.count) + QStringLiteral(" 次 · ") + w.hint));
    PlainUi::TapPanel *review = PlainUi::tapPanel(StatisticsPalette::withAlpha(DesignTokens::primary(), 0.12), 10,
        QBoxLayout::LeftToRight, QMargins(12, 6, 12, 6));
    review->setObjectName(QStringLiteral("reviewButton"));
    PlainUi::boxOf(review)->addWidget(
        PlainUi::label(QStringLiteral("去复习"), 13, QFont::Bold, DesignTokens::primary(), Qt::AlignCenter));
    review->onTap = [] {
        openRoute(Routes::learningRecord, QVariantMap{ { QStringLiteral("filter"), QStringLiteral("review") } });
    };
    PlainUi::boxOf(card)->addWidget(review, 0, Qt::AlignLeft);
    return card;
}

QWidget *timeInsightCard(bool dark, const Controller &c)
{
    RoundedPanel *card = StatisticsCards::buildSectionCard(
        dark, Icons::access_time, QStringLiteral("时间洞察"), StatisticsPalette::violet());
    card->setObjectName(QStringLiteral("timeInsightCard"));
    PlainUi::boxOf(card)->addWidget(
        figureRow(dark, QStringLiteral("最活跃时段："), c.mostActiveTimeSlot(), StatisticsPalette::violet()));
    const DurationBuckets b = c.durationBuckets();
    auto *row = PlainUi::hbox(nullptr, 8);
    row->addWidget(StatisticsCards::buildMetricTile(dark, QString::number(b.shortDays) + QStringLiteral(" 天"),
                       QStringLiteral("短时 <10m"), DesignTokens::secondary()),
        1);
    row->addWidget(StatisticsCards::buildMetricTile(dark, QString::number(b.mediumDays) + QStringLiteral(" 天"),
                       QStringLiteral("中时 10-30m"), DesignTokens::primary()),
        1);
    row->addWidget(StatisticsCards::buildMetricTile(dark, QString::number(b.longDays) + QStringLiteral(" 天"),
                       QStringLiteral("长时 30m+"), DesignTokens::tertiary()),
        1);
    PlainUi::boxOf(card)->addLayout(row);
    return card;
}

QWidget *coreCard(bool dark, const Controller &c)
{
    const LearningStatisticsDto &s = *c.statistics.value();
    RoundedPanel *card = StatisticsCards::buildSectionCard(
        dark, Icons::bar_chart, QStringLiteral("详细数据"), DesignTokens::primary());
    card->setObjectName(QStringLiteral("coreStatisticsCard"));
    auto *row = PlainUi::hbox(nullptr, 12);
    auto item = [dark](const QColor &colour, IconName icon, const QString &label, const QString &value) {
        auto *w = new QWidget;
        auto *h = PlainUi::hbox(w, 10);
        auto *circle = PlainUi::panel(
            StatisticsPalette::withAlpha(colour, 0.15), 20, QBoxLayout::LeftToRight, QMargins(8, 8, 8, 8));
        PlainUi::boxOf(circle)->addWidget(new GlyphIcon(icon, 20, colour));
        h->addWidget(circle);
        auto *v = PlainUi::vbox(nullptr, 2);
        v->addWidget(PlainUi::label(value, 17, QFont::Bold, DesignTokens::mainText(dark)));
        v->addWidget(caption(dark, label));
        h->addLayout(v, 1);
        return w;
    };
    row->addWidget(item(DesignTokens::primary(), Icons::calendar_today, QStringLiteral("学习天数"),
                       QString::number(c.totalLearningDays()) + QStringLiteral(" 天")),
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

QWidget *achievementCard(bool dark, const Controller &c, int width)
{
    RoundedPanel *card = StatisticsCards::buildSectionCard(
        dark, Icons::emoji_events, QStringLiteral("学习成就"), StatisticsPalette::gold());
    card->setObjectName(QStringLiteral("achievementCard"));
    PlainUi::boxOf(card)->addWidget(caption(dark, QStringLiteral("坚持学习，积少成多")));
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    const int columns = width >= 360 ? 2 : 1;
    const QList<LearningAchievement> &list = c.achievements.value();
    for (int i = 0; i < list.size(); ++i) {
        const LearningAchievement &a = list[i];
        const QColor colour = QColor::fromRgba(a.color);
        auto *badge = PlainUi::panel(StatisticsPalette::withAlpha(colour, a.isAchieved ? 0.18 : 0.07), 12,
            QBoxLayout::LeftToRight, QMargins(10, 8, 10, 8), 8);
        badge->setObjectName(QStringLiteral("achievementBadge"));
        PlainUi::boxOf(badge)->addWidget(
            new GlyphIcon(Icons::star, 20, a.isAchieved ? colour : StatisticsPalette::lightSlate()));
        auto *v = PlainUi::vbox(nullptr, 2);
        v->addWidget(PlainUi::label(
            a.title + QStringLiteral("  ") + a.valueText, 13, QFont::Bold, DesignTokens::mainText(dark)));
        v->addWidget(caption(dark, a.description, 11));
        PlainUi::boxOf(badge)->addLayout(v, 1);
        grid->addWidget(badge, i / columns, i % columns);
    }
    PlainUi::boxOf(card)->addLayout(grid);
    return card;
}

QWidget *myAudioCard(bool dark)
{
    const QColor purple = StatisticsPalette::violet();
    PlainUi::TapPanel *card = PlainUi::tapPanel(StatisticsPalette::glassFill(dark), 16, QBoxLayout::LeftToRight,
        QMargins(16, 14, 16, 14), 12, StatisticsPalette::glassBorder(dark), 1);
    card->setObjectName(QStringLiteral("myAudioCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->onTap = [] { openRoute(Routes::myAudio); };
    auto *tile
        = PlainUi::panel(StatisticsPalette::withAlpha(purple, 0.15), 10, QBoxLayout::LeftToRight, QMargins(8, 8, 8, 8));
    PlainUi::boxOf(tile)->addWidget(new GlyphIcon(Icons::mic, 22, purple));
    PlainUi::boxOf(card)->addWidget(tile);
    auto *v = PlainUi::vbox(nullptr, 2);
    v->addWidget(PlainUi::label(QStringLiteral("我的音频"), 15, QFont::Bold, DesignTokens::mainText(dark)));
    v->addWidget(caption(dark, QStringLiteral("查看和管理您上传的单词发音音频")));
    PlainUi::boxOf(card)->addLayout(v, 1);
    PlainUi::boxOf(card)->addWidget(new GlyphIcon(Icons::chevron_right, 18, StatisticsPalette::lightSlate()));
    return card;
}

QWidget *milestoneCard(bool dark, const Controller &c)
{
    return MilestoneCard::build(dark, c);
}

QWidget *sevenDaysCard(bool dark, const Controller &c)
{
    const LearningStatisticsDto &s = *c.statistics.value();
    if (s.recentSevenDays.isEmpty())
        return nullptr;
    RoundedPanel *card = StatisticsCards::buildSectionCard(
        dark, Icons::bar_chart, QStringLiteral("学习趋势 (7天)"), DesignTokens::primary());
    card->setObjectName(QStringLiteral("recentSevenDaysChart"));
    auto *chart = new SevenDaysBarChart(s.recentSevenDays);
    chart->setFixedHeight(200);
    PlainUi::boxOf(card)->addWidget(chart);
    return card;
}

QWidget *timeSlotCard(bool dark, const Controller &c)
{
    const LearningStatisticsDto &s = *c.statistics.value();
    if (s.timeSlotDistribution.isEmpty())
        return nullptr;
    RoundedPanel *card = StatisticsCards::buildSectionCard(
        dark, Icons::access_time, QStringLiteral("时段分布"), StatisticsPalette::violet());
    card->setObjectName(QStringLiteral("timeSlotDistributionChart"));
    for (const LearningTimeSlotDto &slot : s.timeSlotDistribution) {
        const std::array<int, 4> rgba = Controller::getTimeSlotColor(slot.timeSlot);
        const QColor colour(rgba[0], rgba[1], rgba[2], rgba[3]);
        auto *row = PlainUi::hbox(nullptr, 8);
        QLabel *name = caption(dark, slot.timeSlot, 13);
        name->setFixedWidth(90);
        row->addWidget(name);
        row->addWidget(progressBar(dark, std::clamp(slot.percentage, 0.0, 100.0), colour), 1);
        auto *figures = PlainUi::vbox(nullptr, 0);
        figures->addWidget(PlainUi::label(QString::number(slot.wordCount) + QStringLiteral("词"), 13, QFont::Bold,
            DesignTokens::mainText(dark), Qt::AlignRight | Qt::AlignVCenter));
        figures->addWidget(PlainUi::label(QString::number(slot.percentage, 'f', 1) + QStringLiteral("%"), 11,
            QFont::Normal, colour, Qt::AlignRight | Qt::AlignVCenter));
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
    RoundedPanel *card = StatisticsCards::buildSectionCard(
        dark, Icons::calendar_today, QStringLiteral("学习日历"), DesignTokens::primary());
    card->setObjectName(QStringLiteral("learningCalendarCard"));
    PlainUi::boxOf(card)->addWidget(caption(dark, QStringLiteral("最近30天学习记录")));
    PlainUi::boxOf(card)->addWidget(new LearningCalendarGrid(s.learningCalendar));
    return card;
}

void add(QBoxLayout *box, QWidget *w, bool fade)
{
    if (!w)
        return;
    box->addWidget(w);
    if (fade)
        FadeInAnimation::start(w);
}

} // namespace

StatisticsTabView::StatisticsTabView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsTabView"));
    m_controller = fw::Container::instance().tryFind<LearningStatisticsController>();
    m_layout = PlainUi::vbox(this);
    rebuild();
    if (!m_controller)
        return;
    fw::bindView(this,
        { m_controller->statistics.notifier(), m_controller->isLoading.notifier(), m_controller->hasError.notifier(),
            m_controller->errorMessage.notifier(), m_controller->achievements.notifier() },
        [this] { rebuild(); });
}

int StatisticsTabView::windowWidth() const
{
    const QWidget *top = window();
    return top ? top->width() : width();
}

void StatisticsTabView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if ((windowWidth() >= largeFrom) != m_large && m_controller && m_controller->statistics.value())
        rebuild();
}

void StatisticsTabView::rebuild()
{
    m_dark = DesignTokens::isDark();
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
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
        m_large = windowWidth() >= largeFrom;
        m_view = m_large ? buildLargeLayout() : buildPhoneLayout();
    }
    m_layout->addWidget(m_view);
}

QWidget *StatisticsTabView::buildPhoneLayout()
{
    const Controller &c = *m_controller;
    const LearningStatisticsDto &s = *c.statistics.value();
    auto *content = new QWidget;
    auto *column = PlainUi::vbox(content, 16);
    column->setContentsMargins(16, 4, 16, 24);
    add(column, headerSummaryCard(s), true);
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
    FadeInAnimation::start(today);
    FadeInAnimation::start(review);
    add(column, goalProgressCard(m_dark, c), true);
    add(column, growthCard(m_dark, c), true);
    add(column, masteryCard(m_dark, c), true);
    add(column, timeInsightCard(m_dark, c), true);
    add(column, coreCard(m_dark, c), true);
    add(column, myAudioCard(m_dark), true);
    add(column, milestoneCard(m_dark, c), true);
    column->addWidget(PlainUi::label(QStringLiteral("数据趋势"), 18, QFont::Bold, DesignTokens::mainText(m_dark)));
    add(column, sevenDaysCard(m_dark, c), true);
    add(column, timeSlotCard(m_dark, c), true);
    add(column, calendarCard(m_dark, c), true);
    column->addStretch(1);
    QScrollArea *scroll = makeBouncingScrollArea(content);
    scroll->setObjectName(QStringLiteral("statisticsPhoneLayout"));
    return scroll;
}

QWidget *StatisticsTabView::buildLargeLayout()
{
    const Controller &c = *m_controller;
    const bool desktop = windowWidth() >= desktopFrom;
    const int gap = desktop ? 32 : 24;
    const int margin = desktop ? 40 : 32;
    auto *content = new QWidget;
    auto *outer = PlainUi::hbox(content);
    outer->setContentsMargins(margin, 8, margin, margin);
    auto *inner = new QWidget;
    inner->setMaximumWidth(desktop ? 1400 : 1200);
    auto *columns = PlainUi::hbox(inner, gap);
    // Size hints must not skew the 3 : 2 split of the columns.
    auto *leftColumn = new QWidget;
    auto *rightColumn = new QWidget;
    leftColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rightColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *left = PlainUi::vbox(leftColumn, gap);
    auto *right = PlainUi::vbox(rightColumn, gap);
    add(left, coreCard(m_dark, c), false);
    add(left, sevenDaysCard(m_dark, c), false);
    add(left, timeSlotCard(m_dark, c), false);
    left->addStretch(1);
    add(right, goalProgressCard(m_dark, c), false);
    add(right, growthCard(m_dark, c), false);
    add(right, masteryCard(m_dark, c), false);
    add(right, timeInsightCard(m_dark, c), false);
    add(right, todayCard(m_dark, c), false);
    const int rightWidth = (std::min(windowWidth() - 2 * margin, desktop ? 1400 : 1200) - gap) * 2 / 5;
    add(right, achievementCard(m_dark, c, rightWidth - 32), false);
    add(right, milestoneCard(m_dark, c), false);
    add(right, myAudioCard(m_dark), false);
    add(right, calendarCard(m_dark, c), false);
    right->addStretch(1);
    columns->addWidget(leftColumn, 3, Qt::AlignTop);
    columns->addWidget(rightColumn, 2, Qt::AlignTop);
    outer->addStretch(0);
    outer->addWidget(inner, 1);
    outer->addStretch(0);
    QScrollArea *scroll = makeBouncingScrollArea(content);
    scroll->setObjectName(QStringLiteral("statisticsLargeLayout"));
    return scroll;
}
