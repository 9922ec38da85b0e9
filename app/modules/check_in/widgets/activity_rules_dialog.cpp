/*
 * Builds two fixed-width dialogs whose text scrolls: the rules of an activity, and the explanation
 * of a daily figure. Both take their content in the constructor, where static text functions
 * supply strings and `section` wraps each in a titled block; `header` and `paintCard` give the two
 * the same title row and card. Closing goes through the modal layer of the window that is current
 * at that moment. The rules dialog can also lead on to a web page, and closes itself once that
 * navigation has been started.
 */
#include "modules/check_in/widgets/activity_rules_dialog.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/check_in/check_in_palette.h"
#include "modules/check_in/widgets/check_in_dialog_parts.h"
#include "modules/webview/web_view_page.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"
#include "widgets/progress_spinner.h"
#include "widgets/transparent_scroll_area.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QUrl>

namespace {

// Ends each line with a break, the last one included: "a", "", "b" become "a\n\nb\n", and an empty
// list gives an empty text. `section` takes the final break off again.
QString joinedWithTrailingBreak(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines)
        out += line + QLatin1Char('\n');
    return out;
}

/// A heading in the dialogs' heading colour, which follows a theme switch.
QLabel *headingLabel(const QString &text, qreal pixelSize)
{
    QLabel *label = PlainUi::label(text, pixelSize, QFont::Bold, CheckInPalette::heading(DesignTokens::isDark()));
    ThemeWatch::followColour(label, QPalette::WindowText, &CheckInPalette::heading);
    return label;
}

// Builds a badge and title over a wrapped text. With `card` the block is a panel tinted and
// bordered in `colour`; without it the same column sits on a plain widget.
QWidget *section(
    const QColor &colour, const QString &text, IconName icon, const QString &title, bool card, qreal lineHeight)
{
    auto *box = card ? static_cast<QWidget *>(PlainUi::panel(withOpacity(colour, 0.08), 12, QBoxLayout::TopToBottom,
                    QMargins(12, 12, 12, 12), 8, withOpacity(colour, 0.3), 1))
                     : new QWidget;
    // Both branches end as a `QBoxLayout`, so the rest of the function fills either kind of block
    // in the same way.
    auto *column = card ? PlainUi::boxOf(box) : static_cast<QBoxLayout *>(PlainUi::vbox(box, 8));
    // Made without a parent; `addLayout` below hands it to the column.
    auto *head = PlainUi::hbox(nullptr, 10);
    auto *badge = PlainUi::panel(withOpacity(colour, 0.15), 8, QBoxLayout::LeftToRight, QMargins(6, 6, 6, 6));
    PlainUi::boxOf(badge)->addWidget(new GlyphIcon(icon, 18, colour));
    head->addWidget(badge, 0, Qt::AlignVCenter);
    head->addWidget(headingLabel(title, 15), 1);
    column->addLayout(head);
    // Drops one final break, so that a text from `joinedWithTrailingBreak` does not end in a blank
    // line. "a\nb\n" becomes "a\nb", and a text without a final break stays as it is.
    QLabel *body = PlainUi::label(text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text, 13, QFont::Normal,
        CheckInPalette::muted(DesignTokens::isDark()), Qt::AlignLeft | Qt::AlignTop, true);
    body->setObjectName(QStringLiteral("sectionText"));
    ThemeWatch::followColour(body, QPalette::WindowText, &CheckInPalette::muted);
    Q_UNUSED(lineHeight);
    column->addWidget(body);
    return box;
}

// Draws the rounded card behind a dialog's children and has to be called from its `paintEvent`.
// The theme is read on each paint, so a repaint after a switch takes the new colour. The corners
// outside the 20 pixel radius are left unpainted.
void paintCard(QWidget *w)
{
    const bool dark = DesignTokens::isDark();
    QPainter painter(w);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), 20, 20);
    painter.fillPath(path, CheckInPalette::dialogCard(dark));
}

// Returns a row without a parent, which the caller must add to a layout. `owner` is the dialog
// that the close button closes; `leading` may be null for a title without a badge.
QHBoxLayout *header(QWidget *owner, QWidget *leading, const QString &title)
{
    auto *row = PlainUi::hbox(nullptr, 10);
    // The badge stays square beside a title grown with the text step.
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    QLabel *t = headingLabel(title, 18);
    t->setObjectName(QStringLiteral("dialogTitle"));
    row->addWidget(t, 1);
    auto *close = new GlyphButton(Icons::close, 22, CheckInPalette::muted(DesignTokens::isDark()), 32);
    close->setObjectName(QStringLiteral("dialogClose"));
    // The button holds a colour value and not a palette role, so it is given a fresh one on each
    // theme change.
    ThemeWatch::onThemeChanged(close, [close] { close->setColour(CheckInPalette::muted(DesignTokens::isDark())); });
    // `owner` is the context object: the connection ends with it, so the lambda does not run on a
    // destroyed dialog.
    QObject::connect(close, &GlyphButton::clicked, owner, [owner] {
        if (fw::AppWindow *window = fw::AppWindow::current())
            window->modalLayer()->close(owner);
    });
    row->addWidget(close);
    return row;
}

} // namespace

