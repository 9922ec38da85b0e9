/*
 * Builds the pieces that the level views share: scroll areas, width caps, speaker buttons, the
 * exit dialog and the body of a run. showRun and showEmptyRun append to the layout they are given
 * without emptying it, so a view that redraws has to call clearLayout first. Widgets are created
 * without a parent and get one when they enter a layout or a scroll area.
 */
#include "modules/quest_learning/views/quest_view_parts.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "modules/quest_learning/views/quest_palette.h"
#include "modules/quest_learning/views/quest_widgets.h"
#include "utils/dialog_utils.h"
#include "widgets/audio_play_button.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QCoro::Task<> noSpeech()
{
    // The speaker's tap handler must return a task on every path; this one finishes without doing
    // anything.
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
    // The content follows the viewport's width, so word-wrapped labels reflow. With the horizontal
    // bar off, content that cannot shrink enough is cut at the edge.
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
    // The factor of 1000 gives the content nearly all the width until it reaches its cap, and the
    // stretches share the rest. In a row of 1000 with a cap of 700, each side gets 150.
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
    // value(0) yields an invalid colour for an empty list, where indexing would fail.
    params.shadowColor = gradient.value(0);
    params.icon = Icons::volume_up;
    params.iconColor = iconColour;
    // The button may outlive the controller; the guarded pointer turns null then and the tap does
    // nothing.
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
    // Nothing waits for the dialog here: the caller goes on, and the page is left from the
    // callback.
    fw::fireAndForget(DialogUtils::showConfirmDialog(QStringLiteral("确定"), message, [] { leavePage(); },
                                                     QStringLiteral("确认退出"), QStringLiteral("取消"), true),
                      QStringLiteral("QuestLearningPage.confirmExit"));
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Widgets are deleted at once, so do not call this from a signal of a widget inside
        // `layout`. A nested layout has to be emptied before its item is deleted, because deleting
        // a layout leaves its widgets alive.
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

void showRun(QVBoxLayout *body, const QuestLayout &layout, const RunParts &parts)
{
    const int pad = layout.spacing();
    auto *barRow = new QWidget;
    auto *barLayout = new QVBoxLayout(barRow);
    barLayout->setContentsMargins(pad, 8, pad, 8);
    auto *bar = new QuestProgressBar(parts.progress, parts.barColour, layout.barHeight());
    bar->setObjectName(parts.barName);
    barLayout->addWidget(bar);
    body->addWidget(barRow);

    auto *main = new QWidget;
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    const int cap = layout.large ? 700 : layout.maxColumnWidth();
    // Only the content scrolls; the bottom bar stays in place below it. Both pointers must be set,
    // since capped() uses them unchecked.
    mainLayout->addWidget(scroller(capped(parts.content, cap)), 1);
    mainLayout->addWidget(capped(parts.bottom, cap));
    if (!layout.large || !parts.sideList) {
        body->addWidget(main, 1);
        return;
    }
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(parts.sideList());
    // The side list has no stretch, so the run takes the width that is left over.
    rowLayout->addWidget(main, 1);
    body->addWidget(row, 1);
}

void showEmptyRun(QVBoxLayout *body, const QString &text, const QString &objectName, bool dark)
{
    auto *empty = questLabel(text, 16, QFont::Normal, greyText(dark));
    empty->setObjectName(objectName);
    empty->setAlignment(Qt::AlignCenter);
    body->addWidget(empty, 1);
}

} // namespace questviews
