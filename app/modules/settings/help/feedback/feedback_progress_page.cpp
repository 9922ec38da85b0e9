/*
 * Builds the progress screen once, then refills its two changing parts, the three counters and the
 * card list, from the shared FeedbackController. The constructor looks the controller up, lays out
 * the app bar, pull-to-refresh control, counters and list host, and binds the two sync methods to
 * the controller's observables. Pulling the list awaits the controller's own load, and the page
 * picks up the result through those bindings and not from the load call. Without a controller the
 * page still opens, with zero counts and the loader.
 */
#include "modules/settings/help/feedback/feedback_progress_page.h"

#include "design/app_icon.h"
#include "design/divider_line.h"
#include "design/palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/styled_label.h"

#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/settings/help/feedback/feedback_controller.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/loading_animation.h"
#include "widgets/settings/profile_card.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *feedbackProgressPageLabel(const QString &text, int px, bool bold, const QColor &colour)
{
    return styledLabel(text, px, bold, colour);
}

QString feedbackProgressPageRgba(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

// Makes a fresh card from one feedback: a row with badge and time, then the text, then the reply
// if there is one. Colours are read from the theme here, at build time. The card has no parent
// yet, so the caller must add it to a layout. The object name "feedbackCard" is what cards()
// searches for.
QWidget *feedbackCard(const FeedbackResponseDto &item)
{
    const bool dark = DesignTokens::isDark();
    auto *card = new ProfileCard;
    card->setObjectName(QStringLiteral("feedbackCard"));
    card->body()->setSpacing(10);
    auto *top = new QHBoxLayout;
    const QColor colour = FeedbackController::getStatusColor(item.status);
    auto *badge = feedbackProgressPageLabel(item.statusDescription, 12, true, colour);
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setWordWrap(false);
    // The badge takes one status colour at two strengths, 12 % for the fill and 50 % for the
    // border, so a new status needs nothing more than a colour in getStatusColor().
    badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; padding: 2px 10px; }")
            .arg(feedbackProgressPageRgba(colour, 0.12), feedbackProgressPageRgba(colour, 0.5)));
    top->addWidget(badge);
    top->addStretch(1);
    auto *time = feedbackProgressPageLabel(
        FeedbackController::formatDateTime(item.createdAt), 12, false, DesignTokens::secondaryText(dark));
    time->setObjectName(QStringLiteral("createdAt"));
    time->setWordWrap(false);
    top->addWidget(time);
    card->body()->addLayout(top);
    auto *content = feedbackProgressPageLabel(item.content, 14, false, DesignTokens::mainText(dark));
    content->setObjectName(QStringLiteral("feedbackContent"));
    card->body()->addWidget(content);
    // A missing reply and an empty one are treated alike: the card ends after the text, with no
    // empty box.
    if (item.adminReply && !item.adminReply->isEmpty()) {
        auto *reply = new QWidget;
        reply->setObjectName(QStringLiteral("adminReply"));
        // The id selector keeps the background on this box. A bare "background" rule would also
        // reach the icon and labels inside it.
        reply->setStyleSheet(QStringLiteral("#adminReply { background: %1; border-radius: 12px; }")
                                 .arg(feedbackProgressPageRgba(DesignTokens::primary(), 0.08)));
        auto *col = new QVBoxLayout(reply);
        col->setContentsMargins(12, 10, 12, 10);
        auto *head = new QHBoxLayout;
        head->addWidget(new GlyphIcon(Icons::admin_panel_settings, 16, DesignTokens::primary()));
        head->addWidget(feedbackProgressPageLabel(QStringLiteral("管理员回复"), 13, true, DesignTokens::primary()));
        head->addStretch(1);
        col->addLayout(head);
        col->addWidget(feedbackProgressPageLabel(*item.adminReply, 13, false, DesignTokens::mainText(dark)));
        card->body()->addWidget(reply);
    }
    return card;
}

} // namespace

