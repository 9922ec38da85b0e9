#include "modules/statistics/views/ranking_widgets.h"

#include "config/api.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "global/services/network_image_cache.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_loading.h"
#include "widgets/plain_ui.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace {

QCoro::Task<> loadAvatar(QPointer<AvatarCircle> view, QString url, int side, std::function<void(QImage)> done)
{
    auto call = NetworkImageCache::instance().load(QUrl(url));
    const ImageLoadResult result = co_await std::move(call);
    if (!view)
        co_return;
    QImage picture;
    if (result.ok())
        picture = result.image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    done(std::move(picture));
}

} // namespace

AvatarCircle::AvatarCircle(const QString &url, int diameter, const QColor &tint, QWidget *parent)
    : QWidget(parent), m_url(url), m_diameter(diameter), m_tint(tint)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    if (!m_url.isEmpty())
        load();
}

void AvatarCircle::load()
{
    QPointer<AvatarCircle> self(this);
    // Decoded pictures are kept at twice the shown size, never at the file's own size.
    fw::fireAndForget(loadAvatar(self, m_url, m_diameter * 2,
                          [self](QImage picture) {
                              if (!self)
                                  return;
                              self->m_picture = std::move(picture);
                              self->update();
                              Q_EMIT self->settled();
                          }),
        QStringLiteral("AvatarCircle.load"));
}

void AvatarCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_diameter, m_diameter);
    QPainterPath circle;
    circle.addEllipse(box);
    p.setClipPath(circle);
    if (!m_picture.isNull()) {
        const QRectF source((m_picture.width() - m_diameter * 2) / 2.0, (m_picture.height() - m_diameter * 2) / 2.0,
            m_diameter * 2, m_diameter * 2);
        p.drawImage(box, m_picture, source);
        return;
    }
    p.fillRect(box, StatisticsPalette::withAlpha(m_tint, 0.2));
    const qreal icon = m_diameter / 2.0;
    AppIcon::paint(p, Icons::person, QRectF((m_diameter - icon) / 2, (m_diameter - icon) / 2, icon, icon), m_tint);
}

namespace RankingWidgets {

QString getFullAvatarUrl(const QString &avatar)
{
    if (avatar.isEmpty())
        return {};
    if (avatar.startsWith(QStringLiteral("http://")) || avatar.startsWith(QStringLiteral("https://")))
        return avatar;
    QString path = avatar;
    if (path.startsWith(QStringLiteral("file://")))
        path = path.mid(7);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return Api::baseUrl + path;
}

std::optional<QColor> getRankColor(qint64 rank)
{
    switch (rank) {
    case 1:
        return StatisticsPalette::gold();
    case 2:
        return StatisticsPalette::silver();
    case 3:
        return StatisticsPalette::bronze();
    default:
        return std::nullopt;
    }
}

namespace {

QWidget *podiumTitle()
{
    auto *pill = PlainUi::panel(RoundedPanel::diagonalGradient({ StatisticsPalette::gold(),
                                    StatisticsPalette::goldLight(), StatisticsPalette::gold() }),
        22, QBoxLayout::LeftToRight, QMargins(18, 8, 22, 8), 10);
    pill->setObjectName(QStringLiteral("podiumTitle"));
    auto *badge = PlainUi::panel(StatisticsPalette::withAlpha(StatisticsPalette::white(), 0.3), 16,
        QBoxLayout::LeftToRight, QMargins(6, 6, 6, 6));
    PlainUi::boxOf(badge)->addWidget(new GlyphIcon(Icons::emoji_events, 20, StatisticsPalette::white()));
    PlainUi::boxOf(pill)->addWidget(badge);
    QLabel *text = PlainUi::label(QStringLiteral("荣誉殿堂"), 20, QFont::Black, StatisticsPalette::white());
    QFont f = text->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    text->setFont(f);
    PlainUi::boxOf(pill)->addWidget(text);
    auto *row = new QWidget;
    auto *h = PlainUi::hbox(row);
    h->addStretch(1);
    h->addWidget(pill);
    h->addStretch(1);
    return row;
}

QWidget *podiumUser(bool dark, const PodiumEntry &e, int place, const QColor &c, int diameter)
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("podiumUser%1").arg(place));
    auto *v = PlainUi::vbox(column, 4);
    auto *ring = PlainUi::panel(RoundedPanel::diagonalGradient({ c, StatisticsPalette::withAlpha(c, 0.5) }),
        (diameter + 6) / 2.0, QBoxLayout::TopToBottom, QMargins(3, 3, 3, 3));
    ring->setFixedSize(diameter + 6, diameter + 6);
    PlainUi::boxOf(ring)->addWidget(new AvatarCircle(getFullAvatarUrl(e.avatarUrl), diameter, c));
    v->addWidget(ring, 0, Qt::AlignHCenter);
    auto *number
        = PlainUi::panel(c, 14, QBoxLayout::LeftToRight, QMargins(0, 0, 0, 0), 0, StatisticsPalette::white(), 2);
    number->setFixedSize(28, 28);
    PlainUi::boxOf(number)->addWidget(
        PlainUi::label(QString::number(place), 13, QFont::Black, StatisticsPalette::white(), Qt::AlignCenter));
    v->addWidget(number, 0, Qt::AlignHCenter);
    QLabel *name = PlainUi::label(
        e.name, 14, QFont::Black, dark ? StatisticsPalette::white() : DesignTokens::mainText(false), Qt::AlignCenter);
    name->setObjectName(QStringLiteral("podiumName"));
    v->addWidget(name);
    v->addWidget(PlainUi::label(e.caption, 13, QFont::Bold, c, Qt::AlignCenter));
    if (!e.chip.isEmpty()) {
        auto *chip = PlainUi::panel(StatisticsPalette::withAlpha(StatisticsPalette::fire(), 0.12), 10,
            QBoxLayout::LeftToRight, QMargins(8, 2, 8, 2), 4);
        PlainUi::boxOf(chip)->addWidget(new GlyphIcon(Icons::local_fire_department, 12, StatisticsPalette::fire()));
        PlainUi::boxOf(chip)->addWidget(PlainUi::label(e.chip, 12, QFont::Bold, StatisticsPalette::fire()));
        v->addWidget(chip, 0, Qt::AlignHCenter);
    }
    return column;
}

