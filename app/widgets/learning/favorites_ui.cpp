/*
 * Builds the labels, buttons, panels and dialog parts that the favourites screens are put together
 * from. Nothing is kept between calls except a counter for panel names; state such as running,
 * paused or speaking comes in as arguments and is fixed into the widgets, so a change of state
 * needs them built again. `brainwashFrame` gives the column that `brainwashHead` and
 * `brainwashActions` supply content for, and `clearColumn` empties such a column for the next
 * build. Most of the colours are taken from the theme at the moment of building.
 */
#include "widgets/learning/favorites_ui.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace FavoritesUi {

QLabel *label(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Text with tags in it is shown as written instead of being read as rich text.
    l->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(l, size, weight);
    ThemeWatch::followColour(l, QPalette::WindowText, ThemeWatch::textColourOf(colour));
    return l;
}

// The colours go into a style sheet once, when the button is made. An empty `onClick` is allowed
// and gives a button that does nothing.
QPushButton *button(const QString &text, ButtonKind kind, std::function<void()> onClick, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    AppFont::setScaledFont(b, 14, QFont::Medium);
    const bool dark = DesignTokens::isDark();
    // These defaults hold unless a kind overrides them: `outlined` changes only the border and so
    // keeps the primary text on a transparent ground.
    QString fill = QStringLiteral("transparent");
    QString fg = DesignTokens::primary().name();
    QString border = QStringLiteral("transparent");
    switch (kind) {
    case ButtonKind::filled:
        fill = DesignTokens::primary().name();
        fg = FavoritesPalette::onFill().name();
        break;
    case ButtonKind::danger:
        fill = DesignTokens::error().name();
        fg = FavoritesPalette::onFill().name();
        break;
    case ButtonKind::outlined:
        border = DesignTokens::primary().name();
        break;
    case ButtonKind::text:
        fg = DesignTokens::secondaryText(dark).name();
        break;
    case ButtonKind::tinted:
        // The plain `name()` drops the alpha, so translucent colours need the ARGB form.
        fill = FavoritesPalette::tint(FavoritesPalette::grey(), 0.15).name(QColor::HexArgb);
        fg = DesignTokens::mainText(dark).name();
        AppFont::setScaledFont(b, 14, QFont::Normal);
        break;
    }
    const QString disabled = FavoritesPalette::tint(FavoritesPalette::grey(), 0.4).name(QColor::HexArgb);
    // Only filled and danger buttons turn grey when disabled; the other kinds lose their ground
    // and keep just the grey text.
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: "
                       "12px; padding: 6px 16px; } QPushButton:disabled { background: %4; color: %5; "
                       "border-color: transparent; }")
            .arg(fill, fg, border,
                kind == ButtonKind::filled || kind == ButtonKind::danger ? disabled : QStringLiteral("transparent"),
                FavoritesPalette::grey().name()));
    QObject::connect(b, &QPushButton::clicked, b, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    return b;
}

// Returns a widget without a parent; the caller places it.
QWidget *panel(int radius, const QColor &fill, const QColor &border, int borderWidth)
{
    auto *w = new QWidget;
    // A plain QWidget paints a style sheet background only with this attribute.
    w->setAttribute(Qt::WA_StyledBackground);
    static int serial = 0;
    // The style is bound to this name, so the border does not spread to child widgets, and the
    // counter keeps panels apart: the third one is `favPanel3`. Giving a panel another object name
    // would remove its look.
    const QString name = QStringLiteral("favPanel%1").arg(++serial);
    w->setObjectName(name);
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: %5px; }")
                         .arg(name, fill.name(QColor::HexArgb))
                         .arg(borderWidth)
                         .arg(border.name(QColor::HexArgb))
                         .arg(radius));
    return w;
}

// The layout makes `body` a child of the frame, and the frame itself is returned without a parent.
// The width stays between 340 and 400. Closing is left to `onClose`; the frame does not close
// itself.
QWidget *dialogFrame(
    IconName icon, const QColor &iconColour, const QString &title, QWidget *body, std::function<void()> onClose)
{
    const bool dark = DesignTokens::isDark();
    QWidget *frame = panel(20, FavoritesPalette::card(dark), FavoritesPalette::cardBorder(dark));
    frame->setMaximumWidth(400);
    frame->setMinimumWidth(340);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new GlyphIcon(icon, 24, iconColour));
    // The stretch gives the title all spare width and keeps the close button at the right edge.
    header->addWidget(label(title, 18, QFont::DemiBold, DesignTokens::mainText(dark)), 1);
    auto *close = new GlyphButton(Icons::close, 20, DesignTokens::secondaryText(dark), 32);
    QObject::connect(close, &GlyphButton::clicked, frame, [onClose] {
        if (onClose)
            onClose();
    });
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(body);
    return frame;
}

