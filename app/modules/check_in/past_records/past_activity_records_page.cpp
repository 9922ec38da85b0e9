/*
 * Shows the user's challenge records as a scrolling list of cards, or a loading, error or empty
 * view in its place. The page holds no record data itself: it reads the controller's observables
 * and rebuilds its whole body when one of them or the theme changes. The refresh button, the retry
 * button and the pull gesture ask the controller to load, and the result comes back through those
 * same observables. Callbacks hold the controller by QPointer, since they may run after it is
 * gone.
 */
#include "modules/check_in/past_records/past_activity_records_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/check_in/check_in_palette.h"
#include "modules/check_in/past_records/past_activity_records_controller.h"
#include "modules/check_in/widgets/check_in_cards.h"
#include "widgets/app_bar_factory.h"
#include "widgets/app_card_background.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/pill_button.h"
#include "widgets/plain_ui.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QPointer>
#include <QScrollArea>

namespace {

// The pointer is taken by value, so the coroutine keeps its own copy and does not depend on the
// lambda that started it. The returned task finishes when the reload does, which lets the pull
// control wait for it.
QCoro::Task<> refreshPast(QPointer<PastActivityRecordsController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> refresh = controller->refreshRecords();
    co_await std::move(refresh);
}

// One colour per state, used for the chip's text and, at 12 per cent opacity, for its background.
// A value outside the enumerators is coloured like a cancelled challenge.
QColor statusColour(ChallengeStatus status)
{
    switch (status) {
    case ChallengeStatus::inProgress:
        return CheckInPalette::rgba(CheckInPalette::blue);
    case ChallengeStatus::completed:
        return CheckInPalette::rgba(CheckInPalette::green);
    case ChallengeStatus::failed:
        return CheckInPalette::rgba(CheckInPalette::red);
    case ChallengeStatus::cancelled:
        return CheckInPalette::rgba(CheckInPalette::slate);
    }
    return CheckInPalette::rgba(CheckInPalette::slate);
}

// Places the items slightly above the middle: the stretches share the spare height 1 to 2, so 300
// spare pixels become 100 above and 200 below.
QWidget *centred(QList<QWidget *> items)
{
    auto *box = new QWidget;
    auto *column = PlainUi::vbox(box, 12);
    column->addStretch(1);
    for (QWidget *w : items)
        column->addWidget(w, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

QWidget *statItem(IconName icon, const QColor &colour, const QString &label, int value, bool dark)
{
    auto *item = new QWidget;
    auto *row = PlainUi::hbox(item, 10);
    auto *badge = PlainUi::panel(withOpacity(colour, 0.12), 10, QBoxLayout::LeftToRight, QMargins(7, 7, 7, 7));
    PlainUi::boxOf(badge)->addWidget(new GlyphIcon(icon, 18, colour));
    row->addWidget(badge);
    // Created without a parent widget; addLayout below gives the layout and its labels to `item`.
    auto *texts = PlainUi::vbox(nullptr, 2);
    texts->addWidget(PlainUi::label(label, 11, QFont::Normal, CheckInPalette::muted(dark)));
    QLabel *v
        = PlainUi::label(QString::number(value) + QStringLiteral("天"), 16, QFont::Bold, CheckInPalette::heading(dark));
    // Both figures of a card carry this name, so looking it up under one card finds two labels.
    v->setObjectName(QStringLiteral("statValue"));
    texts->addWidget(v);
    row->addLayout(texts);
    row->addStretch(1);
    return item;
}

} // namespace

// One known date is enough for a range, and the other side then reads "未知": a start of 2024-05-01
// without an end gives "时间：2024-05-01 至 未知". Only when both are missing does the general text
// stand alone.
QString PastActivityRecordsPage::_formatDateRange(const PastActivityStatus &record)
{
    if (!record.startDate && !record.endDate)
        return QStringLiteral("时间未知");
    auto text = [](const std::optional<QDate> &d) {
        return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("未知");
    };
    return QStringLiteral("时间：") + text(record.startDate) + QStringLiteral(" 至 ") + text(record.endDate);
}

QString PastActivityRecordsPage::partStatusText(PartStatus status)
{
    switch (status) {
    case PartStatus::notJoin:
        return QStringLiteral("未加入");
    case PartStatus::joinCompleted:
        return QStringLiteral("已参与");
    case PartStatus::failed:
        return QStringLiteral("已失败");
    case PartStatus::cancelled:
        return QStringLiteral("已取消");
    }
    return {};
}

// Builds one card from top to bottom: name and status chip, period, type and part, a divider, then
// the two day counts. Colours are fixed while building, so a theme change needs new cards, which
// rebuild() makes.
QWidget *PastActivityRecordsPage::_buildRecordCard(const PastActivityStatus &record, bool dark)
{
    auto *content = new QWidget;
    auto *column = PlainUi::vbox(content, 10);
    auto *top = PlainUi::hbox(nullptr, 8);
    QLabel *name = PlainUi::label(record.activityName.isEmpty() ? QStringLiteral("活动挑战") : record.activityName, 16,
        QFont::Bold, CheckInPalette::heading(dark));
    name->setObjectName(QStringLiteral("recordName"));
    // The stretch gives the name all spare width and pushes the chip to the right edge.
    top->addWidget(name, 1);
    const QColor colour = statusColour(record.challengeStatus);
    auto *chip = PlainUi::panel(withOpacity(colour, 0.12), 10, QBoxLayout::LeftToRight, QMargins(10, 3, 10, 3));
    QLabel *chipText
        = PlainUi::label(ChallengeStatusCard::statusChipText(record.challengeStatus), 12, QFont::DemiBold, colour);
    chipText->setObjectName(QStringLiteral("recordStatus"));
    PlainUi::boxOf(chip)->addWidget(chipText);
    top->addWidget(chip);
    column->addLayout(top);
    QLabel *period = PlainUi::label(_formatDateRange(record), 13, QFont::Normal, CheckInPalette::muted(dark));
    period->setObjectName(QStringLiteral("recordPeriod"));
    column->addWidget(period);
    auto *info = PlainUi::hbox(nullptr, 16);
    auto mini = [dark](IconName icon, const QString &text, const QString &objectName) {
        auto *w = new QWidget;
        auto *r = PlainUi::hbox(w, 4);
        r->addWidget(new GlyphIcon(icon, 14, CheckInPalette::muted(dark)));
        QLabel *l = PlainUi::label(text, 12, QFont::Normal, CheckInPalette::muted(dark));
        l->setObjectName(objectName);
        r->addWidget(l);
        return w;
    };
    info->addWidget(
        mini(Icons::category, record.activityType.isEmpty() ? QStringLiteral("活动类型未知") : record.activityType,
            QStringLiteral("recordType")));
    info->addWidget(mini(Icons::person, partStatusText(record.partStatus), QStringLiteral("recordPart")));
    info->addStretch(1);
    column->addLayout(info);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    // A plain QWidget paints no background of its own; without this the line would not show its
    // palette colour.
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, CheckInPalette::track(dark));
    divider->setPalette(dp);
    column->addWidget(divider);
    auto *stats = PlainUi::hbox(nullptr, 12);
    // Equal stretch factors give the two figures the same share of the row, however many digits
    // they have.
    stats->addWidget(statItem(Icons::calendar_today, CheckInPalette::rgba(CheckInPalette::blue),
                         QStringLiteral("累计打卡"), record.totalCheckInDays, dark),
        1);
    stats->addWidget(statItem(Icons::local_fire_department, CheckInPalette::rgba(CheckInPalette::amber),
                         QStringLiteral("连续打卡"), record.continuousDays, dark),
        1);
    column->addLayout(stats);
    auto *card = new AppCardBackground(content, dark, false, QMargins(4, 4, 4, 8), QMargins(16, 16, 16, 16));
    card->setObjectName(QStringLiteral("recordCard"));
    return card;
}

PastActivityRecordsPage::PastActivityRecordsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PastActivityRecordsPage"));
    // May find no controller. The page still opens then, with the empty view, and nothing is
    // bound.
    m_controller = fw::Container::instance().tryFind<PastActivityRecordsController>();
    QPointer<PastActivityRecordsController> guard(m_controller);
    auto *refresh = new UnifiedAppBarButton(
        Icons::refresh,
        [guard] {
            if (guard)
                fw::fireAndForget(guard->refreshRecords(), QStringLiteral("PastActivityRecordsPage.refresh"));
        },
        QStringLiteral("刷新记录"));
    refresh->setObjectName(QStringLiteral("refreshRecords"));
    // Has to come before the first rebuild(), which puts the body into this layout.
    m_bodyLayout = framePage(this, AppBarFactory::standard(QStringLiteral("挑战记录"), { refresh }));
    rebuild();
    if (m_controller)
        fw::bindView(this,
            { m_controller->isLoading.notifier(), m_controller->records.notifier(),
                m_controller->errorMessage.notifier() },
            [this] { rebuild(); });
    // Outside the controller check because the colours depend on the theme even when there is
    // nothing to load.
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
}

