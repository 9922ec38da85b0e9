#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

#include <optional>

class QObject;
class QWidget;

/// One look for modal yes/no questions, shown as in-window overlays on the modal layer.
///
/// Results: true after confirm, false after cancel, no value when the dialog was dismissed (a
/// click outside the card, or Esc, where allowed); false at once when there is no window.
class DialogUtils {
public:
    /// Preference set once the user has confirmed the slash-word question.
    static inline const QString slashWordShownKey = QStringLiteral("hasShownSlashWordDialog");

    /// A centred card with `title`, `message` and the buttons `cancelText` (left) and
    /// `confirmText` (right, red when `isDanger`). Confirm closes the dialog first, then calls
    /// `onConfirm`. With `barrierDismissible` false only the two buttons close it.
    static QCoro::Task<std::optional<bool>> showConfirmDialog(QString confirmText, QString message,
                                                              std::function<void()> onConfirm, QString title,
                                                              QString cancelText = QStringLiteral("取消"),
                                                              bool isDanger = false, bool barrierDismissible = true);

    /// A danger confirmation with the confirm label "删除": "确认删除" for one item, "批量删除"
    /// with the count for two or more.
    static QCoro::Task<std::optional<bool>> showDeleteConfirmDialog(QString itemText, std::function<void()> onConfirm,
                                                                    int count = 1);

    /// Asks once before a word is slashed. True at once once the user has confirmed before;
    /// "确认斩词" stores that and answers true, "再想想" false.
    static QCoro::Task<std::optional<bool>> showSlashWordDialog(QString word);

    /// What a confirmation card shows.
    struct ConfirmContent {
        QString title;
        QString message;
        QString confirmText;
        QString cancelText;
        bool isDanger = false;
        bool isDark = false;
    };
    /// The cards themselves come from the widget kit above this floor; start-up installs them.
    /// Each builder wires the card's confirm and cancel buttons to the callbacks it is given.
    struct DialogKit {
        std::function<QWidget *(
            const ConfirmContent &, std::function<void()> onConfirm, std::function<void()> onCancel)>
            confirm;
        std::function<QWidget *(
            const QString &word, bool isDark, std::function<void()> onConfirm, std::function<void()> onCancel)>
            slashWord;
        /// Shows a card busy (its buttons disabled) or ready again.
        std::function<void(QWidget *card, bool busy)> setBusy;
    };
    static void setDialogKit(DialogKit kit);

private:
    static QCoro::Task<> _confirmSlash(QObject *dialog);
};
