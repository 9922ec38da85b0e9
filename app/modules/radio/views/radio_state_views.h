#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class GlyphIcon;
class QPushButton;

/// A transparent box that fills the space it is given and holds its child centred.
class _MinimalBackground : public QWidget {
    Q_OBJECT
public:
    explicit _MinimalBackground(QWidget *child, QWidget *parent = nullptr);
};

/// Shown while the region check runs: the loader, "正在定位" and "获取地区电台信息中...".
class RadioLocationCheckingState : public _MinimalBackground {
    Q_OBJECT
public:
    explicit RadioLocationCheckingState(QWidget *parent = nullptr);
};

/// Shown while the first directory load runs: "连接中" and "正在加载电台列表...".
class RadioLoadingState : public _MinimalBackground {
    Q_OBJECT
public:
    explicit RadioLoadingState(QWidget *parent = nullptr);
};

/// No station to show (a failed load, or a search that matches nothing), with "重新加载".
class RadioEmptyState : public _MinimalBackground {
    Q_OBJECT
public:
    explicit RadioEmptyState(std::function<void()> onRetry, QWidget *parent = nullptr);
    QPushButton *retryButton() const { return m_retry; }

private:
    QPushButton *m_retry = nullptr;
};

/// The radio is not offered in mainland China: the notice, "咨询客服", and three quick taps on
/// the icon (each within 2 s of the one before) that ask for the advanced mode.
class RadioChinaMainlandRestrictionState : public _MinimalBackground {
    Q_OBJECT
public:
    static constexpr qint64 tapWindowMs = 2000;

    explicit RadioChinaMainlandRestrictionState(
        std::function<void()> onAdvancedModeRequested, QWidget *parent = nullptr);

    void _handleTap();
    int tapCount() const { return _tapCount; }
    QWidget *icon() const { return m_icon; }
    QPushButton *customerServiceButton() const { return m_service; }

private:
    std::function<void()> m_onAdvancedModeRequested;
    int _tapCount = 0;
    std::optional<qint64> _lastTapTime;
    QWidget *m_icon = nullptr;
    QPushButton *m_service = nullptr;
};
