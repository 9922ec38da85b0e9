/*
 * Builds the complete view once, in the constructor: an optional app bar, then a scrollable page
 * with a card that holds the icon tile, title, subtitle and buttons. What appears comes from
 * Params, and small resolver methods fall back to a default chosen by the type where a field is
 * unset. forReason prepares such Params for a given reason, and the caller adds its own onBack
 * before constructing the view. Each button keeps a copy of its callback from the moment it is
 * built.
 */
#include "modules/learning_run/learning_empty_state.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/learning_run/learning_empty_state_palette.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// The translucent card holding the empty state's content.
class EmptyStateCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The shadow is filled first so that the card covers most of it. Its top edge lies 4 px and
    // its bottom edge 3 px lower than the card's, which leaves a thin strip visible below. The
    // card's own insets reserve the room for this inside the widget, since painting is clipped to
    // its rectangle. The dark theme draws no shadow.
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = DesignTokens::isDark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 24, 24);
        if (!dark) {
            QPainterPath shadow;
            shadow.addRoundedRect(QRectF(rect()).adjusted(4, 8, -4, -1), 24, 24);
            painter.fillPath(shadow, EmptyStatePalette::lightShadow());
        }
        painter.fillPath(path, dark ? EmptyStatePalette::darkCard() : EmptyStatePalette::lightCard());
    }
};

/// A rounded square tinted with its colour, the icon in that colour.
class EmptyStateIconTile : public QWidget {
public:
    // The size is fixed here and the painting scales from it: a side of 88 gives a corner radius
    // of 24.64 and an icon of 48.4, placed 19.8 from each edge.
    EmptyStateIconTile(IconName icon, QColor colour, int side, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_colour(colour)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), width() * 0.28, width() * 0.28);
        painter.fillPath(path, withOpacity(m_colour, 0.15));
        const double icon = width() * 0.55;
        AppIcon::paint(painter, m_icon, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), m_colour);
    }

private:
    IconName m_icon;
    QColor m_colour;
};

// Colours are written as #AARRGGBB so that their alpha survives in the style sheet; a transparent
// background needs this. An invalid QColor as `border` means no border and yields "none", while a
// valid one gives a 1.5px solid line.
QString emptyStateButtonStyle(const QColor &background, const QColor &text, const QColor &border)
{
    return QStringLiteral(
        "QPushButton { background: %1; color: %2; border: %3; border-radius: 14px; padding: 0 18px; }")
        .arg(background.name(QColor::HexArgb), text.name(QColor::HexArgb),
            border.isValid() ? QStringLiteral("1.5px solid %1").arg(border.name(QColor::HexArgb))
                             : QStringLiteral("none"));
}

// The colour is passed as a token function, such as &DesignTokens::mainText, rather than as a
// computed value, so ThemeWatch can ask for it again instead of holding one fixed colour.
QLabel *emptyStateLabel(const QString &text, qreal pixels, int weight, ThemeWatch::TokenColour colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(label, pixels, weight);
    ThemeWatch::followColour(label, QPalette::WindowText, std::move(colour));
    return label;
}

} // namespace

// Fills in what depends on the reason and leaves onBack empty, so the buttons that use it do
// nothing until the caller sets it. Title and subtitle are set for every listed reason, which
// means an empty text in `texts` is shown as empty and does not bring back the type's default. The
// icon set here reaches the app bar directly, but the tile takes it only once the caller also
// supplies colours.
LearningEmptyState::Params LearningEmptyState::forReason(LearningEmptyReason reason, const ReasonTexts &texts)
{
    Params params;
    const auto use = [&params](const ReasonTexts::Pair &pair, EmptyStateType type, IconName icon) {
        params.type = type;
        params.title = pair.title;
        params.subtitle = pair.subtitle;
        params.icon = icon;
    };
    switch (reason) {
    case LearningEmptyReason::dailyGoalCompleted:
        use(texts.goalReached, EmptyStateType::completed, Icons::flag);
        params.primaryButtonText = QStringLiteral("先去复习");
        params.primaryButtonIcon = Icons::home;
        // Setting this callback is what makes the adjust button appear, because _buildActions
        // tests it. The click handler is a plain function and can't await the navigation, so that
        // is handed to fireAndForget.
        params.onAdjustTarget = [] {
            fw::fireAndForget(
                fw::Navigator::instance().toNamed(Routes::studySettings), QStringLiteral("LearningEmptyState"));
        };
        break;
    case LearningEmptyReason::noReviewContent:
        use(texts.noReview, EmptyStateType::noReview, Icons::calendar_today);
        break;
    case LearningEmptyReason::noLearningContent:
        use(texts.noContent, EmptyStateType::noContent, Icons::menu_book);
        break;
    // A failed load shares the noContent type and therefore its buttons, primary and return; just
    // the texts and the icon tell it apart.
    case LearningEmptyReason::unknown:
        use(texts.failed, EmptyStateType::noContent, Icons::wifi_off);
        break;
    }
    return params;
}

