#pragma once

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class SettingsSwitch;

/// The marketing poster row of the app settings: a grey campaign icon, "营销海报", a "已关闭" tag
/// while off, and a switch. It works through the poster service's switch when one is given; without
/// it the switch is disabled and shown on, and taps do nothing. The switch moves only after the
/// write has finished.
class MarketingPosterToggleWidget : public QWidget {
    Q_OBJECT
public:
    /// The poster service's switch: its value and its (asynchronous) setter.
    struct PosterSwitch {
        std::function<bool()> isPosterEnabled;
        std::function<QCoro::Task<>(bool)> setPosterEnabled;
    };

    explicit MarketingPosterToggleWidget(std::optional<PosterSwitch> service = std::nullopt, QWidget *parent = nullptr);

    /// The shown value: the last value read, or on while none was read.
    bool shownValue() const { return m_value.value_or(true); }
    bool isTagShown() const;
    SettingsSwitch *toggle() const { return m_switch; }

    /// What a tap on the row or the switch does.
    void flip();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();

    std::optional<PosterSwitch> m_service;
    std::optional<bool> m_value;
    QLabel *m_tag = nullptr;
    SettingsSwitch *m_switch = nullptr;
};
