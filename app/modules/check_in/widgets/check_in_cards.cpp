/*
 * Builds the two check-in cards as trees of plain Qt widgets: one for today's word and minute
 * targets, one for the user's challenge. The constructors read their figures once, so showing new
 * numbers means building a new card. TargetFigure decides whether a target counts as reached, and
 * that answer picks colour and icon in both cards. Info buttons and the rules link lead to the
 * openers at the end, which present a dialog on the current window.
 */
#include "modules/check_in/widgets/check_in_cards.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/check_in/check_in_controller.h"
#include "modules/check_in/check_in_palette.h"
#include "modules/check_in/widgets/activity_rules_dialog.h"

#include "widgets/app_card_background.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor reachedGreen()
{
    return CheckInPalette::rgba(CheckInPalette::green);
}

/// A thin bar with rounded ends filled to `value` (0 … 1).
class ProgressBar : public QWidget {
public:
    // Stores the value as given; only painting limits it, so value() can return less than 0 or
    // more than 1.
    ProgressBar(double value, QColor fill, QColor track) : m_value(value), m_fill(fill), m_track(track)
    {
        setFixedHeight(6);
        setObjectName(QStringLiteral("challengeProgress"));
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_track);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        // A value of 0 or less leaves just the track. Otherwise the fill takes its share of the
        // width: 0.25 of a bar 200 wide paints 50, and 1.4 is cut to 1 and paints all 200.
        if (m_value > 0) {
            painter.setBrush(m_fill);
            painter.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_value, 0.0, 1.0), height()), 3, 3);
        }
    }

private:
    double m_value;
    QColor m_fill;
    QColor m_track;
};

// A plain child widget paints no background of its own, so the line shows only because auto fill
// is on and the Window colour of its palette is replaced. The result has no parent until a layout
// takes it.
QWidget *verticalLine(int height, bool dark)
{
    auto *line = new QWidget;
    line->setFixedSize(1, height);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, CheckInPalette::track(dark));
    line->setPalette(p);
    return line;
}

GlyphButton *infoButton(TaskDataType type, qreal size, QColor colour)
{
    auto *info = new GlyphButton(Icons::info_outline, size, colour, int(size) + 6);
    // A type other than wordCount gets the minutes name, here and in the target builders below, so
    // a third type would need its own branch in each.
    info->setObjectName(type == TaskDataType::wordCount ? QStringLiteral("wordsInfo") : QStringLiteral("minutesInfo"));
    // The button is also the context object, so the connection ends with it. The lambda holds just
    // the type by value and stays valid after the card's constructor has returned.
    QObject::connect(info, &GlyphButton::clicked, info, [type] { CheckInRulesOpeners::showTaskExplanation(type); });
    return info;
}

/// One target of the today's-target card: the value over its label.
QWidget *targetItem(TaskDataType type, IconName icon, const QString &label, const TargetFigure &figure,
    const QString &targetText, bool dark)
{
    auto *item = new QWidget;
    item->setObjectName(
        type == TaskDataType::wordCount ? QStringLiteral("wordsTarget") : QStringLiteral("minutesTarget"));
    auto *column = PlainUi::vbox(item, 8);
    auto *first = PlainUi::hbox(nullptr, 2);
    first->addStretch(1);
    // reached() decides three things that must agree: the colour of the figure, and the glyph and
    // its colour in the second row. At 19 of 20 the figure is in the primary colour above the
    // given icon; at 20 it turns green and the icon becomes a check mark.
    QLabel *value = PlainUi::label(
        QString::number(figure.value), 24, QFont::Bold, figure.reached() ? reachedGreen() : DesignTokens::primary());
    value->setObjectName(QStringLiteral("targetValue"));
    first->addWidget(value, 0, Qt::AlignBottom);
    QLabel *target = PlainUi::label(targetText, 14, QFont::Normal, CheckInPalette::muted(dark));
    target->setObjectName(QStringLiteral("targetText"));
    first->addWidget(target, 0, Qt::AlignBottom);
    first->addWidget(infoButton(type, 16, CheckInPalette::muted(dark)), 0, Qt::AlignBottom);
    first->addStretch(1);
    column->addLayout(first);
    auto *second = PlainUi::hbox(nullptr, 4);
    second->addStretch(1);
    second->addWidget(new GlyphIcon(figure.reached() ? Icons::check_circle : icon, 14,
        figure.reached() ? reachedGreen() : CheckInPalette::faint(dark)));
    second->addWidget(PlainUi::label(label, 12, QFont::Normal, CheckInPalette::muted(dark)));
    second->addStretch(1);
    column->addLayout(second);
    return item;
}

