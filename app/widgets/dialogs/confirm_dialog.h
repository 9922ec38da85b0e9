#pragma once

#include "widgets/dialogs/dialog_card.h"

#include <QString>

class QLabel;

/// The general yes/no card: bold title, centred message, cancel and confirm buttons (the
/// confirm button red in the danger style). Texts are shown as plain text, never as markup.
class ConfirmDialog : public DialogCard {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString message;
        QString confirmText;
        QString cancelText;
        bool isDanger = false;
        bool isDark = false;
    };

    static constexpr int titlePx = 18;
    static constexpr int messagePx = 15;

    explicit ConfirmDialog(const Options &options, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
};