// The texts, icon and buttons are resolved here a single time, so showing another state takes a
// new widget. Building the actions also fills m_buttons, which is empty before that.
LearningEmptyState::LearningEmptyState(Params params, QWidget *parent) : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("LearningEmptyState"));
    setAttribute(Qt::WA_TranslucentBackground); // the creator's background shows through
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    if (m_params.showAppBar)
        page->addWidget(_buildAppBar());

    auto *body = new QWidget;
    auto *centring = new QVBoxLayout(body);
    centring->setContentsMargins(24, 24, 24, 24);
    auto *card = new EmptyStateCard(body);
    // At full width the side margins of 32 leave 416 px for the wrapped texts; in a narrower
    // window the card shrinks with the page.
    card->setMaximumWidth(480);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 36, 32, 32);
    column->setSpacing(0);
    column->addWidget(_buildIcon(), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    QLabel *title = emptyStateLabel(titleText(), 22, QFont::Bold, &DesignTokens::mainText, card);
    title->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(title);
    column->addSpacing(14);
    QLabel *subtitle = emptyStateLabel(_getSubtitle(), 15, QFont::Normal, &DesignTokens::secondaryText, card);
    subtitle->setObjectName(QStringLiteral("emptySubtitle"));
    column->addWidget(subtitle);
    column->addSpacing(28);
    column->addWidget(_buildActions());
    // Equal stretches above and below centre the card vertically while there is spare height. When
    // the content is taller than the view they shrink to nothing and the scroll area takes over.
    centring->addStretch(1);
    centring->addWidget(card, 0, Qt::AlignHCenter);
    centring->addStretch(1);
    page->addWidget(makeTransparentScrollArea(body), 1);
}

// The switch has no default case, so a compiler can warn when a new type is added without a text.
// The return after it is reached only for a value outside the enum. The other default methods
// follow the same pattern.
QString LearningEmptyState::defaultTitle(EmptyStateType type)
{
    switch (type) {
    case EmptyStateType::completed:
        return QStringLiteral("🎉 学习完成！");
    case EmptyStateType::noContent:
        return QStringLiteral("📚 暂无学习内容");
    case EmptyStateType::noReview:
        return QStringLiteral("✨ 暂无复习内容");
    }
    return {};
}

// isReview changes a single word of the completed text, 复习 or 学习; the other two types ignore it.
QString LearningEmptyState::defaultSubtitle(EmptyStateType type, bool isReview)
{
    switch (type) {
    case EmptyStateType::completed:
        return QStringLiteral("恭喜你完成了本次") + (isReview ? QStringLiteral("复习") : QStringLiteral("学习"))
            + QStringLiteral("！\n\n继续保持，可以进行复习巩固记忆哦~");
    case EmptyStateType::noContent:
        return QStringLiteral("当前词书暂时没有新的学习内容\n\n你可以学习其它词书，或者复习已学内容");
    case EmptyStateType::noReview:
        return QStringLiteral("目前没有需要复习的单词\n\n所有单词都记得很牢固，继续保持！");
    }
    return {};
}

QString LearningEmptyState::defaultAppBarTitle(EmptyStateType type)
{
    switch (type) {
    case EmptyStateType::completed:
        return QStringLiteral("学习完成");
    case EmptyStateType::noContent:
        return QStringLiteral("暂无内容");
    case EmptyStateType::noReview:
        return QStringLiteral("暂无复习");
    }
    return {};
}

IconName LearningEmptyState::defaultIcon(EmptyStateType type)
{
    switch (type) {
    case EmptyStateType::completed:
        return Icons::flag;
    case EmptyStateType::noContent:
        return Icons::menu_book;
    case EmptyStateType::noReview:
        return Icons::check_circle_outline;
    }
    return Icons::flag;
}

QColor LearningEmptyState::defaultColour(EmptyStateType type)
{
    switch (type) {
    case EmptyStateType::completed:
        return DesignTokens::primary();
    case EmptyStateType::noContent:
        return EmptyStatePalette::coral();
    case EmptyStateType::noReview:
        return EmptyStatePalette::teal();
    }
    return DesignTokens::primary();
}

// Only an unset title falls back to the default; a title set to an empty string stays empty. The
// subtitle and app bar title resolve in the same way.
QString LearningEmptyState::titleText() const
{
    return m_params.title.value_or(defaultTitle(m_params.type));
}

QString LearningEmptyState::_getSubtitle() const
{
    return m_params.subtitle.value_or(defaultSubtitle(m_params.type, m_params.isReview));
}

QString LearningEmptyState::appBarTitleText() const
{
    return m_params.appBarTitle.value_or(defaultAppBarTitle(m_params.type));
}

IconName LearningEmptyState::tileIcon() const
{
    // The custom icon and colour go together; either alone leaves the type's own.
    return m_params.icon && !m_params.colors.isEmpty() ? *m_params.icon : defaultIcon(m_params.type);
}

