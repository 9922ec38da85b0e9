/*
 * Shows an activity status as a tappable row and, on a left click, opens the check-in route with
 * that same status. The constructor derives both texts once through the static helpers and keeps
 * the status for the later navigation. Trophy, pill and labels let the mouse through, so press and
 * release both arrive at the card itself. The press is accepted to keep it from the parent, and
 * the release decides whether it was a tap.
 */
#include "modules/mine/views/check_in_promotion_card.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/mine/views/mine_cards_palette.h"
#include "widgets/plain_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantMap>

namespace {

class PromotionTrophy : public QWidget {
public:
    PromotionTrophy() { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, MineCardsPalette::trophyStart());
        g.setColorAt(1, MineCardsPalette::trophyEnd());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        AppIcon::paint(p, Icons::emoji_events, QRectF(10, 10, 24, 24), MineCardsPalette::white());
    }
};

class PromotionPill : public QWidget {
public:
    PromotionPill()
    {
        auto *row = PlainUi::hbox(this);
        row->setContentsMargins(14, 6, 14, 6);
        row->addWidget(PlainUi::label(QStringLiteral("去打卡"), 13, QFont::Bold, MineCardsPalette::white()));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, MineCardsPalette::pillStart());
        g.setColorAt(1, MineCardsPalette::pillEnd());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // A corner radius of half the height makes the ends semicircles, whatever height the text
        // gives the pill.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

} // namespace

// A missing name and an empty one are treated alike: both give the challenge's own title.
QString CheckInPromotionCard::titleFor(const ActivityStatus &status)
{
    return status.activityName && !status.activityName->isEmpty() ? *status.activityName
                                                                  : QStringLiteral("365天学习挑战");
}

// The activity's own description wins even for a participant. Only when it is missing or empty
// does hasParticipating choose between the encouraging text and the inviting one.
QString CheckInPromotionCard::descriptionFor(const ActivityStatus &status)
{
    if (status.description && !status.description->isEmpty())
        return *status.description;
    return status.hasParticipating ? QStringLiteral("已坚持打卡，离返现又近了一步")
                                   : QStringLiteral("坚持打卡赢全额返现");
}

CheckInPromotionCard::CheckInPromotionCard(ActivityStatus activityStatus, bool darkStyle, QWidget *parent)
    : QWidget(parent), m_status(std::move(activityStatus)), m_dark(darkStyle)
{
    setObjectName(QStringLiteral("CheckInPromotionCard"));
    setCursor(Qt::PointingHandCursor);
    auto *row = PlainUi::hbox(this, 12);
    row->setContentsMargins(12, 10, 12, 10);
    auto *trophy = new PromotionTrophy;
    trophy->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(trophy);
    auto *texts = PlainUi::vbox(nullptr, 2);
    m_title = PlainUi::label(titleFor(m_status), 14, QFont::Bold, MineCardsPalette::promoTitle(darkStyle));
    m_title->setObjectName(QStringLiteral("promotionTitle"));
    // Ignored drops the text's own width from the layout, so a long activity name cannot push the
    // card wider; the label gets what the stretch leaves it.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_title);
    m_description = PlainUi::label(descriptionFor(m_status), 12, QFont::Normal,
        MineCardsPalette::promoDescription(darkStyle), Qt::AlignLeft, true);
    m_description->setObjectName(QStringLiteral("promotionDescription"));
    // Caps the wrapped text at two lines plus 2 px of slack: a line spacing of 16 gives a maximum
    // of 34.
    m_description->setMaximumHeight(m_description->fontMetrics().lineSpacing() * 2 + 2);
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_description);
    row->addLayout(texts, 1);
    row->addWidget(new PromotionPill, 0, Qt::AlignVCenter);
    // Has to come after the layouts are filled, because the labels become children of the card
    // only then. The search is recursive, so it also reaches the label inside the pill.
    for (QLabel *l : findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CheckInPromotionCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MineCardsPalette::promoPanel(m_dark));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

void CheckInPromotionCard::mousePressEvent(QMouseEvent *event)
{
    // Taken here, so the user card under it never sees this tap.
    event->accept();
}

void CheckInPromotionCard::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so
    // dragging off the card before letting go cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("activityStatus"), QVariant::fromValue(m_status));
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(Routes::checkIn, arguments), QStringLiteral("CheckInPromotionCard.open"));
}