// Picks one of four views, and the order of the tests decides. Existing records win over
// everything else, so a reload or a failed refresh leaves the list visible, and the error text
// appears only when there is nothing to list. After a first load that failed, retrying goes from
// the error view to the loading view, as the list is still empty.
void PastActivityRecordsPage::rebuild()
{
    const bool dark = DesignTokens::isDark();
    QWidget *next = nullptr;
    const bool loading = m_controller && m_controller->isLoading();
    const QList<PastActivityStatus> records = m_controller ? m_controller->records() : QList<PastActivityStatus>{};
    const QString error = m_controller ? m_controller->errorMessage() : QString();
    if (loading && records.isEmpty()) {
        m_body = Body::loading;
        next = centred({ new LoadingAnimation(LoadingType::gif, LoadingSize::large, QStringLiteral("加载中...")) });
    } else if (!records.isEmpty()) {
        m_body = Body::list;
        auto *list = new QWidget;
        auto *column = PlainUi::vbox(list, 4);
        column->setContentsMargins(12, 8, 12, 16);
        QPointer<PastActivityRecordsController> guard(m_controller);
        auto *pull = new UnifiedSliverRefreshControl([guard] { return refreshPast(guard); });
        // First in the column, so the pull control sits above the cards and scrolls with them.
        column->addWidget(pull);
        for (const PastActivityStatus &record : records)
            column->addWidget(_buildRecordCard(record, dark));
        column->addStretch(1);
        QScrollArea *scroll = makeTransparentScrollArea(list);
        // Attached last, because the scroll area it works with is made from the finished list.
        pull->attach(scroll);
        next = scroll;
    } else if (!error.isEmpty()) {
        m_body = Body::error;
        QLabel *message = PlainUi::label(error, 15, QFont::Normal, CheckInPalette::muted(dark), Qt::AlignCenter, true);
        message->setObjectName(QStringLiteral("errorMessage"));
        QPointer<PastActivityRecordsController> guard(m_controller);
        // Pressing this starts a load that sets `isLoading`, which can rebuild the body and
        // replace this very button.
        auto *retry = new PillButton(QStringLiteral("重试"), PillButton::Kind::filled, [guard] {
            if (guard)
                fw::fireAndForget(guard->loadRecords(), QStringLiteral("PastActivityRecordsPage.retry"));
        });
        retry->setObjectName(QStringLiteral("retryButton"));
        next = centred(
            { new GlyphIcon(Icons::error_outline, 56, CheckInPalette::rgba(CheckInPalette::red)), message, retry });
    } else {
        m_body = Body::empty;
        auto *circle
            = PlainUi::panel(CheckInPalette::track(dark), 40, QBoxLayout::LeftToRight, QMargins(18, 18, 18, 18));
        PlainUi::boxOf(circle)->addWidget(new GlyphIcon(Icons::history, 44, CheckInPalette::faint(dark)));
        next = centred({ circle,
            PlainUi::label(
                QStringLiteral("暂无挑战记录"), 16, QFont::DemiBold, CheckInPalette::heading(dark), Qt::AlignCenter),
            PlainUi::label(QStringLiteral("参与过的挑战会显示在这里"), 13, QFont::Normal, CheckInPalette::muted(dark),
                Qt::AlignCenter) });
    }
    // The old body may hold the button or pull control whose signal led here, so it is not deleted
    // on the spot: deleteLater waits for the event loop. Until then it is out of the layout and
    // hidden, and does not show beside the new body.
    if (m_current) {
        m_bodyLayout->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
    }
    // Each branch above has set `next`, so it is not null here. Adding it to the layout makes it a
    // child of the layout's widget, which then owns it.
    m_current = next;
    m_bodyLayout->addWidget(next);
}