/// One inline target of the challenge card.
QWidget *inlineTargetItem(
    TaskDataType type, IconName icon, const TargetFigure &figure, const QString &targetText, bool dark)
{
    auto *item = new QWidget;
    item->setObjectName(
        type == TaskDataType::wordCount ? QStringLiteral("wordsInline") : QStringLiteral("minutesInline"));
    // The row has no spacing, so that value and target read as one figure such as 12/20; the gap
    // of 6 after the icon is therefore added by hand.
    auto *row = PlainUi::hbox(item, 0);
    row->addStretch(1);
    row->addWidget(new GlyphIcon(figure.reached() ? Icons::check_circle : icon, 14,
        figure.reached() ? reachedGreen() : CheckInPalette::faint(dark)));
    row->addSpacing(6);
    QLabel *value = PlainUi::label(
        QString::number(figure.value), 14, QFont::Bold, figure.reached() ? reachedGreen() : DesignTokens::primary());
    value->setObjectName(QStringLiteral("targetValue"));
    row->addWidget(value, 0, Qt::AlignBottom);
    QLabel *target = PlainUi::label(targetText, 11, QFont::Normal, CheckInPalette::faint(dark));
    target->setObjectName(QStringLiteral("targetText"));
    row->addWidget(target, 0, Qt::AlignBottom);
    row->addWidget(infoButton(type, 14, CheckInPalette::faint(dark)), 0, Qt::AlignBottom);
    row->addStretch(1);
    return item;
}

// Reads the controller without a null check, as minutesFigure does, so both cards need a live
// controller at construction. The figure is a copy that later changes in the controller do not
// reach.
TargetFigure wordsFigure(const CheckInController *c)
{
    return { c->todayLearnedWords(), c->wordsTarget() };
}

TargetFigure minutesFigure(const CheckInController *c)
{
    return { c->todayLearningMinutes(), c->minutesTarget() };
}

// The first margins are the same for both cards; only the inner padding differs, 24 for today's
// targets and 12 for the challenge.
QWidget *card(QWidget *content, bool dark, int padding)
{
    return new AppCardBackground(
        content, dark, true, QMargins(4, 4, 4, 8), QMargins(padding, padding, padding, padding));
}

} // namespace

// Dividing as double keeps the fraction: 7 of 20 gives 0.35, where int division would give 0. 25
// of 20 is cut to 1.0, so reached() stays true past the target.
double TargetFigure::progress() const
{
    // A value above 0 divided by a target of 0 would be infinite, be cut to 1.0 and count as
    // reached. With this return a target of 0 is never reached, whatever the value.
    if (target == 0)
        return 0.0;
    return std::clamp(double(value) / double(target), 0.0, 1.0);
}

// The content is built without a parent and handed to card() at the end; adding that result to the
// outer layout makes it a child of this widget. The controller is read here and not kept.
TodayTargetCard::TodayTargetCard(CheckInController *controller, bool dark, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TodayTargetCard"));
    auto *content = new QWidget;
    auto *column = PlainUi::vbox(content, 20);
    auto *header = PlainUi::hbox(nullptr, 10);
    auto *flag
        = PlainUi::panel(withOpacity(DesignTokens::primary(), 0.1), 8, QBoxLayout::LeftToRight, QMargins(6, 6, 6, 6));
    PlainUi::boxOf(flag)->addWidget(new GlyphIcon(Icons::flag, 18, DesignTokens::primary()));
    header->addWidget(flag);
    header->addWidget(CheckInPalette::headingInk(
        PlainUi::label(QStringLiteral("今日目标"), 16, QFont::Bold, CheckInPalette::heading(dark))));
    header->addStretch(1);
    column->addLayout(header);
    auto *row = PlainUi::hbox(nullptr, 0);
    const TargetFigure words = wordsFigure(controller);
    const TargetFigure minutes = minutesFigure(controller);
    // Both items have stretch 1 and the line has none, so the line stays in the middle however
    // many digits the figures have, as long as both halves fit.
    row->addWidget(targetItem(TaskDataType::wordCount, Icons::translate, QStringLiteral("单词学习"), words,
                       QStringLiteral("/") + QString::number(words.target), dark),
        1);
    row->addWidget(verticalLine(40, dark), 0, Qt::AlignVCenter);
    row->addWidget(targetItem(TaskDataType::learningDuration, Icons::timer, QStringLiteral("学习时长"), minutes,
                       QStringLiteral("/") + QString::number(minutes.target) + QStringLiteral("分"), dark),
        1);
    column->addLayout(row);
    auto *outer = PlainUi::vbox(this);
    outer->addWidget(card(content, dark, 24));
}

