#pragma once

class QWidget;

/// The "招募代理" panel: a business tile, the title and subtitle, three info rows and the buttons
/// "稍后了解" (closes with false) and "立即申请" (closes with true, so the caller opens the
/// customer-service chat). Presented on the window's modal layer.
class AgentRecruitmentDialog {
public:
    static constexpr int panelWidth = 360;
    static QWidget *build(bool dark);
};
