/*
 * Draws the unlock card and drives its whole life, from opening to the share that may follow. The
 * widget only emits signals; `show` turns them into a close of the modal layer, with a result for
 * sharing and without one for "稍后", and resumes with that result. Sharing then runs after the card
 * has closed: first the poster, then the marks in the milestone service, then the toast and the
 * callback. An exception on that path ends in a log line and an error toast.
 */
#include "modules/statistics/milestones/milestone_unlock_dialog.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/palette.h"
#include "design/theme_carry.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/haptics.h"
#include "global/services/learning_milestone_service.h"
#include "modules/statistics/milestones/milestone_icon.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/share_poster/share_poster_service.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kMilestoneUnlockDialogTag = QStringLiteral("MilestoneUnlockDialog");
// The result the layer hands back when the share button closed the dialog; anything else counts as
// not shared.
const QString kShared = QStringLiteral("share");

// A QPointer, so it turns null by itself when the dialog is destroyed and `current` needs no
// clean-up on close.
QPointer<MilestoneUnlockDialog> &onScreen()
{
    static QPointer<MilestoneUnlockDialog> dialog;
    return dialog;
}

QLabel *milestoneUnlockDialogLabel(const QString &text, int px, bool bold, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // The transparent background lets the gradient painted by the dialog show through behind the
    // text.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Palette::css(Qt::white)));
    return l;
}

QPushButton *button(const QString &text, bool filled, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // The radius of 22 in both styles is half of this height, which gives fully round ends; change
    // the two together.
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(filled
            ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px;"
                             " font-size: 15px; font-weight: bold; }")
                  .arg(Palette::css(Qt::white), Palette::css(QColor(Palette::charcoal)))
            : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid"
                             " %3; border-radius: 22px; font-size: 15px; }")
                  .arg(Palette::css(withOpacity(Qt::white, 0.2)), Palette::css(Qt::white),
                      Palette::css(withOpacity(Qt::white, 0.6))));
    return b;
}

/// A medium impact on every button tap. Feedback only: a failing haptic layer is logged and the
/// button still does its work.
void tapFeedback()
{
    try {
        fw::Haptics::instance().perform(fw::Haptics::Kind::mediumImpact);
    } catch (const std::exception &e) {
        LogUtils::printLog(kMilestoneUnlockDialogTag, QStringLiteral("震动失败: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

// Builds the column of icon, headline, title and description over a row of two buttons. Neither
// button closes anything itself, so a dialog built without `show` needs its signals connected by
// whoever made it.
MilestoneUnlockDialog::MilestoneUnlockDialog(LearningMilestone milestone, QWidget *parent)
    : QWidget(parent), m_milestone(std::move(milestone))
{
    setFixedWidth(cardWidth);
    // The milestone's own colours with white on them, in either theme.
    ThemeCarry::keepColours(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(10);
    auto *icon = new GlyphIcon(milestoneIcon(m_milestone.iconName), 48, Qt::white, this);
    icon->setObjectName(QStringLiteral("milestoneIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(milestoneUnlockDialogLabel(QStringLiteral("🎉 恭喜解锁！"), 15, false, this));
    column->addWidget(milestoneUnlockDialogLabel(m_milestone.title, 24, true, this));
    column->addWidget(milestoneUnlockDialogLabel(m_milestone.description, 15, false, this));
    column->addSpacing(12);
    m_close = button(QStringLiteral("稍后"), false, this);
    m_share = button(QStringLiteral("立即分享"), true, this);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Stretch 1 to 2 favours sharing: of the 380 px, 48 go to the margins and 12 to the spacing,
    // so the remaining 320 split into about 107 and 213 where the size hints allow it.
    buttons->addWidget(m_close, 1);
    buttons->addWidget(m_share, 2);
    column->addLayout(buttons);
    connect(m_share, &QPushButton::clicked, this, [this] {
        tapFeedback();
        Q_EMIT shareRequested();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        tapFeedback();
        Q_EMIT closeRequested();
    });
}

// Fills only the rounded shape, so the corners outside it show what lies behind. `fromRgba`
// honours the alpha byte of the milestone's colours: a colour such as 0x00FF0000 would be fully
// transparent, so opaque ones need 0xFF in front.
void MilestoneUnlockDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(m_milestone.primaryColor));
    gradient.setColorAt(1, QColor::fromRgba(m_milestone.secondaryColor));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 24, 24);
    p.fillPath(path, gradient);
}

MilestoneUnlockDialog *MilestoneUnlockDialog::current()
{
    return onScreen().data();
}

// The milestone is taken by value because the coroutine frame has to keep it through every
// suspension, long after the caller's own object may be gone.
QCoro::Task<> MilestoneUnlockDialog::show(LearningMilestone milestone, std::function<void()> onShared)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer()) {
        LogUtils::printLog(kMilestoneUnlockDialogTag, QStringLiteral("无法获取上下文，跳过成就弹窗: ") + milestone.id);
        co_return;
    }
    // Held weakly, as the window and its layer can be destroyed while the dialog or the share is
    // still awaited.
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    auto *dialog = new MilestoneUnlockDialog(milestone);
    onScreen() = dialog;
    // With the layer as the context object, Qt drops both connections when the layer is destroyed,
    // so the lambdas never run with a null `layer`.
    QObject::connect(dialog, &MilestoneUnlockDialog::shareRequested, layer.data(),
        [layer, dialog] { layer->close(dialog, kShared); });
    QObject::connect(
        dialog, &MilestoneUnlockDialog::closeRequested, layer.data(), [layer, dialog] { layer->close(dialog); });
    fw::ModalOptions options;
    options.barrierDismissible = false;
    options.backDismissible = false;
    // Suspends until the dialog is closed. Past this point `dialog` is not touched again;
    // everything needed comes from `milestone`.
    const std::optional<QVariant> result = co_await layer->present(dialog, options);
    if (!result || result->toString() != kShared)
        co_return;
    // The failure is only noted in the handler and reported after it, once the exception has been
    // dealt with.
    bool failed = false;
    QString failure;
    try {
        auto share = SharePosterService::shareMilestonePoster(milestone.primaryColor, milestone.secondaryColor,
            milestone.description, milestone.iconName, milestone.title, milestoneTypeName(milestone.type),
            milestone.threshold);
        // Awaited before anything is marked, so a poster that fails with an exception leaves the
        // milestone unshared in the service.
        co_await std::move(share);
        if (LearningMilestoneService *service = LearningMilestoneService::to()) {
            // The service can be deleted during the await below, hence the second look through the
            // guard. The day is marked only if it isn't yet, so a second milestone shared on the
            // same day skips that step.
            QPointer<LearningMilestoneService> guard(service);
            auto mark = service->markMilestoneShared(milestone.id);
            co_await std::move(mark);
            if (guard && !guard->hasSharedToday()) {
                auto today = guard->markSharedToday();
                co_await std::move(today);
            }
        }
        // Bound to the window's layer: a window closed in the meantime takes the toast with it.
        if (layer)
            fw::Clock::instance().singleShot(
                500, layer.data(), [] { ToastUtils::showSuccess(QStringLiteral("分享成功！")); });
        if (onShared)
            onShared();
        LogUtils::printLog(kMilestoneUnlockDialogTag, QStringLiteral("里程碑分享完成: ") + milestone.id);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (failed) {
        LogUtils::printLog(kMilestoneUnlockDialogTag, QStringLiteral("分享失败: ") + failure);
        ToastUtils::showError(QStringLiteral("分享失败，请重试"));
    }
}