// There is no default branch, so a compiler that checks switches over enums can report a status
// added without a text. The return after the switch covers a value outside the enumerators and
// leaves the chip empty.
QString ChallengeStatusCard::statusChipText(ChallengeStatus status)
{
    switch (status) {
    case ChallengeStatus::inProgress:
        return QStringLiteral("进行中");
    case ChallengeStatus::completed:
        return QStringLiteral("已完成");
    case ChallengeStatus::failed:
        return QStringLiteral("失败");
    case ChallengeStatus::cancelled:
        return QStringLiteral("已取消");
    }
    return {};
}

// Rounds to one decimal, so 23.26 reads 23.3 and 50 reads 50.0. The number is not limited here: a
// progress above 100 would be printed as it is, while the bar stops at full.
QString ChallengeStatusCard::progressText(const ChallengeDetail &detail)
{
    return QStringLiteral("进度 ") + QString::number(detail.calculatedProgress(), 'f', 1) + QStringLiteral("%");
}

ChallengeStatusCard::ChallengeStatusCard(
    const ChallengeDetail &detail, CheckInController *controller, bool dark, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChallengeStatusCard"));
    const QColor primary = DesignTokens::primary();
    auto *content = new QWidget;
    auto *column = PlainUi::vbox(content, 0);

    auto *header = PlainUi::hbox(nullptr, 8);
    header->addWidget(CheckInPalette::headingInk(
        PlainUi::label(QStringLiteral("我的挑战"), 16, QFont::Bold, CheckInPalette::heading(dark))));
    // One status colour drives the whole chip: full strength for the text, 0.1 for the ground, 0.3
    // for the border. A new status needs a colour in the palette and a text in statusChipText.
    const QColor chipColour = CheckInPalette::challengeStatusColour(detail.status);
    auto *chip = PlainUi::panel(withOpacity(chipColour, 0.1), 8, QBoxLayout::LeftToRight, QMargins(8, 2, 8, 2), 0,
        withOpacity(chipColour, 0.3), 0.5);
    QLabel *chipText = PlainUi::label(statusChipText(detail.status), 10, QFont::Bold, chipColour);
    chipText->setObjectName(QStringLiteral("statusChip"));
    PlainUi::boxOf(chip)->addWidget(chipText);
    header->addWidget(chip);
    header->addStretch(1);
    auto *rules = PlainUi::tapPanel(Qt::transparent, 6, QBoxLayout::LeftToRight, QMargins(4, 2, 4, 2), 2);
    rules->setObjectName(QStringLiteral("rulesLink"));
    PlainUi::boxOf(rules)->addWidget(new GlyphIcon(Icons::help_outline, 14, CheckInPalette::muted(dark)));
    PlainUi::boxOf(rules)->addWidget(
        PlainUi::label(QStringLiteral("规则"), 12, QFont::Normal, CheckInPalette::muted(dark)));
    // A tap can come long after construction, when the controller may be gone. QPointer then
    // yields null, which showActivityRules accepts; a raw pointer in the lambda would dangle.
    QPointer<CheckInController> guard(controller);
    rules->onTap = [guard] { CheckInRulesOpeners::showActivityRules(guard.data()); };
    header->addWidget(rules);
    column->addLayout(header);
    column->addSpacing(16);

    // Days and bar get three parts of the width, the two small figures two. In a row 320 wide,
    // less the gap of 20, that is 180 and 120, as long as neither side needs more.
    auto *figures = PlainUi::hbox(nullptr, 20);
    auto *left = PlainUi::vbox(nullptr, 8);
    auto *days = PlainUi::hbox(nullptr, 4);
    QLabel *done = PlainUi::label(QString::number(detail.totalCheckInDays), 24, QFont::Bold, primary);
    done->setObjectName(QStringLiteral("checkInDays"));
    days->addWidget(done, 0, Qt::AlignBottom);
    // The whole length is the sum of days checked in and days remaining: 7 and 23 give /30天 after
    // the 7.
    QLabel *all = PlainUi::label(
        QStringLiteral("/") + QString::number(detail.totalCheckInDays + detail.remainingDays) + QStringLiteral("天"),
        12, QFont::Normal, CheckInPalette::muted(dark));
    all->setObjectName(QStringLiteral("allDays"));
    days->addWidget(all, 0, Qt::AlignBottom);
    days->addSpacing(6);
    auto *pill = PlainUi::panel(withOpacity(primary, 0.1), 8, QBoxLayout::LeftToRight, QMargins(6, 2, 6, 2));
    QLabel *pillText = PlainUi::label(progressText(detail), 10, QFont::Bold, primary);
    pillText->setObjectName(QStringLiteral("progressPill"));
    PlainUi::boxOf(pill)->addWidget(pillText);
    days->addWidget(pill, 0, Qt::AlignVCenter);
    days->addStretch(1);
    left->addLayout(days);
    // calculatedProgress() is on a scale of 100 and the bar expects 0 to 1, so 23.3 becomes 0.233.
    left->addWidget(new ProgressBar(detail.calculatedProgress() / 100.0, primary, CheckInPalette::track(dark)));
    figures->addLayout(left, 3);
    auto *right = PlainUi::hbox(nullptr, 8);
    // Both boxes call their value label miniValue, so a lookup has to start from the name given to
    // the box.
    auto mini = [dark](const QColor &colour, const QString &label, int value, const QString &name) {
        auto *box = new QWidget;
        box->setObjectName(name);
        auto *c = PlainUi::vbox(box, 2);
        c->addWidget(PlainUi::label(label, 11, QFont::Normal, CheckInPalette::muted(dark)));
        auto *r = PlainUi::hbox(nullptr, 2);
        QLabel *v = PlainUi::label(QString::number(value), 16, QFont::Bold, colour);
        v->setObjectName(QStringLiteral("miniValue"));
        r->addWidget(v, 0, Qt::AlignBottom);
        r->addWidget(
            PlainUi::label(QStringLiteral("天"), 10, QFont::Normal, CheckInPalette::muted(dark)), 0, Qt::AlignBottom);
        r->addStretch(1);
        c->addLayout(r);
        return box;
    };
    right->addWidget(mini(CheckInPalette::rgba(CheckInPalette::amber), QStringLiteral("连续"), detail.continuousDays,
        QStringLiteral("continuousDays")));
    right->addStretch(1);
    right->addWidget(mini(CheckInPalette::rgba(CheckInPalette::blue), QStringLiteral("剩余"), detail.remainingDays,
        QStringLiteral("remainingDays")));
    figures->addLayout(right, 2);
    column->addLayout(figures);
    column->addSpacing(16);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, CheckInPalette::track(dark));
    divider->setPalette(dp);
    column->addWidget(divider);
    column->addSpacing(12);

    auto *compact = PlainUi::hbox(nullptr, 8);
    auto *todayChip = PlainUi::panel(CheckInPalette::track(dark), 8, QBoxLayout::LeftToRight, QMargins(8, 3, 8, 3), 4);
    PlainUi::boxOf(todayChip)->addWidget(new GlyphIcon(Icons::flag, 12, CheckInPalette::muted(dark)));
    PlainUi::boxOf(todayChip)->addWidget(
        PlainUi::label(QStringLiteral("今日任务"), 12, QFont::Bold, CheckInPalette::muted(dark)));
    compact->addWidget(todayChip);
    // Today's figures come from the controller and not from the detail, so both cards apply the
    // same reached rule to the same numbers.
    const TargetFigure words = wordsFigure(controller);
    const TargetFigure minutes = minutesFigure(controller);
    compact->addWidget(inlineTargetItem(TaskDataType::wordCount, Icons::translate, words,
                           QStringLiteral("/") + QString::number(words.target), dark),
        1);
    compact->addWidget(verticalLine(16, dark), 0, Qt::AlignVCenter);
    compact->addWidget(inlineTargetItem(TaskDataType::learningDuration, Icons::timer, minutes,
                           QStringLiteral("/") + QString::number(minutes.target) + QStringLiteral("m"), dark),
        1);
    column->addLayout(compact);

    auto *outer = PlainUi::vbox(this);
    outer->addWidget(card(content, dark, 12));
}

// The window is checked before the dialog is created, so without a window no parentless widget is
// left behind.
void CheckInRulesOpeners::showActivityRules(CheckInController *controller)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    // A null controller is allowed: the dialog still opens, with an empty optional in place of the
    // activity.
    const std::optional<ActivityInfo> info = controller ? controller->activityInfo() : std::nullopt;
    fw::fireAndForget(window->modalLayer()->present(new ActivityRulesDialog(info)),
        QStringLiteral("CheckInRulesOpeners.showActivityRules"));
}

// Needs only the type, so an info button works without holding a controller.
void CheckInRulesOpeners::showTaskExplanation(TaskDataType type)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    fw::fireAndForget(window->modalLayer()->present(new TaskDataExplanationDialog(type)),
        QStringLiteral("CheckInRulesOpeners.showTaskExplanation"));
}
