#pragma once

#include "design/icons.h"
#include "widgets/dialogs/dialog_card.h"

#include <QString>

#include <optional>

class GlyphIcon;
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
        /// A tile above the title with this icon in white: red in the danger style, else the
        /// primary colour.
        std::optional<IconName> icon;
    };

    static constexpr int titlePx = 18;
    static constexpr int messagePx = 15;

    explicit ConfirmDialog(const Options &options, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    /// The tile's icon, or null without one.
    GlyphIcon *tileIcon() const { return m_tileIcon; }
    QColor tileColour() const { return m_tileColour; }

private:
    GlyphIcon *m_tileIcon = nullptr;
    QColor m_tileColour;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
};
