/*
 * Builds a bottom sheet in which the user ticks items of a list, and a coroutine that shows it and
 * hands back the chosen indices. The sheet keeps its choice as a list of indices into its items;
 * taps and the two bulk buttons change that list and then remake the rows, counter and button
 * states from it. Confirming or cancelling only emits a signal, which the coroutine turns into
 * closing the modal layer with or without a value. The coroutine resumes with that answer and
 * gives nullopt for a cancel, an empty choice or no current window.
 */
#include "widgets/brainwash_word_selector_sheet.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_carry.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "widgets/brainwash_word_selector_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *selectorLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    auto *l = new QLabel(text);
    // Plain text keeps a title that contains markup characters from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(l, size, weight);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QPushButton *selectorTextButton(const QString &text)
{
    auto *b = new QPushButton(text);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(b, 14, QFont::Medium);
    return b;
}

// The style sheet carries one colour for every button state, so the grey of a disabled button
// comes from calling this again whenever the enabled state changes.
void selectorTint(QPushButton *b, bool enabled)
{
    b->setEnabled(enabled);
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 4px 8px; }")
            .arg((enabled ? DesignTokens::primary() : BrainwashSelectorPalette::grey()).name()));
}

using SelectorRow = TapArea;

// Cuts to one line with an ellipsis at the label's width.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        TextPaint::draw(
            p, rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
    // A zero minimum width lets the layout make the label narrower than its text; with QLabel's
    // own hint a long text would widen the row instead of being cut.
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height()); }
};

} // namespace

