#pragma once

#include "framework/observable.h"
#include "modules/flashcard_learning/widgets/flashcard_widget.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class FlashcardController;
class FlashcardWidget;
class QVBoxLayout;

/// What the flashcard screen shows under its app bar, rebuilt from the controller: loading, an
/// empty state, the preparing view, the completion view, or the deck in the compact layout (card
/// stack, bottom buttons, floating buttons) or the wide one (sidebar, card, action panel).
class FlashcardLearningBody : public QWidget {
    Q_OBJECT
public:
    enum class ViewKind { loading, emptyReason, emptyWords, preparing, completion, deck };

    FlashcardLearningBody(
        FlashcardController *controller, std::function<void()> onBrainwashSettings, QWidget *parent = nullptr);

    static ViewKind kindFor(const FlashcardController &controller);
    /// Wide: wider than 600 and wider than high.
    static bool isWideLayout(QSize window) { return window.width() > 600 && window.width() > window.height(); }

    ViewKind viewKind() const { return m_kind; }
    bool isWide() const { return m_wide; }
    QWidget *view() const { return m_view; }
    FlashcardWidget *frontCard() const { return m_front; }
    QList<FlashcardWidget *> previewCards() const { return m_previews; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    QWidget *_buildView();
    QWidget *_buildEmptyReason();
    QWidget *_buildEmptyWords();
    QWidget *_buildDeck();
    QWidget *_buildCompact();
    QWidget *_buildWide();
    QWidget *_buildProgress();
    QWidget *_buildStack(QSize box);
    QWidget *_buildBottomBar();
    QWidget *_buildFloatingColumn();
    QWidget *_buildActionPanel();
    QSize _windowSize() const;

    QPointer<FlashcardController> m_controller;
    std::function<void()> m_onBrainwashSettings;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_view = nullptr;
    QPointer<FlashcardWidget> m_front;
    QList<FlashcardWidget *> m_previews;
    ViewKind m_kind = ViewKind::loading;
    bool m_wide = false;
    QString m_key;
    fw::Worker m_watch;
    fw::Worker m_flipWatch;
};
