#pragma once

#include <QPointer>
#include <QWidget>

#include <initializer_list>

class ProgressiveLearningController;
class QVBoxLayout;

namespace fw {
class ObservableNotifier;
}

/// The frame of a stage screen: it keeps one content view built from the controller's state,
/// builds it again (once per event-loop turn) when a watched observable changes or the layout
/// class flips, and decides wide versus narrow: wide when the width offered exceeds 600 and the
/// window is wider than it is tall.
class ProgressiveStageScreen : public QWidget {
    Q_OBJECT
public:
    static bool isWideLayout(int offeredWidth, QSize window);

    ProgressiveLearningController &controller() const { return m_controller; }
    bool isWide() const;
    QWidget *content() const { return m_content; }
    /// Speaks `text` through the session's speech road ("ru" or "zh"); the result is ignored.
    void speak(const QString &text, const QString &language) const;

protected:
    ProgressiveStageScreen(ProgressiveLearningController &controller, QWidget *parent);
    /// Rebuilds whenever one of `sources` changes (call once, in the constructor).
    void watch(std::initializer_list<const fw::ObservableNotifier *> sources);
    /// The content for the current state and layout class.
    virtual QWidget *buildContent(bool wide) = 0;
    /// Builds the content again now.
    void rebuild();
    /// Builds it again on the next event-loop turn (several requests make one build).
    void requestRebuild();

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ProgressiveLearningController &m_controller;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
    int m_builtWide = -1;
    bool m_pending = false;
};
