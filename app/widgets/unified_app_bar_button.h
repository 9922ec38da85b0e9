#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPointer>

#include <functional>
#include <optional>

#include "design/icon_name.h"
#include "widgets/progress_spinner.h"

/// The square icon button of app-bar action areas: a 36×36 tinted square with a 12 right
/// margin, the icon at 18, or an 18×18 spinner while busy (taps then do nothing). The tint is
/// the given colour, else the scheme's primary colour (followed on theme changes).
class UnifiedAppBarButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 36;
    static constexpr int iconSide = 18;
    static constexpr int rightMargin = 12;

    explicit UnifiedAppBarButton(IconName icon, std::function<void()> onPressed = {},
                                 std::optional<QString> tooltip = std::nullopt, bool isLoading = false,
                                 std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    IconName glyph() const { return m_glyph; }
    /// The tint in use.
    QColor tint() const;
    ProgressSpinner *spinner() const { return m_spinner; }

    QSize sizeHint() const override { return {side + rightMargin, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    std::function<void()> m_onPressed;
    std::optional<QColor> m_color;
    IconName m_glyph;
    bool m_loading = false;
    QPointer<ProgressSpinner> m_spinner;
};