// This must test the same condition as tileIcon, or the tile could pair a custom icon with a
// default colour. Only the first entry of `colors` is used.
QColor LearningEmptyState::tileColour() const
{
    return m_params.icon && !m_params.colors.isEmpty() ? m_params.colors.first() : defaultColour(m_params.type);
}

// Unlike the tile, the app bar needs no colours to take the custom icon. With forReason's
// noReviewContent and no colours, the bar shows calendar_today while the tile shows
// check_circle_outline in teal.
IconName LearningEmptyState::appBarIcon() const
{
    return m_params.icon.value_or(defaultIcon(m_params.type));
}

QWidget *LearningEmptyState::_buildAppBar()
{
    auto *tile = new QPushButton;
    tile->setObjectName(QStringLiteral("emptyAppBarTile"));
    tile->setFixedSize(36, 36);
    tile->setIcon(AppIcon::icon(appBarIcon(), EmptyStatePalette::white()));
    tile->setIconSize(QSize(20, 20));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }")
                            .arg(DesignTokens::primary().name(QColor::HexArgb)));
    // The callback is copied, so the handler doesn't read m_params later. It may be empty, and
    // calling an empty std::function throws, hence the test before the call. The tile and the app
    // bar itself receive the same callback, and the tile is not listed in m_buttons.
    const auto back = m_params.onBack;
    connect(tile, &QPushButton::clicked, this, [back] {
        if (back)
            back();
    });
    return AppBarFactory::standard(appBarTitleText(), {}, nullptr, tile, back);
}

QWidget *LearningEmptyState::_buildIcon()
{
    return new EmptyStateIconTile(tileIcon(), tileColour(), 88, this);
}

// The type decides the set: completed gets the primary button, noContent gets primary and return,
// noReview gets return alone. The adjust button joins the first two when its callback is set. Each
// builder appends to m_buttons, so the order of these calls must stay the visual order from top to
// bottom.
QWidget *LearningEmptyState::_buildActions()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const bool main = m_params.type == EmptyStateType::completed || m_params.type == EmptyStateType::noContent;
    if (main)
        layout->addWidget(_buildPrimaryButton());
    if (main && m_params.onAdjustTarget)
        layout->addWidget(_buildAdjustTargetButton());
    if (m_params.type == EmptyStateType::noContent || m_params.type == EmptyStateType::noReview)
        layout->addWidget(_buildReturnButton(), 0, Qt::AlignHCenter);
    return box;
}

// A click runs onBack, the same callback as the return button, so whatever the label promises has
// to be carried out by the creator's callback. Text and icon fall back to 先去复习 and the home icon
// when unset.
QPushButton *LearningEmptyState::_buildPrimaryButton()
{
    auto *button = new QPushButton(m_params.primaryButtonText.value_or(QStringLiteral("先去复习")));
    button->setObjectName(QStringLiteral("emptyPrimary"));
    button->setIcon(AppIcon::icon(m_params.primaryButtonIcon.value_or(Icons::home), EmptyStatePalette::white()));
    button->setMinimumHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(button, 16, QFont::Bold);
    button->setStyleSheet(emptyStateButtonStyle(DesignTokens::primary(), EmptyStatePalette::white(), QColor()));
    const auto back = m_params.onBack;
    connect(button, &QPushButton::clicked, this, [back] {
        if (back)
            back();
    });
    m_buttons.append(button);
    return button;
}

QPushButton *LearningEmptyState::_buildAdjustTargetButton()
{
    auto *button = new QPushButton(QStringLiteral("去调整目标"));
    button->setObjectName(QStringLiteral("emptyAdjust"));
    button->setIcon(AppIcon::icon(Icons::settings, DesignTokens::primary()));
    button->setMinimumHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(button, 15, QFont::DemiBold);
    // The transparent fill with a border in the primary colour ranks this button below the filled
    // one; the return button goes a step further and has no border either.
    button->setStyleSheet(
        emptyStateButtonStyle(QColor(Qt::transparent), DesignTokens::primary(), DesignTokens::primary()));
    const auto adjust = m_params.onAdjustTarget;
    connect(button, &QPushButton::clicked, this, [adjust] {
        if (adjust)
            adjust();
    });
    m_buttons.append(button);
    return button;
}

QPushButton *LearningEmptyState::_buildReturnButton()
{
    auto *button = new QPushButton(QStringLiteral("返回"));
    button->setObjectName(QStringLiteral("emptyReturn"));
    button->setIcon(AppIcon::icon(Icons::arrow_back, DesignTokens::primary()));
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(button, 15, QFont::Medium);
    button->setStyleSheet(emptyStateButtonStyle(QColor(Qt::transparent), DesignTokens::primary(), QColor()));
    const auto back = m_params.onBack;
    connect(button, &QPushButton::clicked, this, [back] {
        if (back)
            back();
    });
    m_buttons.append(button);
    return button;
}
