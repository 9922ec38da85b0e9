/*
 * Turns a calendar day or a make-up code into a dialog and hands it to the modal layer of the
 * current window. The build functions assemble a widget tree around a `CheckInBaseDialog` and
 * return it unshown; the opening methods pass that result straight to `present`, which takes over
 * the pointer. Texts and figures come from static helpers that need no widget. The make-up options
 * copy `onGenerateInviteLink` while they are built, so the callback has to be set before that
 * dialog is opened.
 */
#include "modules/check_in/check_in_dialog_handler.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/check_in/check_in_palette.h"
#include "modules/check_in/widgets/check_in_dialog_parts.h"
#include "utils/log_utils.h"
#include "utils/share_poster/poster_assets.h"
#include "utils/share_utils.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

// Look of the detail's status row. For a value outside the enum `statusLook` returns one with an
// empty text and an invalid colour.
struct StatusLook {
    QString text;
    IconName icon;
    QColor colour;
};

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later.
StatusLook statusLook(const CalendarDay &day)
{
    switch (day.status) {
    case CheckInDayStatus::checked:
        // A made-up day gets the same icon and green as one checked in on time; the text alone
        // tells them apart.
        return { CheckInDialogHandler::statusText(day), Icons::check_circle,
            CheckInPalette::rgba(CheckInPalette::green) };
    case CheckInDayStatus::missed:
        return { CheckInDialogHandler::statusText(day), Icons::cancel, CheckInPalette::rgba(CheckInPalette::red) };
    case CheckInDayStatus::available:
        return { CheckInDialogHandler::statusText(day), Icons::calendar_today, DesignTokens::primary() };
    case CheckInDayStatus::future:
        return { CheckInDialogHandler::statusText(day), Icons::calendar_today, CheckInPalette::legendGrey() };
    case CheckInDayStatus::past:
        return { CheckInDialogHandler::statusText(day), Icons::cancel, CheckInPalette::legendGrey() };
    }
    return {};
}

// `dark` gives just the first colour; `headingInk` then keeps the label on the heading colour when
// the theme changes.
QLabel *bigDate(const QString &date, bool dark)
{
    QLabel *l = CheckInPalette::headingInk(
        PlainUi::label(date, 24, QFont::Bold, CheckInPalette::heading(dark), Qt::AlignCenter));
    l->setObjectName(QStringLiteral("dialogDate"));
    return l;
}

void copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

QString CheckInDialogHandler::statusText(const CalendarDay &day)
{
    switch (day.status) {
    case CheckInDayStatus::checked:
        // `isMakeUp` counts for checked days alone: a missed day with the flag set still reads
        // "已断签".
        return day.isMakeUp ? QStringLiteral("已补签") : QStringLiteral("已打卡");
    case CheckInDayStatus::missed:
        return QStringLiteral("已断签");
    case CheckInDayStatus::available:
        return QStringLiteral("可打卡");
    case CheckInDayStatus::future:
        return QStringLiteral("坚持就是胜利");
    case CheckInDayStatus::past:
        return QStringLiteral("过去日期");
    }
    return {};
}

std::pair<int, int> CheckInDialogHandler::detailFigures(
    const CalendarDay &day, const std::optional<ChallengeDetail> &challenge)
{
    // Starts from the day's own figures. A checked day with 25 words and no minutes, whose record
    // says 30 words and 12 minutes, ends as 25 and 12: the record fills the gap and does not
    // replace the 25.
    std::optional<int> words = day.learnedWords;
    std::optional<int> minutes = day.learningMinutes;
    // Other statuses skip the lookup, so a missed day without figures gives 0 and 0 even if a
    // record carries its date.
    if (day.status == CheckInDayStatus::checked && (!words || !minutes) && challenge) {
        for (const CheckInRecordModel &record : challenge->recentCheckIns) {
            // Compared as text, so both dates must be written in the same form.
            if (record.checkInDate != day.date)
                continue;
            if (!words)
                words = record.learnedWords;
            if (!minutes)
                minutes = record.learningMinutes;
            // The first record of the date settles it; a later one with the same date is not read.
            break;
        }
    }
    return { words.value_or(0), minutes.value_or(0) };
}