QWidget *podiumBase(bool dark, const PodiumEntry &e, int place, const QColor &c, int height)
{
    static const int sizes[] = { 48, 40, 32 };
    auto *base = PlainUi::panel(QBrush(StatisticsPalette::withAlpha(c, dark ? 0.3 : 0.18)), 12, QBoxLayout::TopToBottom,
        QMargins(4, 8, 4, 8), 2, StatisticsPalette::withAlpha(c, 0.5), 1);
    base->setFixedHeight(height);
    PlainUi::boxOf(base)->addWidget(
        PlainUi::label(QString::number(place), sizes[place - 1], QFont::Black, c, Qt::AlignCenter));
    PlainUi::boxOf(base)->addStretch(1);
    if (!e.baseChip.isEmpty()) {
        auto *chip
            = PlainUi::panel(StatisticsPalette::withAlpha(c, 0.2), 8, QBoxLayout::LeftToRight, QMargins(6, 2, 6, 2), 4);
        PlainUi::boxOf(chip)->addWidget(new GlyphIcon(Icons::menu_book, 12, c));
        PlainUi::boxOf(chip)->addWidget(PlainUi::label(e.baseChip, 11, QFont::Bold, c));
        auto *row = PlainUi::hbox(nullptr);
        row->addStretch(1);
        row->addWidget(chip);
        row->addStretch(1);
        PlainUi::boxOf(base)->addLayout(row);
    }
    return base;
}

} // namespace

QWidget *buildPodiumCard(bool dark, const std::array<std::optional<PodiumEntry>, 3> &places, const PodiumMetrics &m)
{
    RoundedPanel *card = StatisticsCards::buildGlassCard(dark, 16, 0);
    card->setObjectName(QStringLiteral("podiumCard"));
    QBoxLayout *box = PlainUi::boxOf(card);
    box->addWidget(podiumTitle());
    box->addSpacing(m.gapBelow);
    auto *upper = new QWidget;
    upper->setFixedHeight(m.upperHeight);
    auto *upperRow = PlainUi::hbox(upper, 12);
    auto *lower = new QWidget;
    auto *lowerRow = PlainUi::hbox(lower, 12);
    lowerRow->setAlignment(Qt::AlignBottom);
    // Left to right: second, first, third.
    const int order[] = { 1, 0, 2 };
    for (int slot : order) {
        auto *cell = new QWidget;
        auto *cellBox = PlainUi::vbox(cell);
        cellBox->addStretch(1);
        auto *baseCell = new QWidget;
        auto *baseBox = PlainUi::vbox(baseCell);
        baseBox->addStretch(1);
        if (const std::optional<PodiumEntry> &e = places[slot]) {
            const QColor c = *getRankColor(slot + 1);
            cellBox->addWidget(podiumUser(dark, *e, slot + 1, c, m.avatar[slot]));
            cellBox->addSpacing(m.raise[slot]);
            baseBox->addWidget(podiumBase(dark, *e, slot + 1, c, m.base[slot]));
        }
        upperRow->addWidget(cell, 1);
        lowerRow->addWidget(baseCell, 1);
    }
    box->addWidget(upper);
    box->addSpacing(16);
    lower->setFixedHeight(*std::max_element(m.base.begin(), m.base.end()));
    box->addWidget(lower);
    return card;
}