_BrainwashWordSelectorSheet::_BrainwashWordSelectorSheet(
    QString title, QList<BrainwashSelectableItem> items, QSet<int> initiallySelected, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_items(std::move(items))
{
    setObjectName(QStringLiteral("brainwashSelectorSheet"));
    // The rows' faint fills and lines follow a switch like the tokens.
    using Role = ThemeCarry::Role;
    namespace Pal = BrainwashSelectorPalette;
    ThemeCarry::usePairs(this,
        { { Pal::rowFill(false), Pal::rowFill(true), Role::surface },
            { Pal::rowBorder(false), Pal::rowBorder(true), Role::line } });
    // A QSet has no defined order, so the indices are sorted to start from a predictable list.
    // They are not checked against the items here; the caller passes only valid, selectable ones.
    QList<int> first(initiallySelected.cbegin(), initiallySelected.cend());
    std::sort(first.begin(), first.end());
    _selected = first;
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(10);
    // An empty spacer that keeps room for the grab handle; paintEvent draws the handle itself at
    // the same place, so its 40 × 4 size and the top margin of 10 must match the numbers there.
    auto *handle = new QWidget;
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    // Reads the member because the parameter was moved from in the initialiser list.
    titles->addWidget(selectorLabel(m_title, 18, QFont::DemiBold, DesignTokens::mainText(dark)));
    m_count = selectorLabel(QString(), 13, QFont::Normal, DesignTokens::secondaryText(dark));
    m_count->setObjectName(QStringLiteral("selectorCount"));
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    m_all = selectorTextButton(QStringLiteral("全选"));
    m_none = selectorTextButton(QStringLiteral("全不选"));
    header->addWidget(m_all);
    header->addWidget(m_none);
    column->addLayout(header);
    auto *rowsBox = new QWidget;
    m_rows = new QVBoxLayout(rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    // The stretch gives the list all height the header and footer leave, so those two stay in view
    // while the rows scroll.
    column->addWidget(makeTransparentScrollArea(rowsBox), 1);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"));
    m_confirm = new QPushButton(QStringLiteral("确定"));
    for (QPushButton *b : { cancelButton, m_confirm }) {
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
        AppFont::setScaledFont(b, 15, QFont::Medium);
        footer->addWidget(b, 1);
    }
    cancelButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; "
                       "border-radius: 12px; }")
            .arg(DesignTokens::mainText(dark).name(), BrainwashSelectorPalette::rowBorder(dark).name(QColor::HexArgb)));
    column->addLayout(footer);
    connect(m_all, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(m_none, &QPushButton::clicked, this, [this] { clearAll(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    // Has to come last: it fills the counter, tints the buttons and adds rows through members that
    // are created above.
    _rebuild();
}

QList<int> _BrainwashWordSelectorSheet::selectableIndices() const
{
    QList<int> out;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].isSelectable)
            out << i;
    return out;
}

// The total counts selectable items only: with 5 items, one of them not selectable, and 2 chosen,
// it reads 2/4.
QString _BrainwashWordSelectorSheet::countText() const
{
    return QStringLiteral("已选择 %1/%2").arg(_selected.size()).arg(selectableIndices().size());
}

// Stays true when everything is already chosen; it is false only when no item can be chosen.
bool _BrainwashWordSelectorSheet::canSelectAll() const
{
    return !selectableIndices().isEmpty();
}

// Ignores an index that is out of range or not selectable. Newly chosen indices go to the end, so
// the list follows the order of taps: from [1, 4], a tap on 0 gives [1, 4, 0] and a tap on 4 then
// gives [1, 0].
void _BrainwashWordSelectorSheet::toggle(int index)
{
    if (index < 0 || index >= m_items.size() || !m_items[index].isSelectable)
        return;
    if (_selected.contains(index))
        _selected.removeAll(index);
    else
        _selected.append(index);
    _rebuild();
}

void _BrainwashWordSelectorSheet::selectAll()
{
    _selected = selectableIndices();
    _rebuild();
}

void _BrainwashWordSelectorSheet::clearAll()
{
    _selected.clear();
    _rebuild();
}

// Does nothing while the choice is empty, so a confirmed result holds at least one index. The set
// drops the order of taps.
void _BrainwashWordSelectorSheet::confirm()
{
    if (_selected.isEmpty())
        return;
    Q_EMIT finished(QSet<int>(_selected.cbegin(), _selected.cend()));
}

void _BrainwashWordSelectorSheet::cancel()
{
    Q_EMIT finished(std::nullopt);
}

void _BrainwashWordSelectorSheet::_rebuild()
{
    const bool dark = DesignTokens::isDark();
    m_count->setText(countText());
    selectorTint(m_all, canSelectAll());
    selectorTint(m_none, canClear());
    m_confirm->setEnabled(canConfirm());
    m_confirm->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 12px; }")
            .arg(BrainwashSelectorPalette::check().name(),
                (canConfirm() ? DesignTokens::primary() : BrainwashSelectorPalette::grey()).name()));
    // takeAt hands over the layout item, which does not own its widget, so both are released
    // separately. The final stretch has no widget and only its item goes. Widgets go through
    // deleteLater, so old and new rows with equal object names exist side by side until the event
    // loop runs.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const BrainwashSelectableItem &item = m_items[i];
        const bool on = _selected.contains(i);
        auto *row = new SelectorRow;
        row->setObjectName(QStringLiteral("selectorRow%1").arg(i));
        // A plain widget paints a style sheet background only with this attribute.
        row->setAttribute(Qt::WA_StyledBackground);
        QColor fill = on ? DesignTokens::primary() : BrainwashSelectorPalette::rowFill(dark);
        QColor border = on ? DesignTokens::primary() : BrainwashSelectorPalette::rowBorder(dark);
        if (on) {
            fill.setAlphaF(0.1f);
            border.setAlphaF(0.5f);
        }
        // The selector by object name keeps the fill and border off the row's children, and the
        // ARGB form of the colour names keeps the alpha, which the short form would drop.
        row->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                               .arg(row->objectName(), fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(12);
        auto *circle = new QWidget;
        // Half of this side is the 12 px radius used in both styles below, which makes the square
        // a full circle.
        circle->setFixedSize(24, 24);
        circle->setAttribute(Qt::WA_StyledBackground);
        circle->setObjectName(QStringLiteral("selectorCircle"));
        circle->setStyleSheet(on
                ? QStringLiteral("#selectorCircle { background: %1; border-radius: 12px; }")
                      .arg(DesignTokens::primary().name())
                : QStringLiteral(
                    "#selectorCircle { background: transparent; border: 2px solid %1; border-radius: 12px; }")
                      .arg(BrainwashSelectorPalette::grey().name()));
        if (on) {
            auto *c = new QVBoxLayout(circle);
            c->setContentsMargins(0, 0, 0, 0);
            c->addWidget(new GlyphIcon(Icons::check, 16, BrainwashSelectorPalette::check()), 0, Qt::AlignCenter);
        }
        line->addWidget(circle);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QColor main = item.isSelectable ? DesignTokens::mainText(dark) : BrainwashSelectorPalette::grey();
        const QColor second = item.isSelectable ? DesignTokens::secondaryText(dark) : BrainwashSelectorPalette::grey();
        auto *reroror = new ElidedLabel(item.rerororText);
        AppFont::setScaledFont(reroror, 15, on ? QFont::Bold : QFont::Normal);
        QPalette p = reroror->palette();
        p.setColor(QPalette::WindowText, main);
        reroror->setPalette(p);
        texts->addWidget(reroror);
        // An item without this text gets a row of one line instead of an empty second one.
        if (!item.chineseText.isEmpty()) {
            auto *chinese = new ElidedLabel(item.chineseText);
            AppFont::setScaledFont(chinese, 13);
            QPalette q = chinese->palette();
            q.setColor(QPalette::WindowText, second);
            chinese->setPalette(q);
            texts->addWidget(chinese);
        }
        line->addLayout(texts, 1);
        // Other rows get neither the hand cursor nor a tap handler; their grey texts were chosen
        // above.
        if (item.isSelectable) {
            row->setCursor(Qt::PointingHandCursor);
            QPointer<_BrainwashWordSelectorSheet> self(this);
            row->onTap = [self, i] {
                // Rebuilding deletes the row: toggle after its event.
                QTimer::singleShot(0, self, [self, i] {
                    // The sheet is also the timer's context object, so a sheet destroyed before
                    // the timer fires is not called.
                    if (self)
                        self->toggle(i);
                });
            };
        }
        m_rows->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    m_rows->addStretch(1);
}

void _BrainwashWordSelectorSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath path;
    const QRectF r = rect();
    // The shape reaches 24 px below the widget, which puts the lower rounded corners out of sight:
    // at a height of 680 they would start curving at y = 680. Only the top corners look round.
    path.addRoundedRect(r.adjusted(0, 0, 0, 24), 24, 24);
    p.fillPath(path, BrainwashSelectorPalette::sheet(dark));
    p.setPen(Qt::NoPen);
    QColor handle = BrainwashSelectorPalette::grey();
    handle.setAlphaF(0.3f);
    p.setBrush(handle);
    // Centred like the spacer in the column, whose side margins are equal: at a width of 400 the
    // handle starts at x = 180.
    p.drawRoundedRect(QRectF((width() - 40) / 2.0, 10, 40, 4), 2, 2);
}

