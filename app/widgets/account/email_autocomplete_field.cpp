/*
 * Wraps a frameless line edit and floats a list of completed addresses under it. A text or
 * selection change recomputes the suggestions, then either creates, refills and places the list or
 * removes it; focus changes and key presses arrive through the event filter. The list is a child
 * of the top-level window, not of the field, so it can lie over neighbouring widgets, and the same
 * filter on the field's ancestors lets it follow when one of them moves. A generation counter
 * keeps an outdated delayed removal from taking away a list that is in use again.
 */
#include "widgets/account/email_autocomplete_field.h"

#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/clock.h"
#include "widgets/account/text_input_controller.h"
#include "widgets/outside_text.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

namespace {

// Drawn at twice the list's 16-pixel icon size, so it stays sharp on a screen with a device pixel
// ratio of 2.
QIcon atIcon(const QColor &colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    TextPaint::draw(p, pixmap.rect(), Qt::AlignCenter, QStringLiteral("@"));
    return QIcon(pixmap);
}

} // namespace

EmailAutocompleteField::EmailAutocompleteField(TextInputController *controller, const QString &hintText, Style style,
                                               QStringList domains, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_domains(std::move(domains))
{
    setObjectName(QStringLiteral("EmailAutocompleteField"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("emailInput"));
    m_input->setPlaceholderText(hintText);
    m_input->setFrame(false);
    m_input->setFont(style.textFont);
    m_input->setTextMargins(style.contentPadding);
    m_input->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QPalette pal = m_input->palette();
    pal.setColor(QPalette::PlaceholderText, style.hintColor);
    pal.setColor(QPalette::Base, Qt::transparent);
    m_input->setPalette(pal);
    ThemeWatch::followColour(m_input, QPalette::Text, ThemeWatch::textColourOf(style.textColor));
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    layout->addWidget(m_input);

    // Bound before textChanged is connected, so text the controller already holds fills the input
    // without running _onTextChanged.
    if (m_controller)
        m_controller->bind(m_input);
    connect(m_input, &QLineEdit::textChanged, this, [this] { _onTextChanged(); });
    connect(m_input, &QLineEdit::selectionChanged, this, [this] { _onTextChanged(); });
    m_input->installEventFilter(this);
    _watchAncestors();
}

EmailAutocompleteField::~EmailAutocompleteField()
{
    // The list belongs to the window around the field, so it would otherwise outlive the field.
    _removeOverlay();
}

QStringList EmailAutocompleteField::suggestionsFor(const QString &text, const QStringList &domains)
{
    QStringList out;
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() == 1) {
        for (const QString &domain : domains)
            out << text + QLatin1Char('@') + domain;
        return out;
    }
    const QString local = parts.first();
    const QString typed = parts.last().toLower();
    for (const QString &domain : domains) {
        if (domain.toLower().startsWith(typed))
            out << local + QLatin1Char('@') + domain;
    }
    if (out.isEmpty()) {
        for (const QString &domain : domains)
            out << local + QLatin1Char('@') + domain;
    }
    return out;
}

bool EmailAutocompleteField::isCompleteAddress(const QString &text, const QStringList &domains)
{
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() != 2 || parts.first().isEmpty() || parts.last().isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.isSpace())
            return false;
    }
    const QString domain = parts.last().toLower();
    bool continued = false;
    for (const QString &known : domains) {
        const QString lower = known.toLower();
        if (lower == domain)
            return true;
        continued = continued || lower.startsWith(domain);
    }
    const qsizetype dot = domain.lastIndexOf(QLatin1Char('.'));
    return !continued && dot > 0 && domain.size() - dot - 1 >= 2;
}

QStringList EmailAutocompleteField::shownSuggestions() const
{
    QStringList out;
    if (!m_list)
        return out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->data(Qt::UserRole).toString();
    return out;
}

