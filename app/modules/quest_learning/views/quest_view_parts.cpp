#include "modules/quest_learning/views/quest_view_parts.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "utils/dialog_utils.h"
#include "widgets/audio_play_button.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>

namespace {

QCoro::Task<> noSpeech()
{
    co_return;
}

} // namespace

namespace questviews {

bool isDark()
{
    return DesignTokens::isDark();
}

QScrollArea *scroller(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->setWidget(content);
    return area;
}

QWidget *capped(QWidget *content, int maxWidth)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content grows up to its widest and stays centred between two equal stretches.
    content->setMaximumWidth(maxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    layout->addStretch(1);
    layout->addWidget(content, 1000);
    layout->addStretch(1);
    return row;
}

QWidget *speaker(QuestLearningController *controller, const QString &text, int size, QList<QColor> gradient,
                 QColor iconColour, const QString &objectName)
{
    AudioPlayButton::Params params;
    params.size = size;
    params.gradientColors = gradient;
    params.shadowColor = gradient.value(0);
    params.icon = Icons::volume_up;
    params.iconColor = iconColour;
    QPointer<QuestLearningController> c(controller);
    params.onTap = [c, text]() -> QCoro::Task<> {
        if (!c || c->isPlaying())
            return noSpeech();
        return c->playAudio(text);
    };
    auto *button = new AudioPlayButton(params);
    button->setObjectName(objectName);
    return button;
}

void leavePage()
{
    fw::Navigator::instance().back();
}

void confirmExit(const QString &message)
{
    fw::fireAndForget(DialogUtils::showConfirmDialog(QStringLiteral("确定"), message, [] { leavePage(); },
                                                     QStringLiteral("确认退出"), QStringLiteral("取消"), true),
                      QStringLiteral("QuestLearningPage.confirmExit"));
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace questviews
