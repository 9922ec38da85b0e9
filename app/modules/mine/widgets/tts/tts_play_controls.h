#pragma once

#include <QWidget>

#include <functional>

class QPushButton;
class SettingsSwitch;

/// The automatic pronunciation switch (global, HybridTtsService.autoPlay) and the test button:
/// "试听语音" while idle, "停止试听" while a test is being started.
class TtsPlayControls : public QWidget {
    Q_OBJECT
public:
    TtsPlayControls(bool isTesting, std::function<void()> onPlayTest, std::function<void()> onStopTest,
                    QWidget *parent = nullptr);

    bool autoPlayEnabled() const { return _autoPlayEnabled; }
    SettingsSwitch *autoPlaySwitch() const { return m_switch; }
    QPushButton *testButton() const { return m_test; }
    void setTesting(bool testing);

private:
    void _toggleAutoPlay(bool value);

    bool _autoPlayEnabled = true;
    bool m_testing = false;
    std::function<void()> m_onPlayTest;
    std::function<void()> m_onStopTest;
    SettingsSwitch *m_switch = nullptr;
    QPushButton *m_test = nullptr;
};
