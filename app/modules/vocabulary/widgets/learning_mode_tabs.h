#pragma once

#include "base/model/learning_mode.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <QList>
#include <QPointer>

#include <functional>

class GlyphIcon;
class QLabel;
class SelectionBlend;

/// The mode switch: a card titled "学习模式" with the current mode's chip and four equal tabs.
/// A tap gives a light impact on the selected tab and a selection click otherwise (straight to
/// the device, whatever the app's haptic switch says), then reports the mode.
class LearningModeTabs : public VocabularyPanel {
    Q_OBJECT
public:
    LearningModeTabs(
        LearningMode currentMode, std::function<void(LearningMode)> onModeChanged, QWidget *parent = nullptr);

    LearningMode currentMode() const { return m_current; }
    /// The tab of `mode` (the guide measures it).
    QWidget *tab(LearningMode mode) const { return m_tabs.value(int(mode)); }
    QList<QWidget *> tabs() const { return m_tabs; }
    void tapTab(LearningMode mode);
    /// Moves the selection to `mode`: fill, icon size and text blend over 200 ms.
    void setCurrentMode(LearningMode mode);
    static IconName iconFor(LearningMode mode);

private:
    LearningMode m_current;
    std::function<void(LearningMode)> m_onModeChanged;
    QList<QWidget *> m_tabs;
    QList<SelectionBlend *> m_blends;
    QLabel *m_chipText = nullptr;

    void _paintTab(int index, VocabularyPanel *tab, GlyphIcon *icon, QLabel *label);
};
