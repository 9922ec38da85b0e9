#pragma once


#include "design/app_icon.h"
#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

/// A rounded action button: `filled` is the scheme's primary colour with white text and a soft
/// shadow, `text` a borderless label in the primary colour, with an optional leading icon.
/// Restyles on theme and text-scale changes.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { filled, text };

    PillButton(const QString &label, Kind kind, std::function<void()> onPressed, QWidget *parent = nullptr);

    void setGlyph(IconName glyph);
    /// A fixed colour in place of the scheme's primary one (a page's own accent).
    void setAccent(QColor accent);
    Kind kind() const { return m_kind; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;
    bool hasIcon() const { return m_glyph.has_value(); }

    Kind m_kind;
    std::function<void()> m_onPressed;
    std::optional<IconName> m_glyph;
    std::optional<QColor> m_accent;
    bool m_hovered = false;
};