void EmailAutocompleteField::chooseSuggestion(int row)
{
    // A copy, because setText below runs _onTextChanged, which can remove the list and clear
    // m_list before this method is done.
    const QStringList shown = shownSuggestions();
    if (row < 0 || row >= shown.size())
        return;
    m_input->setText(shown.at(row));
    m_input->setCursorPosition(int(m_input->text().size()));
    m_input->deselect();
    // Needed for an address that isCompleteAddress turns down, such as one with a space in the
    // local part: there _onTextChanged refills the list instead of removing it.
    _removeOverlay();
    m_input->clearFocus();
}

void EmailAutocompleteField::_onTextChanged()
{
    const QString text = m_input->text().trimmed();
    // Text that arrives without the focus, for instance from the controller, empties the
    // suggestions too, so gaining the focus alone does not open a list for it.
    if (text.isEmpty() || !m_input->hasFocus() || isCompleteAddress(text, m_domains)) {
        _suggestions.set({});
        _removeOverlay();
        return;
    }
    _suggestions.set(suggestionsFor(text, m_domains));
    _maybeShowOverlay();
}

void EmailAutocompleteField::_onFocusChanged(bool hasFocus)
{
    if (hasFocus) {
        ++m_focusGeneration;
        _maybeShowOverlay();
        return;
    }
    // Hidden at once, so a click meant for the field below reaches it; the list itself goes a
    // little later, and a return of the focus meanwhile shows it again.
    if (_overlayEntry)
        _overlayEntry->hide();
    // Gaining and losing the focus both raise the counter, so a timer acts only for the latest
    // change. If a loss at 0 ms takes 5, a return at 100 ms takes 6 and a second loss at 150 ms
    // takes 7, the timer due at 200 ms does nothing and the one due at 350 ms removes the list.
    const quint64 generation = ++m_focusGeneration;
    fw::Clock::instance().singleShot(focusLossDelayMs, this, [this, generation] {
        if (generation == m_focusGeneration && !m_input->hasFocus())
            _removeOverlay();
    });
}

void EmailAutocompleteField::_maybeShowOverlay()
{
    if (!m_input->hasFocus())
        return;
    if (_suggestions.isEmpty()) {
        _removeOverlay();
        return;
    }
    if (!_overlayEntry)
        _overlayEntry = _createOverlayEntry();
    _rebuildOverlay();
}

QFrame *EmailAutocompleteField::_createOverlayEntry()
{
    // Parented to the window, since a child of the field would be clipped to the field's own
    // rectangle.
    QWidget *host = window();
    auto *frame = new QFrame(host);
    frame->setObjectName(QStringLiteral("emailSuggestions"));
    // Frame and list both refuse the focus, so a click on a row leaves it in the input. Otherwise
    // the focus loss would hide the list before itemClicked arrived.
    frame->setFocusPolicy(Qt::NoFocus);
    const bool dark = DesignTokens::isDark();
    frame->setStyleSheet(
        QStringLiteral("QFrame#emailSuggestions { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(DesignTokens::cardColor(dark).name(), DividerLine::css(dark)));
    auto *shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(Palette::withAlpha(Qt::black, 40));
    frame->setGraphicsEffect(shadow);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list = new QListWidget(frame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setIconSize(QSize(16, 16));
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: %1; }"
                                         "QListWidget::item { padding: 8px 6px; border-bottom: 1px solid %2; }"
                                         "QListWidget::item:hover { background: %3; }")
                              .arg(DesignTokens::mainText(dark).name(), DividerLine::css(dark),
                                  withOpacity(DesignTokens::primary(), 0.08).name(QColor::HexArgb)));
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseSuggestion(m_list->row(item)); });
    // The width measured now is kept until the list goes (0 before the first layout).
    m_overlayWidth = m_input->isVisible() ? width() : 0;
    frame->show();
    frame->raise();
    return frame;
}