QString CheckInDialogHandler::shareText(const QString &inviteCode)
{
    return QStringLiteral("🎁 邀请你加入Zorvik！\n\n邀请码：") + inviteCode + QStringLiteral("\n\n下载地址：")
        + PosterAssets::downloadPageUrl() + QStringLiteral("\n注册时填写邀请码即可~\n");
}

// Takes ownership of `dialog`, so callers must not use the pointer after this call.
void CheckInDialogHandler::present(QWidget *dialog)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window) {
        // Without a window there is no modal layer to take the parentless dialog, so it is deleted
        // here instead of leaking.
        delete dialog;
        return;
    }
    fw::fireAndForget(window->modalLayer()->present(dialog), QStringLiteral("CheckInDialogHandler.present"));
}

// A checked day shows rows for words and minutes; the other statuses show a box with a note in
// their place.
QWidget *CheckInDialogHandler::buildCheckInDetail(
    const CalendarDay &day, const std::optional<ChallengeDetail> &challenge)
{
    const bool dark = DesignTokens::isDark();
    const auto [words, minutes] = detailFigures(day, challenge);
    const StatusLook look = statusLook(day);
    QList<QWidget *> content;
    content << bigDate(day.date, dark);
    content << new DialogInfoRow(QStringLiteral("状态"), look.text, look.icon, look.colour, true);
    if (day.status == CheckInDayStatus::checked) {
        content << new DialogInfoRow(QStringLiteral("学习单词"), QString::number(words) + QStringLiteral("个"),
            Icons::translate, CheckInPalette::rgba(CheckInPalette::blue));
        content << new DialogInfoRow(QStringLiteral("学习时长"), QString::number(minutes) + QStringLiteral("分钟"),
            Icons::timer, CheckInPalette::rgba(CheckInPalette::orange));
    } else {
        // Missed and available days share the last text; future and past have their own.
        const QString note = day.status == CheckInDayStatus::future ? QStringLiteral("该日期还未到来")
            : day.status == CheckInDayStatus::past                  ? QStringLiteral("该日期早于参加日期")
                                                                    : QStringLiteral("该日期未打卡");
        auto *box
            = PlainUi::panel(CheckInPalette::track(dark), 10, QBoxLayout::LeftToRight, QMargins(12, 10, 12, 10), 8);
        PlainUi::boxOf(box)->addWidget(new GlyphIcon(Icons::info_outline, 16, CheckInPalette::muted(dark)));
        QLabel *text = CheckInPalette::mutedInk(PlainUi::label(note, 13, QFont::Normal, CheckInPalette::muted(dark)));
        text->setObjectName(QStringLiteral("dayNote"));
        PlainUi::boxOf(box)->addWidget(text, 1);
        content << box;
    }
    // The callback stays empty because the dialog does not exist yet; the click is connected once
    // it does.
    auto *button = new DialogPrimaryButton(QStringLiteral("我知道了"), {}, std::nullopt, CheckInPalette::legendGrey());
    auto *dialog = new CheckInBaseDialog(QStringLiteral("打卡详情"), content, button);
    // With the dialog as context object, Qt drops the connection when the dialog is destroyed, so
    // the captured pointer is not used after that.
    QObject::connect(button, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeDialog(); });
    return dialog;
}