// The tile being spoken inverts its colours: solid `colour` with white text, against a 10 percent
// tint with coloured badge and normal text. It also gets the bold font and the speaker icon.
QWidget *brainwashTile(const QString &badge, const QString &text, const QColor &colour, bool speaking, bool dark)
{
    QWidget *tile = panel(12, speaking ? colour : FavoritesPalette::tint(colour, 0.1), Qt::transparent, 0);
    auto *col = new QVBoxLayout(tile);
    col->setContentsMargins(12, 10, 12, 10);
    auto *top = new QHBoxLayout;
    top->addWidget(label(badge, 12, QFont::DemiBold, speaking ? FavoritesPalette::onFill() : colour));
    top->addStretch(1);
    if (speaking)
        top->addWidget(new GlyphIcon(Icons::volume_up, 14, FavoritesPalette::onFill()));
    col->addLayout(top);
    QLabel *body = label(text, 15, speaking ? QFont::Bold : QFont::Normal,
        speaking ? FavoritesPalette::onFill() : DesignTokens::mainText(dark));
    body->setWordWrap(true);
    // Limits the text to two lines; with a line spacing of 20 the limit is 42. It is measured here
    // because `label` has already set the font.
    body->setMaximumHeight(body->fontMetrics().lineSpacing() * 2 + 2);
    col->addWidget(body);
    return tile;
}

// Does nothing when there is no current window.
void closeOverlay(QWidget *content)
{
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->modalLayer()->close(content);
}

// Styles a dialog that already exists and installs its column, so the dialog must not have a
// layout yet. `objectName` is also the style selector: renaming the dialog later would lose the
// background and border.
QVBoxLayout *brainwashFrame(QWidget *dialog, const QString &objectName, int width)
{
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_StyledBackground);
    const bool dark = DesignTokens::isDark();
    dialog->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 20px; }")
                              .arg(objectName, FavoritesPalette::card(dark).name(QColor::HexArgb),
                                  FavoritesPalette::cardBorder(dark).name(QColor::HexArgb)));
    dialog->setFixedWidth(width);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    return column;
}

// Items taken from a layout belong to the caller, but their widgets still belong to the parent, so
// both are removed here. It looks one level into nested layouts, which fits the rows of
// `brainwashHead` and `brainwashActions`, whose widgets sit directly in the row.
void clearColumn(QVBoxLayout *column)
{
    const auto drop = [](QLayoutItem *item) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deferred, so a button in the column can trigger the clearing from its own click;
            // hiding first takes it off the screen at once.
            w->deleteLater();
        }
    };
    while (QLayoutItem *item = column->takeAt(0)) {
        drop(item);
        if (QLayout *l = item->layout()) {
            // Must come before the row is deleted: deleting a layout does not delete its widgets,
            // and they would stay in the dialog.
            while (QLayoutItem *inner = l->takeAt(0)) {
                drop(inner);
                delete inner;
            }
        }
        delete item;
    }
}

// Without `progress` only the title row is added, with no divider below it.
void brainwashHead(QVBoxLayout *column, const QString &title, QWidget *progress)
{
    const bool dark = DesignTokens::isDark();
    auto *row = new QHBoxLayout;
    row->addWidget(new GlyphIcon(Icons::psychology, 24, DesignTokens::primary()));
    QLabel *text = label(title, 18, QFont::DemiBold, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("brainwashTitle"));
    row->addWidget(text, 1);
    column->addLayout(row);
    if (!progress)
        return;
    column->addWidget(progress);
    // The divider is a panel without radius or border, pressed to a height of 1.
    QWidget *rule = panel(0, DesignTokens::divider(dark), Qt::transparent, 0);
    rule->setFixedHeight(1);
    column->addWidget(rule);
}

// Close is offered in every state. While running, stop and a pause toggle stand at the right;
// otherwise there is only start, disabled while `starting` is set so that a second click has no
// effect.
QHBoxLayout *brainwashActions(const BrainwashActions &a)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QPushButton *close = button(QStringLiteral("关闭"), ButtonKind::text, a.close);
    close->setObjectName(QStringLiteral("brainwashClose"));
    row->addWidget(close);
    row->addStretch(1);
    if (a.running) {
        QPushButton *stop = button(QStringLiteral("停止"), ButtonKind::danger, a.stop);
        stop->setObjectName(QStringLiteral("brainwashStop"));
        row->addWidget(stop);
        // Label, handler and icon all follow `a.paused`: when paused it reads 继续 and calls
        // `a.resume`. They are fixed at this point, so the row has to be built again after a pause
        // or resume.
        QPushButton *toggle = button(a.paused ? QStringLiteral("继续") : QStringLiteral("暂停"), ButtonKind::filled,
            a.paused ? a.resume : a.pause);
        toggle->setIcon(a.paused ? a.playIcon : a.pauseIcon);
        toggle->setObjectName(QStringLiteral("brainwashPauseToggle"));
        row->addWidget(toggle);
    } else {
        QPushButton *start = button(QStringLiteral("开始"), ButtonKind::filled, a.start);
        start->setIcon(a.playIcon);
        start->setObjectName(QStringLiteral("brainwashStart"));
        start->setEnabled(!a.starting);
        row->addWidget(start);
    }
    return row;
}

} // namespace FavoritesUi
