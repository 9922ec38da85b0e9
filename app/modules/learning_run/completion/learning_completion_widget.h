#pragma once

#include "modules/learning_run/completion/learning_completion_data.h"

#include <QPointer>
#include <QWidget>

class ActionButtonsWidget;
class CelebrationIconWidget;
class FullScreenConfettiWidget;
class LearningStatsCard;
class QGraphicsOpacityEffect;
class QLabel;

/// The screen that closes a learning run: the trophy medallion with ribbons and sparkles,
/// confetti over the whole view, the title and encouragement, the number of words and the
/// actions. It navigates nowhere and stores nothing: every action is a callback of the record.
/// Opening it starts the animation sequence and the haptic crescendo, both timed through
/// fw::Clock; the crescendo plays to its end even when the screen closes first.
class LearningCompletionWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 600;
    static constexpr qint64 celebrationEndMs = 4200;

    explicit LearningCompletionWidget(LearningCompletionData data, QWidget *parent = nullptr);
    ~LearningCompletionWidget() override;

    const LearningCompletionData &data() const { return m_data; }

    // The animation values of the moment (0..1), for tests and screenshots.
    double fade() const { return m_fade; }
    double scale() const { return m_scale; }
    double confetti() const { return m_confetti; }
    double slide() const { return m_slide; }
    double stats() const { return m_stats; }

    ActionButtonsWidget *actionButtons() const { return m_buttons; }
    LearningStatsCard *statsCard() const { return m_statsCard; }
    FullScreenConfettiWidget *confettiLayer() const { return m_confettiLayer; }
    QRect contentGeometry() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _buildContent();
    QWidget *_buildTitleSection();
    void _initializeAnimations();
    void _startAnimations();
    void _tick();
    void _apply();
    void _layout();
    static void _triggerHapticFeedback();

    LearningCompletionData m_data;
    qint64 m_openedMs = 0;
    bool m_ticking = false;
    double m_fade = 0;
    double m_scale = 0;
    double m_confetti = 0;
    double m_slide = 0;
    double m_stats = 0;

    QWidget *m_content = nullptr;
    CelebrationIconWidget *m_medallion = nullptr;
    QWidget *m_titleHolder = nullptr;
    QWidget *m_titleSection = nullptr;
    QWidget *m_statsHolder = nullptr;
    LearningStatsCard *m_statsCard = nullptr;
    QWidget *m_buttonsHolder = nullptr;
    ActionButtonsWidget *m_buttons = nullptr;
    QGraphicsOpacityEffect *m_titleOpacity = nullptr;
    QGraphicsOpacityEffect *m_statsOpacity = nullptr;
    QGraphicsOpacityEffect *m_buttonsOpacity = nullptr;
    FullScreenConfettiWidget *m_confettiLayer = nullptr;
};