// Not static, unlike the other builders, because it reads `onGenerateInviteLink`.
QWidget *CheckInDialogHandler::buildMakeUpOptions(const CalendarDay &day)
{
    const bool dark = DesignTokens::isDark();
    QList<QWidget *> content;
    content << bigDate(day.date, dark);
    auto *pillRow = new QWidget;
    auto *pillLayout = PlainUi::hbox(pillRow);
    auto *pill = PlainUi::panel(
        CheckInPalette::alpha(CheckInPalette::red, 0.12), 12, QBoxLayout::LeftToRight, QMargins(12, 4, 12, 4));
    PlainUi::boxOf(pill)->addWidget(
        PlainUi::label(QStringLiteral("该日期未打卡"), 12, QFont::DemiBold, CheckInPalette::rgba(CheckInPalette::red)));
    pillLayout->addStretch(1);
    pillLayout->addWidget(pill);
    pillLayout->addStretch(1);
    content << pillRow;
    content << CheckInPalette::mutedInk(PlainUi::label(
        QStringLiteral("请选择补签方式"), 14, QFont::Normal, CheckInPalette::muted(dark), Qt::AlignCenter));
    // Made before its option card, since the card's callback has to close it; that is why the card
    // is added afterwards with `addContent`.
    auto *dialog = new CheckInBaseDialog(QStringLiteral("补签选项"), content);
    QPointer<CheckInBaseDialog> guard(dialog);
    // `day` is a reference that may end with this call, while the tap comes later, so the date is
    // copied.
    const QString date = day.date;
    // Copied rather than reached through `this`, so an open dialog does not depend on the
    // handler's lifetime. A callback set later does not reach a dialog already built.
    std::function<void(const QString &)> generate = onGenerateInviteLink;
    auto *card = new DialogOptionCard(QStringLiteral("邀请好友补签"), QStringLiteral("邀请新用户注册免费补签"),
        Icons::share, CheckInPalette::rgba(CheckInPalette::orange), [guard, date, generate] {
            // Closing comes before the request for a code. Without a callback the tap just closes
            // the dialog.
            if (guard)
                guard->closeDialog();
            if (generate)
                generate(date);
        });
    card->setObjectName(QStringLiteral("inviteMakeUpOption"));
    dialog->addContent(card);
    return dialog;
}

// The code can be taken in two ways: a tap on the card copies it, the button below copies and
// shares it. `expireTime` is shown as given, neither parsed nor checked.
QWidget *CheckInDialogHandler::buildInviteDialog(const QString &inviteCode, const QString &expireTime)
{
    const QColor white = CheckInPalette::rgba(CheckInPalette::white);
    QList<QWidget *> content;
    auto *card = PlainUi::tapPanel(RoundedPanel::diagonalGradient({ CheckInPalette::rgba(CheckInPalette::inviteBlue),
                                       CheckInPalette::rgba(CheckInPalette::inviteBlueEnd) }),
        16, QBoxLayout::TopToBottom, QMargins(16, 16, 16, 16), 10);
    card->setObjectName(QStringLiteral("inviteCodeCard"));
    auto *top = PlainUi::hbox(nullptr, 8);
    top->addWidget(PlainUi::label(QStringLiteral("我的邀请码"), 14, QFont::DemiBold, white));
    auto *copyPill = PlainUi::panel(
        CheckInPalette::alpha(CheckInPalette::white, 0.2), 10, QBoxLayout::LeftToRight, QMargins(8, 2, 8, 2));
    PlainUi::boxOf(copyPill)->addWidget(PlainUi::label(QStringLiteral("点击复制"), 11, QFont::Normal, white));
    top->addWidget(copyPill);
    top->addStretch(1);
    PlainUi::boxOf(card)->addLayout(top);
    auto *codeRow = PlainUi::hbox(nullptr, 10);
    QLabel *code = PlainUi::label(inviteCode, 30, QFont::Black, white, Qt::AlignCenter);
    // The font is changed on a copy and set again, as a widget's own font cannot be edited in
    // place. Absolute spacing adds 4 pixels between letters whatever the font size.
    QFont codeFont = code->font();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    code->setFont(codeFont);
    code->setObjectName(QStringLiteral("inviteCode"));
    codeRow->addStretch(1);
    codeRow->addWidget(code);
    codeRow->addWidget(new GlyphIcon(Icons::content_copy, 20, white));
    codeRow->addStretch(1);
    PlainUi::boxOf(card)->addLayout(codeRow);
    auto *expiryRow = PlainUi::hbox();
    auto *expiry = PlainUi::panel(
        CheckInPalette::alpha(CheckInPalette::white, 0.2), 12, QBoxLayout::LeftToRight, QMargins(10, 4, 10, 4), 6);
    PlainUi::boxOf(expiry)->addWidget(new GlyphIcon(Icons::access_time, 14, white));
    QLabel *expiryText = PlainUi::label(QStringLiteral("有效期至: ") + expireTime, 12, QFont::Normal, white);
    expiryText->setObjectName(QStringLiteral("inviteExpiry"));
    PlainUi::boxOf(expiry)->addWidget(expiryText);
    expiryRow->addStretch(1);
    expiryRow->addWidget(expiry);
    expiryRow->addStretch(1);
    PlainUi::boxOf(card)->addLayout(expiryRow);
    // Captures the code by value because the tap comes after this function has returned.
    card->onTap = [inviteCode] {
        copyToClipboard(inviteCode);
        ToastUtils::showSuccess(QStringLiteral("邀请码已复制"));
    };
    content << card;
    const bool dark = DesignTokens::isDark();
    content << CheckInPalette::mutedInk(PlainUi::label(QStringLiteral("邀请新用户注册时填写此邀请码"), 13,
        QFont::Normal, CheckInPalette::muted(dark), Qt::AlignCenter));
    content << CheckInPalette::mutedInk(PlainUi::label(
        QStringLiteral("注册成功后自动为你补签"), 13, QFont::Normal, CheckInPalette::muted(dark), Qt::AlignCenter));
    auto *share = new DialogPrimaryButton(
        QStringLiteral("立即分享"), {}, Icons::share, CheckInPalette::rgba(CheckInPalette::inviteBlue));
    share->setObjectName(QStringLiteral("shareInviteButton"));
    auto *dialog = new CheckInBaseDialog(QStringLiteral("邀请好友补签"), content, share);
    // Turns null when the dialog is destroyed, so `_shareInviteLink` gets null instead of a
    // dangling pointer.
    QPointer<QWidget> guard(dialog);
    QObject::connect(
        share, &QAbstractButton::clicked, dialog, [inviteCode, guard] { _shareInviteLink(inviteCode, guard.data()); });
    return dialog;
}

