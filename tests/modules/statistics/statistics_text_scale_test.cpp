// Texts the statistics parts size in their own style sheets and markup follow the font step.
#include "design/design_fixture.h"

#include "design/icons.h"
#include "global/services/font_size_service.h"
#include "modules/statistics/milestones/milestone_unlock_dialog.h"
#include "modules/statistics/views/day_detail_dialog.h"
#include "modules/statistics/views/ranking_widgets.h"
#include "modules/statistics/views/statistics_cards.h"
#include "widgets/rounded_panel.h"

#include <QLabel>
#include <QPushButton>

using testsupport::runTask;
using testsupport::spinEvents;

namespace {

class StatisticsTextScaleTest : public DesignFixture {
protected:
    void SetUp() override
    {
        DesignFixture::SetUp();
        startTheme();
        fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        spinEvents(0);
    }
    void setScale(qreal scale)
    {
        runTask(fonts->setFontSizeValue(scale));
        spinEvents(0);
    }
    FontSizeService *fonts = nullptr;
};

/// The pixel sizes the figure's markup gives its value and unit.
QList<int> markupSizes(const QLabel *label)
{
    static const QRegularExpression size(QStringLiteral("font-size:(\\d+)px"));
    QList<int> out;
    for (auto it = size.globalMatch(label->text()); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

// Built at a step and moved to others while shown: the today card's figure, the unlock dialog's
// buttons and the ranking's retry button each show their size times the step.
TEST_F(StatisticsTextScaleTest, OwnSizedTextsFollowEveryStep)
{
    for (qreal builtAt : { 1.0, 1.6 }) {
        SCOPED_TRACE(builtAt);
        setScale(builtAt);
        QWidget host;
        host.resize(420, 900);
        QWidget *item = StatisticsCards::buildStatItem(false, Icons::local_fire_department, QColor(0xFF6B35),
            QStringLiteral("连续天数"), QStringLiteral("天"), QStringLiteral("12"));
        item->setParent(&host);
        QWidget *error = RankingWidgets::buildErrorView(false, QStringLiteral("加载失败"), QColor(0x6366F1), [] {});
        error->setParent(&host);
        auto *dialog = new MilestoneUnlockDialog(
            LearningMilestone{ .id = QStringLiteral("d7"), .threshold = 7, .title = QStringLiteral("坚持一周") },
            &host);
        host.show();
        spinEvents(0);
        auto *figure = item->findChild<QLabel *>(QStringLiteral("statValue"));
        auto *retry = error->findChild<QPushButton *>(QStringLiteral("retryButton"));
        const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
        ASSERT_NE(figure, nullptr);
        ASSERT_NE(retry, nullptr);
        ASSERT_GE(buttons.size(), 2);
        for (qreal step : { builtAt, 1.6, 0.75, 1.0 }) {
            SCOPED_TRACE(step);
            setScale(step);
            EXPECT_EQ(markupSizes(figure), QList<int>({ qRound(22 * step), qRound(13 * step) }));
            EXPECT_EQ(retry->font().pixelSize(), qRound(15 * step));
            for (QPushButton *b : buttons)
                EXPECT_EQ(b->font().pixelSize(), qRound(15 * step)) << b->text().toStdString();
        }
    }
}

// The day dialog's icon tiles keep their square beside a two-line text that grew with the step.
TEST_F(StatisticsTextScaleTest, TheDayDialogsIconTilesStaySquareAtEveryStep)
{
    for (qreal step : { 1.0, 1.6 }) {
        SCOPED_TRACE(step);
        setScale(step);
        DayDetailDialog dialog(LearningDayRecordDto{
            .date = QStringLiteral("2026-12-01"), .wordCount = 30, .durationMinutes = 25, .hasLearned = true });
        dialog.show();
        spinEvents(0);
        for (const char *row : { "dayDate", "dayWords", "dayMinutes", "dayStatus" }) {
            SCOPED_TRACE(row);
            auto *shown = dialog.findChild<QWidget *>(QString::fromLatin1(row));
            ASSERT_NE(shown, nullptr);
            auto *tile = shown->findChild<RoundedPanel *>();
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->width(), tile->height());
            EXPECT_LE(tile->height(), shown->height());
        }
    }
}

} // namespace