// Whether the spinner or the rules are built is decided here, once, by whether `activityInfo`
// holds a value. The parameter has been moved from, so the body reads `m_info`.
ActivityRulesDialog::ActivityRulesDialog(std::optional<ActivityInfo> activityInfo, QWidget *parent)
    : QWidget(parent), m_info(std::move(activityInfo))
{
    setObjectName(QStringLiteral("ActivityRulesDialog"));
    setFixedWidth(maxWidth);
    auto *column = PlainUi::vbox(this, 14);
    column->setContentsMargins(20, 16, 20, 20);
    column->addLayout(header(this, nullptr, QStringLiteral("活动规则")));
    auto *body = new QWidget;
    auto *rows = PlainUi::vbox(body, 16);
    if (!m_info) {
        auto *spinner = new ProgressSpinner(36, 3, DesignTokens::primary());
        spinner->setObjectName(QStringLiteral("rulesLoading"));
        rows->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
        const ActivityInfo &info = *m_info;
        rows->addWidget(section(DesignTokens::primary(), _buildActivityGoalText(info), Icons::flag,
            QStringLiteral("活动目标"), false, 1.5));
        rows->addWidget(section(CheckInPalette::rgba(CheckInPalette::green), _buildCheckInConditionsText(info),
            Icons::check_circle_outline, QStringLiteral("打卡条件"), false, 1.5));
        rows->addWidget(section(CheckInPalette::rgba(CheckInPalette::red), _buildRewardText(info), Icons::card_giftcard,
            QStringLiteral("完成奖励"), false, 1.5));
        rows->addWidget(section(CheckInPalette::rgba(CheckInPalette::blue), _buildImportantTipsText(info), Icons::info,
            QStringLiteral("重要提示"), false, 1.5));
        // The link is added after the sections inside the scrolled body, so it moves with the
        // text, unlike the button at the bottom.
        auto *link = PlainUi::tapPanel(
            Qt::transparent, 16, QBoxLayout::LeftToRight, QMargins(14, 6, 14, 6), 4, DesignTokens::primary(), 1);
        link->setObjectName(QStringLiteral("fullRulesLink"));
        PlainUi::boxOf(link)->addWidget(
            PlainUi::label(QStringLiteral("查看完整规则协议"), 13, QFont::DemiBold, DesignTokens::primary()));
        PlainUi::boxOf(link)->addWidget(new GlyphIcon(Icons::chevron_right, 14, DesignTokens::primary()));
        // The tap handler holds its own copy of the text, not the local reference `info`.
        const QString rulesLink = info.rulesLink;
        link->onTap = [this, rulesLink] { _openRulesLink(this, rulesLink); };
        auto *linkRow = PlainUi::hbox();
        linkRow->addStretch(1);
        linkRow->addWidget(link);
        linkRow->addStretch(1);
        rows->addLayout(linkRow);
    }
    // Takes up spare height, so that short content stays at the top instead of being spread out.
    rows->addStretch(1);
    QScrollArea *scroll = makeTransparentScrollArea(body);
    // The stretch of 1 gives the scroll area the height left between header and button, which both
    // stay in place while the text moves.
    column->addWidget(scroll, 1);
    auto *ok = new DialogPrimaryButton(
        QStringLiteral("我明白了"), [this] { closeDialog(); }, std::nullopt, CheckInPalette::legendGrey());
    ok->setObjectName(QStringLiteral("understoodButton"));
    column->addWidget(ok);
}

// The width is fixed in the constructor; the height is just a wish that the layout around the
// dialog may reduce.
QSize ActivityRulesDialog::sizeHint() const
{
    return { maxWidth, maxHeight };
}

void ActivityRulesDialog::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

// Without a current window nothing happens and the dialog stays as it is.
void ActivityRulesDialog::closeDialog()
{
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->modalLayer()->close(this);
}

QString ActivityRulesDialog::_buildActivityGoalText(const ActivityInfo &info)
{
    // A description of nothing but spaces or line breaks counts as empty and gets the general
    // text.
    const QString goal = info.description.trimmed();
    return goal.isEmpty() ? QStringLiteral("通过每日坚持学习，培养良好的学习习惯，提升俄语水平。") : goal;
}