void EmailAutocompleteField::_rebuildOverlay()
{
    if (!_overlayEntry || !m_list)
        return;
    // Clearing also drops the current row, so after more typing Enter goes to the input again
    // until an arrow key picks a row.
    m_list->clear();
    const QIcon icon = atIcon(DesignTokens::primary());
    const QStringList &all = _suggestions.value();
    for (int i = 0; i < std::min<int>(shownLimit, int(all.size())); ++i) {
        auto *item = new QListWidgetItem(icon, all.at(i), m_list);
        // shownSuggestions reads the address back from this role, and chooseSuggestion relies on
        // it.
        item->setData(Qt::UserRole, all.at(i));
        item->setToolTip(OutsideText::toolTip(all.at(i)));
    }
    _placeOverlay();
}

void EmailAutocompleteField::_placeOverlay()
{
    if (!_overlayEntry)
        return;
    QWidget *host = _overlayEntry->parentWidget();
    if (!host || !isVisible()) {
        _overlayEntry->hide();
        return;
    }
    const int fieldHeight = height() > 0 ? height() : 56;
    const QPoint topLeft = mapTo(host, QPoint(0, fieldHeight + overlayGap));
    const int rowHeight = m_list->count() > 0 ? std::max(m_list->sizeHintForRow(0), 20) : 36;
    // The 12 covers the layout's margins of 4 above and below, with 4 to spare. Three rows of 30
    // give 102; eight would give 252 and are cut to 240, so the list scrolls.
    const int height = std::min(overlayMaxHeight, rowHeight * int(m_list->count()) + 12);
    _overlayEntry->setGeometry(topLeft.x(), topLeft.y(), m_overlayWidth > 0 ? m_overlayWidth : width(), height);
    if (!m_input->hasFocus())
        return; // a list waiting to go stays hidden
    _overlayEntry->show();
    _overlayEntry->raise();
}

void EmailAutocompleteField::_removeOverlay()
{
    if (_overlayEntry) {
        _overlayEntry->hide();
        // Deferred because the call may come from the list's own itemClicked signal, where
        // deleting the sender at once would pull it away mid-emission. Both pointers are cleared
        // now, so the next change builds a new list.
        _overlayEntry->deleteLater();
    }
    _overlayEntry = nullptr;
    m_list = nullptr;
}

// Runs again on each show and reparenting, since the chain of parents may have changed. Installing
// the same filter twice on one object does not make it run twice, so repeating the walk is fine.
void EmailAutocompleteField::_watchAncestors()
{
    for (QWidget *w = this; w; w = w->parentWidget())
        w->installEventFilter(this);
}

// Returns true when the key was used up and must not reach the input. While the list is hidden or
// empty, every key is left to the input.
bool EmailAutocompleteField::_handleKey(int key)
{
    if (!_overlayEntry || !_overlayEntry->isVisible() || !m_list || m_list->count() == 0)
        return false;
    switch (key) {
    case Qt::Key_Escape:
        _removeOverlay();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int count = m_list->count();
        const int row = m_list->currentRow();
        // Wraps at both ends. With three rows, Down goes from none to 0 and from 2 to (2 + 1) % 3
        // = 0; Up goes from none or 0 to 2.
        const int next = key == Qt::Key_Down ? (row < 0 ? 0 : (row + 1) % count) : (row <= 0 ? count - 1 : row - 1);
        m_list->setCurrentRow(next);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no row picked, Enter is passed on, so the input can still emit returnPressed.
        if (m_list->currentRow() < 0)
            return false;
        chooseSuggestion(m_list->currentRow());
        return true;
    default:
        return false;
    }
}

bool EmailAutocompleteField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The keypad's Enter carries KeypadModifier, so that flag is ignored; with Shift, Ctrl
            // or Alt held the key stays with the input.
            if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && _handleKey(key->key()))
                return true;
        }
        if (event->type() == QEvent::FocusIn)
            _onFocusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            _onFocusChanged(false);
    }
    switch (event->type()) {
    case QEvent::Show:
        if (watched == this)
            _watchAncestors();
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
        if (_overlayEntry && watched != _overlayEntry)
            _placeOverlay();
        break;
    case QEvent::ParentChange:
        if (watched == this)
            _watchAncestors();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
