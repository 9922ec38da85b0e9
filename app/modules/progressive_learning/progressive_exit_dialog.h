#pragma once

#include "widgets/dialogs/dialog_card.h"

/// The question before an unfinished run is left: "确认退出学习？", the note that progress is
/// saved, and the buttons "继续学习" (stay) and "确认退出" (leave).
class ProgressiveExitDialog : public DialogCard {
    Q_OBJECT
public:
    explicit ProgressiveExitDialog(bool isDark, QWidget *parent = nullptr);
};