// The order of steps matters. The code is copied before sharing starts, so the copy does not
// depend on how the sharing ends, and the success message can mention it. The text is built before
// the close because `inviteCode` may refer to the string held by the button's click lambda, which
// goes away with the dialog.
void CheckInDialogHandler::_shareInviteLink(const QString &inviteCode, QWidget *dialog)
{
    copyToClipboard(inviteCode);
    const QString text = shareText(inviteCode);
    // A null pointer or another kind of widget fails the cast and is left alone; the sharing goes
    // on.
    if (auto *frame = qobject_cast<CheckInBaseDialog *>(dialog))
        frame->closeDialog();
    // The callbacks capture nothing, so they can run after the dialog is gone.
    fw::fireAndForget(ShareUtils::shareText(
                          text, QStringLiteral("Zorvik邀请码"),
                          [] { ToastUtils::showSuccess(QStringLiteral("分享成功，邀请码已复制")); },
                          [](const QString &error) {
                              LogUtils::printLog(QStringLiteral("CheckInDialogHandler"),
                                  QStringLiteral("分享失败: ") + error, {}, LogLevel::warn);
                              ToastUtils::showError(QStringLiteral("分享失败"));
                          }),
        QStringLiteral("CheckInDialogHandler._shareInviteLink"));
}

void CheckInDialogHandler::mostrarCheckInDetail(const CalendarDay &day, const std::optional<ChallengeDetail> &challenge)
{
    present(buildCheckInDetail(day, challenge));
}

void CheckInDialogHandler::mostrarMakeUpOptions(const CalendarDay &day)
{
    present(buildMakeUpOptions(day));
}

void CheckInDialogHandler::mostrarInviteDialog(const QString &inviteCode, const QString &expireTime)
{
    present(buildInviteDialog(inviteCode, expireTime));
}