QString ActivityRulesDialog::_buildCheckInConditionsText(const ActivityInfo &info)
{
    // The empty strings become blank lines between the paragraphs. With 20 required words the
    // first condition reads "至少 20 个".
    return joinedWithTrailingBreak({
        QStringLiteral("每日需同时满足以下两个条件才算完成打卡："),
        QString(),
        QStringLiteral("（1）学习单词数：至少 ") + QString::number(info.dailyWordsRequired) + QStringLiteral(" 个"),
        QStringLiteral("（2）学习时长：至少 ") + QString::number(info.dailyTimesRequired) + QStringLiteral(" 分钟"),
        QString(),
        QStringLiteral("说明："),
        QStringLiteral("• 两个条件必须同时满足，缺一不可"),
        QStringLiteral("• 系统会在每天 24:00 自动统计当天数据"),
        QStringLiteral("• 数据统计范围：仅统计在ZorvikAPP内的学习数据"),
        QStringLiteral("• 如果当天未完成打卡，可以使用补签卡进行补签"),
    });
}

// The parameter has no name because the text is the same for each activity.
QString ActivityRulesDialog::_buildRewardText(const ActivityInfo &)
{
    return joinedWithTrailingBreak({
        QStringLiteral("完成挑战后，您将获得："),
        QString(),
        QStringLiteral("• 具体奖励内容请查看详情或联系客服咨询"),
        QString(),
        QStringLiteral("注意：未完成挑战将无法获得奖励"),
    });
}

QString ActivityRulesDialog::_buildImportantTipsText(const ActivityInfo &info)
{
    QStringList lines{
        QStringLiteral("重要提示："),
        QString(),
        QStringLiteral("（1）数据统计范围：仅统计在ZorvikAPP内的学习数据"),
        QStringLiteral("（2）补签规则：可使用补签卡补签遗漏的日期"),
        QStringLiteral("（3）挑战失败：未完成挑战将无法获得奖励"),
    };
    // The fourth point appears just for a known, valid end time. The numbers are written into the
    // texts, so this optional point has to stay the last one; otherwise its absence would leave a
    // gap.
    if (info.activityEndTime && info.activityEndTime->isValid()) {
        // Takes the calendar date in the time's own zone, without converting it. Month 3 and day 9
        // come out as "3月9日", with no leading zeros.
        const QDate end = info.activityEndTime->date();
        lines << QStringLiteral("（4）挑战截止时间：") + QString::number(end.year()) + QStringLiteral("年")
                + QString::number(end.month()) + QStringLiteral("月") + QString::number(end.day())
                + QStringLiteral("日");
    }
    // Added after the optional point, so the closing sentence stays last with or without an end
    // date.
    lines << QString() << QStringLiteral("如有疑问，请查看完整规则协议或联系客服。");
    return joinedWithTrailingBreak(lines);
}

// Returns true once the navigation has been started, which says nothing about the page having
// loaded. On false a toast has given the reason and the dialog stays open.
bool ActivityRulesDialog::_openRulesLink(QWidget *dialog, const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("暂无完整规则链接"));
        return false;
    }
    // Strict parsing rejects a malformed address instead of repairing it as the tolerant mode
    // would.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Accepts web addresses alone. A link without a scheme has an empty one here and is refused,
    // as is one starting with "file:".
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        ToastUtils::showInfo(QStringLiteral("规则链接无效"));
        return false;
    }
    const QString address = trimmed;
    // The builder may run after this function has returned, so it holds the address by value.
    fw::PageBuilder page = [address](const fw::RouteContext &) -> QWidget * {
        return new WebViewPage(address, QStringLiteral("活动规则"));
    };
    // Started without waiting for the result, before the dialog is closed. The builder needs
    // nothing from the dialog, so the close does not disturb it.
    fw::fireAndForget(fw::Navigator::instance().to(page, {}, {}, QStringLiteral("/web-view")),
        QStringLiteral("ActivityRulesDialog._openRulesLink"));
    // A null `dialog` is allowed: the page is opened and there is nothing to close.
    if (dialog)
        if (fw::AppWindow *window = fw::AppWindow::current())
            window->modalLayer()->close(dialog);
    return true;
}

