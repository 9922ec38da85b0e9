/*
 * Keeps one content widget in a margin-free layout and swaps it whole on each build. Watched
 * changes rebuild at once through rebuild(), while a flip between wide and narrow goes through
 * requestRebuild(), which waits for the event loop. A subclass makes the first build itself, since
 * buildContent() is pure virtual here.
 */
#include "modules/progressive_learning/stages/progressive_stage_screen.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "framework/observable.h"
#include "global/services/speech_playback.h"
#include "modules/progressive_learning/progressive_learning_controller.h"

#include <QTimer>
#include <QVBoxLayout>

ProgressiveStageScreen::ProgressiveStageScreen(ProgressiveLearningController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

// Both tests are strict: 601 offered in a 1200x800 window is wide, but 600, or a square window, is
// narrow.
bool ProgressiveStageScreen::isWideLayout(int offeredWidth, QSize window)
{
    return offeredWidth > 600 && window.width() > window.height();
}

bool ProgressiveStageScreen::isWide() const
{
    const QWidget *top = window();
    const QSize windowSize = fw::AppWindow::current() ? fw::AppWindow::current()->size() : top->size();
    return isWideLayout(width(), windowSize);
}

void ProgressiveStageScreen::watch(std::initializer_list<const fw::ObservableNotifier *> sources)
{
    fw::bindView(this, sources, [this] { rebuild(); });
}

void ProgressiveStageScreen::rebuild()
{
    // Cleared first, so a direct rebuild cancels a queued one and a request made during
    // buildContent() still counts.
    m_pending = false;
    const bool wide = isWide();
    m_builtWide = wide ? 1 : 0;
    QWidget *next = buildContent(wide);
    if (m_content) {
        m_layout->replaceWidget(m_content, next);
        m_content->hide();
        // Deletion is deferred because the rebuild may have been started by a signal from a widget
        // inside the old content.
        m_content->deleteLater();
    } else {
        m_layout->addWidget(next);
    }
    m_content = next;
}

void ProgressiveStageScreen::requestRebuild()
{
    if (m_pending)
        return;
    m_pending = true;
    QPointer<ProgressiveStageScreen> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_pending)
            self->rebuild();
    });
}

void ProgressiveStageScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // -1 means nothing is built yet; the first build then picks the layout itself.
    if (m_builtWide != -1 && (isWide() ? 1 : 0) != m_builtWide)
        requestRebuild();
}

void ProgressiveStageScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_builtWide != -1 && (isWide() ? 1 : 0) != m_builtWide)
        requestRebuild();
}

void ProgressiveStageScreen::speak(const QString &text, const QString &language) const
{
    const std::shared_ptr<SpeechPlayback> speech = m_controller.audioService().speech();
    if (!speech || text.isEmpty())
        return;
    fw::fireAndForget(speech->speak(text, language, std::nullopt), QStringLiteral("ProgressiveStage.speak"));
}
