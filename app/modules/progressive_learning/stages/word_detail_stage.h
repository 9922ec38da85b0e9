#pragma once

#include "modules/progressive_learning/stages/progressive_stage_screen.h"

#include <QPointer>

/// The word-detail stage: the current word with everything known about it and the three
/// ratings plus the slash. Wide: the word card beside a side panel of big choice buttons; narrow:
/// the scrolling word content over the compact choice bar.
class WordDetailStage : public ProgressiveStageScreen {
    Q_OBJECT
public:
    explicit WordDetailStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);

protected:
    QWidget *buildContent(bool wide) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// Sizes the wide layout's row and side panel for the width the stage has now.
    void _fitWideColumns();
    QWidget *_buildSidePanel();
    QWidget *_buildSlashButton();
    QWidget *_buildOperationTitle();

    QPointer<QWidget> m_wideRow;
    QPointer<QWidget> m_sidePanel;
};
