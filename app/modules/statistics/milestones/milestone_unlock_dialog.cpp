#include "modules/statistics/milestones/milestone_unlock_dialog.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"
#include "widgets/share_poster/share_poster_service.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kMilestoneUnlockDialogTag = QStringLiteral("MilestoneUnlockDialog");
const QString kShared = QStringLiteral("share");

QPointer<MilestoneUnlockDialog> &onScreen()
{
    static QPointer<MilestoneUnlockDialog> dialog;
    return dialog;
}

/// The few icon names the milestones use, as glyphs the CJK font carries.
QString glyphFor(const QString &iconName)
{
    if (iconName == QLatin1String("local_fire_department"))
        return QStringLiteral("🔥");
    if (iconName == QLatin1String("library_books"))
        return QStringLiteral("📚");
    if (iconName == QLatin1String("star"))
        return QStringLiteral("⭐");
    return QStringLiteral("🏆");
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
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Palette::css(Qt::white)));
    return l;
}

QPushButton *button(const QString &text, bool filled, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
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

} // namespace

MilestoneUnlockDialog::MilestoneUnlockDialog(LearningMilestone milestone, QWidget *parent)
    : QWidget(parent), m_milestone(std::move(milestone))
{
    setFixedWidth(cardWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(10);
    column->addWidget(milestoneUnlockDialogLabel(QStringLiteral("🎉 成就解锁"), 15, false, this));
    column->addWidget(milestoneUnlockDialogLabel(glyphFor(m_milestone.iconName), 48, false, this));
    column->addWidget(milestoneUnlockDialogLabel(m_milestone.title, 24, true, this));
    column->addWidget(milestoneUnlockDialogLabel(m_milestone.description, 15, false, this));
    column->addSpacing(12);
    m_share = button(QStringLiteral("分享成就"), true, this);
    m_close = button(QStringLiteral("知道了"), false, this);
    column->addWidget(m_share);
    column->addWidget(m_close);
    connect(m_share, &QPushButton::clicked, this, &MilestoneUnlockDialog::shareRequested);
    connect(m_close, &QPushButton::clicked, this, &MilestoneUnlockDialog::closeRequested);
}

void MilestoneUnlockDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(m_milestone.color1));
    gradient.setColorAt(1, QColor::fromRgba(m_milestone.color2));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 24, 24);
    p.fillPath(path, gradient);
}

MilestoneUnlockDialog *MilestoneUnlockDialog::current()
{
    return onScreen().data();
}

QCoro::Task<> MilestoneUnlockDialog::show(LearningMilestone milestone, std::function<void()> onShared)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer()) {
        LogUtils::printLog(kMilestoneUnlockDialogTag, QStringLiteral("无法获取上下文，跳过成就弹窗: ") + milestone.id);
        co_return;
    }
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    auto *dialog = new MilestoneUnlockDialog(milestone);
    onScreen() = dialog;
    QObject::connect(dialog, &MilestoneUnlockDialog::shareRequested, layer.data(),
        [layer, dialog] { layer->close(dialog, kShared); });
    QObject::connect(
        dialog, &MilestoneUnlockDialog::closeRequested, layer.data(), [layer, dialog] { layer->close(dialog); });
    fw::ModalOptions options;
    options.barrierDismissible = false;
    options.backDismissible = false;
    const std::optional<QVariant> result = co_await layer->present(dialog, options);
    if (!result || result->toString() != kShared)
        co_return;
    co_await SharePosterService::shareMilestonePoster(milestone.color1, milestone.color2, milestone.description,
        milestone.iconName, milestone.title, milestoneTypeName(milestone.type), milestone.threshold);
    if (onShared)
        onShared();
}