QCoro::Task<std::optional<QSet<int>>> showBrainwashWordSelectorSheet(
    QSet<int> initiallySelected, QList<BrainwashSelectableItem> items, QString title)
{
    // Keeps only indices the user could have ticked. With 5 items of which number 2 is not
    // selectable, {2, 4, 9} becomes {4}; left in, 2 and 9 would be counted and returned, and no
    // tap could remove them.
    QSet<int> first;
    for (int i : initiallySelected)
        if (i >= 0 && i < items.size() && items[i].isSelectable)
            first.insert(i);
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        co_return std::nullopt;
    auto *sheet = new _BrainwashWordSelectorSheet(title, items, first);
    // The sheet takes 85 % of the window's height, measured once when it opens: 680 for a window
    // 800 high.
    sheet->setFixedHeight(int(window->height() * 0.85));
    QPointer<fw::ModalLayer> modal(window->modalLayer());
    QObject::connect(
        sheet, &_BrainwashWordSelectorSheet::finished, sheet, [modal, sheet](std::optional<QSet<int>> choice) {
            // The layer may be gone by the time the sheet emits, hence the guarded pointer.
            if (!modal)
                return;
            // The choice travels as a QList<int> inside a QVariant, the type the check after the
            // await expects; a cancel closes without a value.
            if (choice)
                modal->close(sheet, QVariant::fromValue(QList<int>(choice->cbegin(), choice->cend())));
            else
                modal->close(sheet);
        });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 1.0;
    QCoro::Task<std::optional<QVariant>> shown = modal->present(sheet, options);
    const std::optional<QVariant> answer = co_await std::move(shown);
    // Covers a sheet closed without an answer as well as an answer of another type; both count as
    // a cancel.
    if (!answer || !answer->canConvert<QList<int>>())
        co_return std::nullopt;
    const QList<int> chosen = answer->value<QList<int>>();
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return QSet<int>(chosen.cbegin(), chosen.cend());
}
