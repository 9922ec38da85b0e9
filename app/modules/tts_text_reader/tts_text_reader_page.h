#pragma once

#include "modules/tts_text_reader/tts_text_reader_controller.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class OptimizedFrostedGlass;
class QLabel;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;
class TtsControlPanel;
class TtsModeSwitcher;
class UnifiedAppBar;

/// "/text-tts-reader": the input view (mode tabs, one mixed box or a Chinese and a Reroror box,
/// the shared counter) or, while a reading runs, the reading view with its progress line; the
/// control bar floats over the bottom. Everything it shows comes from the controller.
class TtsTextReaderPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int switchMs = 300;

    explicit TtsTextReaderPage(QWidget *parent = nullptr);

    TtsTextReaderController *controller() const { return m_controller; }
    UnifiedAppBar *appBar() const { return m_appBar; }
    TtsControlPanel *controlPanel() const { return m_panel; }
    TtsModeSwitcher *modeSwitcher() const { return m_switcher; }
    QTextEdit *mixedEditor() const { return m_mixedEdit; }
    QTextEdit *zhEditor() const { return m_zhEdit; }
    QTextEdit *ruEditor() const { return m_ruEdit; }
    QLabel *progressLine() const { return m_progressLine; }
    /// True while the reading view is on screen.
    bool showsReadingView() const;
    /// The wide layout: a tablet or desktop window wider than it is tall.
    bool isWideLayout() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildInputView();
    QWidget *_buildReadingView();
    QWidget *_inputCard(const QString &title, const QString &hint, QTextEdit **editor);
    void _syncMode();
    void _syncReading(bool animate);
    void _syncCounters();
    void _syncLayout();
    void _placePanel();

    QPointer<TtsTextReaderController> m_controller;
    UnifiedAppBar *m_appBar = nullptr;
    QWidget *m_body = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_inputColumn = nullptr;
    QVBoxLayout *m_readingColumn = nullptr;
    TtsModeSwitcher *m_switcher = nullptr;
    QWidget *m_mixedCard = nullptr;
    QWidget *m_zhCard = nullptr;
    QWidget *m_ruCard = nullptr;
    QTextEdit *m_mixedEdit = nullptr;
    QTextEdit *m_zhEdit = nullptr;
    QTextEdit *m_ruEdit = nullptr;
    QList<QLabel *> m_counters;
    QLabel *m_progressLine = nullptr;
    TtsControlPanel *m_panel = nullptr;
    OptimizedFrostedGlass *m_panelGlass = nullptr;
    bool m_wide = false;
};

/// The two equal mode tabs, "混合模式" and "分段模式"; the selected one is filled with the accent.
class TtsModeSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr int slideMs = 200;

    explicit TtsModeSwitcher(TtsTextReaderController *controller, QWidget *parent = nullptr);
    /// Where a tap on tab 0 (mixed) or 1 (split) lands, in this widget's coordinates.
    QPoint tabCentre(int tab) const;
    /// Where the accent pill stands: 0 on the mixed tab, 1 on the split one, between while sliding.
    qreal pillPosition() const { return m_split; }
    QVariantAnimation *slideAnimation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _slide();

    QPointer<TtsTextReaderController> m_controller;
    QPointer<QVariantAnimation> m_animation;
    qreal m_split = 0;
};
