/*
 * Shows one view at a time, chosen by the controller's currentMode, and swaps it when the mode
 * changes. The constructor builds the background and an empty layout, calls showMode for the first
 * view and then binds it to the mode. Without a controller the page stays on the knowledge view.
 */
#include "modules/quest_learning/quest_learning_page.h"

#include "framework/container.h"
#include "framework/observable.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "modules/quest_learning/views/knowledge_view.h"
#include "modules/quest_learning/views/quest_palette.h"
#include "modules/quest_learning/views/quest_view_parts.h"
#include "modules/quest_learning/views/quest_widgets.h"
#include "modules/quest_learning/views/result_view.h"
#include "modules/quest_learning/views/test_view.h"
#include "widgets/app_background.h"

#include <QLabel>
#include <QVBoxLayout>

QuestLearningPage::QuestLearningPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("questLearningPage"));
    m_controller = fw::Container::instance().tryFind<QuestLearningController>();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_page = new QWidget;
    m_page->setAttribute(Qt::WA_TranslucentBackground);
    m_pageLayout = new QVBoxLayout(m_page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    root->addWidget(new AppBackground(m_page));
    showMode();
    if (m_controller)
        fw::bindView(this, {m_controller->currentMode.notifier()}, [this] { showMode(); });
}

void QuestLearningPage::showMode()
{
    const QString mode = m_controller ? m_controller->currentMode() : QStringLiteral("knowledge");
    // A notice for the mode already on show is ignored, so the view keeps its state. Testing
    // m_view as well lets the first call through.
    if (m_view && mode == m_shownMode)
        return;
    m_shownMode = mode;
    if (m_view) {
        m_pageLayout->removeWidget(m_view);
        // Deletion is put off, because the mode change can come from a click inside this very
        // view, whose code is then still running. Until the event loop removes it, the old view
        // stays a child widget, so it is also hidden.
        m_view->deleteLater();
        m_view->hide();
    }
    // Views size themselves by the window, so they are built inside this page.
    if (mode == QStringLiteral("knowledge")) {
        m_view = new KnowledgeView(m_controller, this);
    } else if (mode == QStringLiteral("test")) {
        m_view = new TestView(m_controller, this);
    } else if (mode == QStringLiteral("result")) {
        m_view = new ResultView(m_controller, this);
    } else {
        auto *unknown = questLabel(QStringLiteral("未知状态"), 16, QFont::Normal,
                                   QuestPalette::greyText(questviews::isDark()));
        unknown->setAlignment(Qt::AlignCenter);
        m_view = unknown;
    }
    // Adding the view to this layout makes m_page its parent, and the stretch gives it all the
    // height.
    m_pageLayout->addWidget(m_view, 1);
}

QuestLearningController *QuestLearningPage::controller() const
{
    return m_controller;
}
