/*
 * Builds the shared widgets of the game screens: text labels, scrolling pages, painted cards, icon
 * squares and modal dialogs. Colours are handed to the widgets as plain values, so a theme switch
 * reaches them only through a followTheme callback that lays them again. showDialog ties most of
 * it together: a Card as the body, labels for the lines, text buttons for the answers and an event
 * filter for Enter. A pressed button's key goes through the modal layer's close call back to the
 * awaiting coroutine, which returns it as a string.
 */
#include "modules/word_games/views/game_ui.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "widgets/transparent_scroll_area.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace GameUi {

void followTheme(QObject *owner, std::function<void(bool dark)> restyle)
{
    // The brightness is read when the theme changes, not at registration, so restyle gets the new
    // value. Callers lay the first colours themselves, as showDialog does.
    ThemeWatch::onThemeChanged(owner, [restyle = std::move(restyle)] { restyle(DesignTokens::isDark()); });
}

QVBoxLayout *scrollingColumn(QWidget *owner)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    content->setAutoFillBackground(false);
    // This layout installs itself on owner, so owner must not have one already: Qt would keep the
    // old layout and refuse this one.
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTransparentScrollArea(content), 1);
    return column;
}

QLabel *label(const QString &text, qreal px, int weight, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Without this Qt guesses the format, and a text holding something like <b> would be read as
    // markup.
    l->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(l, px, weight);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

void Card::setLook(const QColor &fill, const QColor &border, qreal borderWidth, qreal radius)
{
    m_fill = fill;
    m_border = border;
    m_borderWidth = borderWidth;
    m_radius = radius;
    update();
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its outline. With a border of 1 the box moves in by 0.5 on each side, so
    // the stroke is not cut off at the widget's edge.
    const qreal inset = m_borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setBrush(m_fill);
    // A QPen of width 0 still draws a one-pixel line, so a card without a border needs NoPen.
    if (m_borderWidth > 0 && m_border.alpha() > 0)
        p.setPen(QPen(m_border, m_borderWidth));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, m_radius, m_radius);
}

void Card::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even if the pointer has left it; the
    // rect check lets the user cancel by dragging off.
    if (event->button() == Qt::LeftButton && onTap && rect().contains(event->position().toPoint())) {
        // The tap may replace onTap or delete this card, so a copy is run and no member is touched
        // after it.
        const std::function<void()> tap = onTap;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

IconView::IconView(IconName icon, int side, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_colour(colour)
{
    setFixedSize(side, side);
    // Clicks fall through to the widget beneath, so an icon inside a tappable Card leaves the tap
    // to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setIcon(IconName icon, const QColor &colour)
{
    m_icon = icon;
    m_colour = colour;
    update();
}

void IconView::paintEvent(QPaintEvent *)
{
    if (m_icon.isNull())
        return;
    QPainter p(this);
    AppIcon::paint(p, m_icon, QRectF(rect()), m_colour);
}

QPushButton *textButton(const QString &text, const QColor &colour, std::function<void()> onClick)
{
    auto *b = new QPushButton(text);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(AppFont::font(15, QFont::DemiBold));
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 8px 14px; }")
            .arg(colour.name(QColor::HexArgb)));
    QObject::connect(b, &QPushButton::clicked, b, [fn = std::move(onClick)] {
        if (fn)
            fn();
    });
    return b;
}

namespace {

// Enter presses the focused button of a game dialog, else its last one (the way on: "再来一局",
// "下一关", "确认退出"), as the app's other dialogs take it.
class DialogEnterKey : public QObject {
public:
    DialogEnterKey(QWidget *dialog, QList<QPushButton *> buttons) : QObject(dialog), m_buttons(std::move(buttons))
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // Keys a focused child ignores arrive here too, as Qt passes them up to the parent.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || m_buttons.isEmpty())
            return QObject::eventFilter(watched, event);
        auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
        // When the focus is elsewhere or on no button, the last one is taken: with buttons A and B
        // and the focus on the dialog itself, Enter clicks B.
        QPushButton *target = m_buttons.contains(focused) ? focused : m_buttons.last();
        if (target && target->isEnabled())
            target->click();
        // Enter is used up even when the target is disabled, so it does not travel on to the
        // dialog's parents.
        return true;
    }

private:
    QList<QPushButton *> m_buttons;
};

} // namespace

QCoro::Task<std::optional<QString>> showDialog(
    QString title, QStringList lines, QList<DialogButton> buttons, bool dismissible, bool dark)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        co_return std::nullopt;
    auto *body = new Card;
    body->setObjectName(QStringLiteral("gameDialog"));
    auto layCard = [body](bool dark) {
        body->setLook(DesignTokens::cardColor(dark), DesignTokens::getThemeBorderColor(dark), 1, 16);
    };
    layCard(dark);
    followTheme(body, layCard);
    body->setMinimumWidth(300);
    body->setMaximumWidth(420);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(24, 20, 16, 12);
    col->setSpacing(8);
    QLabel *head = label(title, 18, QFont::Bold, DesignTokens::mainText(dark));
    head->setObjectName(QStringLiteral("gameDialogTitle"));
    head->setWordWrap(true);
    col->addWidget(head);
    col->addSpacing(4);
    for (const QString &line : lines) {
        QLabel *l = label(line, 14, QFont::Normal, DesignTokens::mainText(dark));
        l->setObjectName(QStringLiteral("gameDialogLine"));
        l->setWordWrap(true);
        col->addWidget(l);
    }
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    fw::ModalLayer *layer = window->modalLayer();
    // The button callbacks hold guarded pointers: once the layer or the body is gone, a click does
    // nothing.
    QPointer<fw::ModalLayer> guard(layer);
    QPointer<QWidget> self(body);
    QList<QPushButton *> pushButtons;
    for (const DialogButton &button : buttons) {
        QPushButton *b = textButton(button.text, button.colour, [guard, self, key = button.key] {
            if (guard && self)
                guard->close(self, key);
        });
        b->setObjectName(QStringLiteral("gameDialogButton"));
        row->addWidget(b);
        pushButtons.append(b);
    }
    // The dialog takes the keys while it shows (the layer focuses a content that accepts focus).
    body->setFocusPolicy(Qt::StrongFocus);
    new DialogEnterKey(body, pushButtons);
    col->addSpacing(8);
    col->addLayout(row);
    fw::ModalOptions options;
    options.barrierDismissible = dismissible;
    options.backDismissible = dismissible;
    QCoro::Task<std::optional<QVariant>> shown = layer->present(body, options);
    const std::optional<QVariant> result = co_await std::move(shown);
    // A missing or invalid result reads as no answer. A QVariant made from a QString is valid even
    // when the string is empty.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace GameUi