QWidget *buildLoadingView(const QString &message)
{
    auto *loading = new PageLoading(message);
    loading->setObjectName(QStringLiteral("rankingLoading"));
    return loading;
}

QWidget *buildErrorView(bool dark, const QString &message, const QColor &accent, std::function<void()> retry)
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("rankingError"));
    auto *v = PlainUi::vbox(host);
    v->setContentsMargins(24, 24, 24, 24);
    v->addStretch(1);
    RoundedPanel *card = StatisticsCards::buildGlassCard(dark, 24, 14);
    PlainUi::boxOf(card)->addWidget(
        new GlyphIcon(Icons::error_outline, 64, DesignTokens::error()), 0, Qt::AlignHCenter);
    QLabel *text = PlainUi::label(message, 16, QFont::Medium, DesignTokens::mainText(dark), Qt::AlignCenter, true);
    text->setObjectName(QStringLiteral("errorMessage"));
    PlainUi::boxOf(card)->addWidget(text);
    auto *button = new QPushButton(QStringLiteral("重试"));
    button->setObjectName(QStringLiteral("retryButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                         "padding:8px 28px;font-size:15px;font-weight:600;}")
                              .arg(accent.name(), StatisticsPalette::white().name()));
    QObject::connect(button, &QPushButton::clicked, button, [retry] {
        if (retry)
            retry();
    });
    PlainUi::boxOf(card)->addWidget(button, 0, Qt::AlignHCenter);
    v->addWidget(card);
    v->addStretch(1);
    return host;
}

QWidget *buildEmptyView(bool dark, const QString &message, bool people)
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("rankingEmpty"));
    auto *v = PlainUi::vbox(host);
    v->setContentsMargins(24, 24, 24, 24);
    v->addStretch(1);
    RoundedPanel *card = StatisticsCards::buildGlassCard(dark, 24, 14);
    PlainUi::boxOf(card)->addWidget(
        new GlyphIcon(people ? Icons::people : Icons::emoji_events, 64, StatisticsPalette::lightSlate()), 0,
        Qt::AlignHCenter);
    PlainUi::boxOf(card)->addWidget(
        PlainUi::label(message, 16, QFont::Medium, DesignTokens::secondaryText(dark), Qt::AlignCenter));
    v->addWidget(card);
    v->addStretch(1);
    return host;
}

namespace {
class BottomPin : public QObject {
public:
    BottomPin(QWidget *card, QWidget *host) : QObject(card), m_card(card), m_host(host)
    {
        host->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        return false;
    }

private:
    void place()
    {
        if (!m_card || !m_host)
            return;
        const int h = m_card->sizeHint().height();
        m_card->setGeometry(16, m_host->height() - 16 - h, m_host->width() - 32, h);
        m_card->raise();
    }
    QPointer<QWidget> m_card;
    QPointer<QWidget> m_host;
};
} // namespace

void pinToBottom(QWidget *card, QWidget *host)
{
    // The list scrolls under the card: a see-through fill would mix its rows into the card's.
    if (auto *panel = qobject_cast<RoundedPanel *>(card)) {
        RoundedPanel::Style style = panel->panelStyle();
        style.fill = DesignTokens::cardColor(DesignTokens::isDark());
        style.shadows = DesignTokens::getDynamicShadow(DesignTokens::isDark(), BoxShadowType::standard);
        panel->setPanelStyle(style);
    }
    card->setParent(host);
    new BottomPin(card, host);
    card->show();
}

} // namespace RankingWidgets