// Needs no activity data, so there is no loading state. There is no confirm button either; the
// close button in the header is the one built here.
TaskDataExplanationDialog::TaskDataExplanationDialog(TaskDataType type, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TaskDataExplanationDialog"));
    setFixedWidth(maxWidth);
    auto *column = PlainUi::vbox(this, 12);
    column->setContentsMargins(20, 16, 20, 20);
    auto *badge
        = PlainUi::panel(withOpacity(DesignTokens::primary(), 0.12), 10, QBoxLayout::LeftToRight, QMargins(7, 7, 7, 7));
    PlainUi::boxOf(badge)->addWidget(
        new GlyphIcon(type == TaskDataType::wordCount ? Icons::translate : Icons::timer, 20, DesignTokens::primary()));
    column->addLayout(header(this, badge, title(type)));
    auto *line = new QWidget;
    line->setFixedHeight(1);
    // A plain child widget does not fill its own background by default; without this the 1 pixel
    // line would stay invisible. The colour followed below is therefore the `Window` role.
    line->setAutoFillBackground(true);
    ThemeWatch::followColour(line, QPalette::Window, &CheckInPalette::track);
    column->addWidget(line);
    auto *body = new QWidget;
    auto *rows = PlainUi::vbox(body, 12);
    rows->addWidget(section(CheckInPalette::rgba(CheckInPalette::blue), _buildDataExplanationSection(type), Icons::info,
        QStringLiteral("数据说明"), true, 1.6));
    rows->addWidget(section(CheckInPalette::rgba(CheckInPalette::amber), _buildRulesSection(type), Icons::rule,
        QStringLiteral("打卡规则"), true, 1.6));
    rows->addWidget(section(CheckInPalette::rgba(CheckInPalette::green), _buildCalculationRulesSection(type),
        Icons::table_chart, QStringLiteral("计算规则"), true, 1.6));
    rows->addStretch(1);
    column->addWidget(makeTransparentScrollArea(body), 1);
}

QSize TaskDataExplanationDialog::sizeHint() const
{
    return { maxWidth, maxHeight };
}

void TaskDataExplanationDialog::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

// Whatever is not `wordCount` is treated as learning time, here, in the badge icon and in the
// three text functions below. A third kind of figure would need a change in each of them.
QString TaskDataExplanationDialog::title(TaskDataType type)
{
    return type == TaskDataType::wordCount ? QStringLiteral("每日学习单词数量") : QStringLiteral("每日学习时长");
}

QString TaskDataExplanationDialog::_buildDataExplanationSection(TaskDataType type)
{
    return type == TaskDataType::wordCount ? QStringLiteral("显示您今天已学习的单词数量。该数据统计您在传统学习、渐进式"
                                                            "学习、闪卡学习等所有新学和复习模式中学习的单词总数。")
                                           : QStringLiteral("显示您今天的学习时长（分钟）。该数据统计您在应用内所有学习"
                                                            "活动中的有效学习时间，包括单词学习、句子学习等。");
}

QString TaskDataExplanationDialog::_buildRulesSection(TaskDataType type)
{
    const QStringList lines = type == TaskDataType::wordCount
        ? QStringList{ QStringLiteral("• 每日需要学习达到设定的单词数量目标才能完成打卡"),
              QStringLiteral("• 单词数量统计包括新学单词和复习单词"),
              QStringLiteral("• 同一单词在不同学习模式中重复学习，只计算一次"),
              QStringLiteral("• 单词学习必须完成整个学习流程（如答题、拼写等）才算有效") }
        : QStringList{ QStringLiteral("• 每日需要学习达到设定的时长目标才能完成打卡"),
              QStringLiteral("• 学习时长统计包括所有学习模式的有效学习时间"),
              QStringLiteral("• 只有在学习页面停留并实际进行学习操作的时间才会被计入"),
              QStringLiteral("• 应用切换到后台或暂停学习时，计时会暂停") };
    // Joined without a final break, unlike the texts of the rules dialog; `section` takes both
    // forms.
    return lines.join(QLatin1Char('\n'));
}

QString TaskDataExplanationDialog::_buildCalculationRulesSection(TaskDataType type)
{
    // The lines starting with two spaces are sub-points of the line before them. The indent is
    // part of the text, as the label knows no nested lists here.
    const QStringList lines = type == TaskDataType::wordCount
        ? QStringList{ QStringLiteral("• 单词计数以完成学习流程为准，包括："),
              QStringLiteral("  - 传统学习：完成答题并查看结果"), QStringLiteral("  - 渐进式学习：完成所有学习阶段"),
              QStringLiteral("  - 闪卡学习：完成卡片翻转和复习"),
              QStringLiteral("• 返回上一题或跳过单词不会计入学习数量"),
              QStringLiteral("• 数据实时更新，完成学习后立即反映在统计中") }
        : QStringList{ QStringLiteral("• 学习时长从进入学习页面开始计时"),
              QStringLiteral("• 只有在学习页面进行实际操作时才会累计时长"),
              QStringLiteral("• 以下情况不计入学习时长："), QStringLiteral("  - 应用切换到后台"),
              QStringLiteral("  - 停留在预览页面或结果页面超过30秒"), QStringLiteral("  - 长时间无操作（超过2分钟）"),
              QStringLiteral("• 时长按分钟计算，不足1分钟的部分会累计") };
    return lines.join(QLatin1Char('\n'));
}
