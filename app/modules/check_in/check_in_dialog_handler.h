#pragma once

#include "modules/check_in/models/check_in_models.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

/// Builds and opens the dialogs of a calendar day: its detail, the make-up options, and the invite
/// dialog with the make-up code (copy and share). `onGenerateInviteLink` asks for a code for a date.
class CheckInDialogHandler {
public:
    std::function<void(const QString &makeUpDate)> onGenerateInviteLink;

    void mostrarCheckInDetail(const CalendarDay &day, const std::optional<ChallengeDetail> &challenge);
    void mostrarMakeUpOptions(const CalendarDay &day);
    void mostrarInviteDialog(const QString &inviteCode, const QString &expireTime);

    /// The dialog views, built but not shown (the open calls above present them).
    static QWidget *buildCheckInDetail(const CalendarDay &day, const std::optional<ChallengeDetail> &challenge);
    QWidget *buildMakeUpOptions(const CalendarDay &day);
    static QWidget *buildInviteDialog(const QString &inviteCode, const QString &expireTime);

    /// The words and minutes the detail shows: the day's own, a missing one of a checked day taken
    /// from the challenge's record of that date; 0 when none is known.
    static std::pair<int, int> detailFigures(const CalendarDay &day, const std::optional<ChallengeDetail> &challenge);
    /// The status text of a day ("已打卡", "已补签", "已断签", "可打卡", "坚持就是胜利", "过去日期").
    static QString statusText(const CalendarDay &day);
    /// The text shared with a make-up code.
    static QString shareText(const QString &inviteCode);

    /// Copies the code, closes `dialog`, then shares the text.
    static void _shareInviteLink(const QString &inviteCode, QWidget *dialog);

private:
    static void present(QWidget *dialog);
};