FeedbackProgressPage::FeedbackProgressPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FeedbackProgressPage"));
    // tryFind leaves the pointer null when nothing is registered, which each later use has to
    // check.
    m_controller = fw::Container::instance().tryFind<FeedbackController>();
    const bool dark = DesignTokens::isDark();
    auto *host = new QWidget;
    auto *page = new QVBoxLayout(host);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(AppBarFactory::standard(QStringLiteral("反馈进度")));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 24);
    column->setSpacing(16);
    // The refresh callback holds a weak pointer of its own, so a pull after the controller has
    // gone finishes at once without loading.
    QPointer<FeedbackController> c(m_controller);
    m_refresh = new UnifiedSliverRefreshControl([c]() -> QCoro::Task<> {
        if (c)
            co_await c->loadMyFeedbacks();
    });
    column->addWidget(m_refresh);

    auto *overview = new ProfileCard;
    overview->setObjectName(QStringLiteral("overviewCard"));
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(Icons::bar_chart, 20, DesignTokens::primary()));
    head->addWidget(feedbackProgressPageLabel(QStringLiteral("数据概览"), 16, true, DesignTokens::mainText(dark)));
    head->addStretch(1);
    overview->body()->addLayout(head);
    auto *counts = new QHBoxLayout;
    const QList<QPair<QString, QColor>> kinds = { { QStringLiteral("待处理"), QColor(Palette::amber500) },
        { QStringLiteral("处理中"), QColor(Palette::blue500) },
        { QStringLiteral("已完成"), QColor(Palette::green500) } };
    for (int i = 0; i < kinds.size(); ++i) {
        // A line goes before each cell but the first, which gives two lines between three cells.
        if (i > 0) {
            auto *line = new QWidget;
            line->setFixedSize(1, 36);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(dark)));
            counts->addWidget(line);
        }
        auto *cell = new QVBoxLayout;
        auto *number = feedbackProgressPageLabel(QStringLiteral("0"), 26, true, kinds.at(i).second);
        number->setAlignment(Qt::AlignCenter);
        auto *name = feedbackProgressPageLabel(kinds.at(i).first, 12, false, DesignTokens::secondaryText(dark));
        name->setAlignment(Qt::AlignCenter);
        cell->addWidget(number);
        cell->addWidget(name);
        counts->addLayout(cell, 1);
        // syncOverview() writes to these labels by position, so the order of `kinds` (pending,
        // processing, completed) is part of its contract.
        m_counts << number;
    }
    overview->body()->addLayout(counts);
    column->addWidget(overview);

    m_listHost = new QWidget;
    m_listLayout = new QVBoxLayout(m_listHost);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(12);
    column->addWidget(m_listHost);
    column->addStretch(1);
    auto *scroll = new AccountScrollArea(content);
    m_scroll = scroll;
    // The control sits at the top of the scrolled column but can be attached only here, since the
    // scroll area is built around that finished column.
    m_refresh->attach(scroll);
    page->addWidget(scroll, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    if (m_controller) {
        // The counters depend on the list alone, while the list area also follows isLoading so
        // that it can swap cards and loader.
        fw::bindView(this, {m_controller->myFeedbacks.notifier()}, [this] { syncOverview(); });
        fw::bindView(this, {m_controller->myFeedbacks.notifier(), m_controller->isLoading.notifier()}, [this] { syncList(); });
    }
    // Filling both parts by hand also covers the page without a controller, where no binding
    // exists. The labels and the list layout must exist by now.
    syncOverview();
    syncList();
}

// Reads the numbers back from the labels, so the result is what the page shows and not a new count
// of the list.
QList<int> FeedbackProgressPage::overviewCounts() const
{
    QList<int> out;
    for (QLabel *l : m_counts)
        out << l->text().toInt();
    return out;
}

// Searches the list host by object name at any depth. syncList() deletes old cards at once, not
// later, so no outdated card turns up here.
QList<QWidget *> FeedbackProgressPage::cards() const
{
    return m_listHost->findChildren<QWidget *>(QStringLiteral("feedbackCard"));
}

// m_state is written by syncList() as "loading", "empty" or "list". The loader state also stands
// for a missing controller.
bool FeedbackProgressPage::showsLoader() const
{
    return m_state == QLatin1String("loading");
}

bool FeedbackProgressPage::showsEmptyState() const
{
    return m_state == QLatin1String("empty");
}

// Counts by adding the result of each comparison as 0 or 1. Any other status, such as "rejected",
// raises no counter though it still gets a card: pending, pending, completed, rejected shows 2, 0,
// 1.
void FeedbackProgressPage::syncOverview()
{
    int pending = 0, processing = 0, completed = 0;
    if (m_controller) {
        for (const FeedbackResponseDto &item : m_controller->myFeedbacks.value()) {
            pending += item.status == QLatin1String("pending");
            processing += item.status == QLatin1String("processing");
            completed += item.status == QLatin1String("completed");
        }
    }
    m_counts[0]->setText(QString::number(pending));
    m_counts[1]->setText(QString::number(processing));
    m_counts[2]->setText(QString::number(completed));
}

// Empties the list area and builds it again for exactly one of three states; nothing is reused
// between runs.
void FeedbackProgressPage::syncList()
{
    // A layout item does not own its widget, so both are deleted. takeAt(0) moves the rest up and
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool dark = DesignTokens::isDark();
    // Loading is tested before the items, so cards from an earlier load give way to the loader
    // while a request runs, and an unfinished first load does not show as "no feedback".
    if (!m_controller || m_controller->isLoading.value()) {
        m_state = QStringLiteral("loading");
        auto *loader = new LoadingAnimation(LoadingType::gif, LoadingSize::medium);
        m_listLayout->addWidget(loader, 0, Qt::AlignHCenter);
        return;
    }
    const QList<FeedbackResponseDto> &items = m_controller->myFeedbacks.value();
    if (items.isEmpty()) {
        m_state = QStringLiteral("empty");
        auto *empty = new QWidget;
        auto *col = new QVBoxLayout(empty);
        col->setContentsMargins(0, 32, 0, 0);
        col->addWidget(new GlyphIcon(Icons::inbox, 48, DesignTokens::secondaryText(dark)), 0, Qt::AlignHCenter);
        auto *title = feedbackProgressPageLabel(QStringLiteral("暂无反馈记录"), 15, true, DesignTokens::mainText(dark));
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        auto *text = feedbackProgressPageLabel(
            QStringLiteral("您提交的反馈将会显示在这里"), 13, false, DesignTokens::secondaryText(dark));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        m_listLayout->addWidget(empty);
        return;
    }
    m_state = QStringLiteral("list");
    m_listLayout->addWidget(
        feedbackProgressPageLabel(QStringLiteral("反馈记录"), 16, true, DesignTokens::mainText(dark)));
    // Cards follow the order of the controller's list; there is no sorting here.
    for (const FeedbackResponseDto &item : items)
        m_listLayout->addWidget(feedbackCard(item));
}
