#pragma once

#include "widgets/dialogs/dialog_card.h"

#include <QPointer>

#include <QCoroTask>

#include <optional>

class TintedGlyphBox;
class QLabel;

namespace fw {
class ModalLayer;
}

/// "退出精听": the question before the intensive listening sheet closes. An exit icon in a tinted
/// box beside the title, the message, "取消" and a deep orange "确认退出".
class IntensiveExitDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int titlePx = 18;
    static constexpr int messagePx = 15;
    static constexpr int iconBox = 36;

    explicit IntensiveExitDialog(bool isDark, QWidget *parent = nullptr);

    /// Shows the question on `layer` (a tap outside dismisses it): true after "确认退出", false
    /// after "取消", none when dismissed or without a layer.
    static QCoro::Task<std::optional<bool>> ask(QPointer<fw::ModalLayer> layer);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    TintedGlyphBox *icon() const { return m_icon; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    TintedGlyphBox *m_icon = nullptr;
};
