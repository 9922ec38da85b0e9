#pragma once

#include <QPointer>
#include <QWidget>

class ActionButtons;
class ListeningTrainingController;
class QScrollArea;
class QVBoxLayout;
class UnifiedAppBarButton;

/// The dictation: the question card, the answer (typed or from letter tiles) and the actions, in
/// a phone or a tablet layout; after an answer the actions scroll into view, and after a wrong
/// one the wrong-answer sheet opens.
class ListeningTrainingPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideBodyWidth = 700;
    static constexpr int phoneMaxWidth = 800;
    static constexpr qint64 scrollDelayMs = 300;
    static constexpr qint64 sheetDelayMs = 500;

    explicit ListeningTrainingPage(QWidget *parent = nullptr);
    ~ListeningTrainingPage() override;

    /// "loading", "ended", "phone" or "tablet".
    QString state() const { return m_state; }
    bool isErrorSheetOpen() const { return m_errorSheet; }
    /// The on-screen keyboard's height; 0 on this desktop, kept so the bottom gap follows it.
    void setBottomInset(int inset);
    int bottomGap() const { return m_bottomInset > 0 ? 10 : 32; }
    ActionButtons *actionButtons() const { return m_actions; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    /// Enter after an answer goes on to the next question, as "继续训练" does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _rebuild();
    void _rebuildModeButton();
    void _onAnswered();
    QWidget *_answerArea();

    QPointer<ListeningTrainingController> m_controller;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_modeHolder = nullptr;
    QScrollArea *m_scroll = nullptr;
    ActionButtons *m_actions = nullptr;
    QString m_state;
    bool m_errorSheet = false;
    int m_bottomInset = 0;
    bool m_wide = false;
    bool m_built = false;
};
