/*
 * Shows the gender options as a bottom sheet, grouped under category headings, with a search box
 * above them. Typed text goes to the controller, which holds the options, the loading flag and the
 * selection; changes to these come back through `bindView` and make `rebuildOptions` choose a page
 * of the stack and, if there are options, build a new list. A tapped tile writes its code to the
 * controller and asks to be closed, and `present` connects that request to the window's modal
 * layer. The sheet itself keeps widgets only, no copy of the choice.
 */
#include "modules/mine/profile/views/gender_selection_sheet.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/mine/profile/profile_edit_controller.h"
#include "modules/mine/services/gender_icons.h"
#include "widgets/glyph_icon.h"
#include "widgets/progress_spinner.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

/// One option: icon and name on one line; filled with the primary colour when selected.
class OptionTile : public QAbstractButton {
public:
    // `selected` is fixed at construction, so a tile never changes its look by itself; a new
    // selection shows because the whole list is rebuilt.
    OptionTile(const GenderOptionDto &option, bool selected) : m_option(option), m_selected(selected)
    {
        // `tiles()` finds the tiles by this object name, so the two strings must stay equal.
        setObjectName(QStringLiteral("genderTile"));
        setText(option.name);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool isSelected() const { return m_selected; }
    qint64 code() const { return m_option.code; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QPainterPath shape;
        // The one-pixel inset keeps the antialiased edge of the rounded shape inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const QColor primary = DesignTokens::primary();
        QColor fill = m_selected ? primary : (dark ? Palette::withAlpha(Qt::white, 16) : QColor(Palette::slate100));
        p.fillPath(shape, fill);
        const QColor content = m_selected ? QColor(Qt::white) : DesignTokens::mainText(dark);
        // On a selected tile the icon takes the white content colour, because the primary colour
        // would vanish against the primary fill.
        AppIcon::paint(p, GenderIcons::icon(GenderIcons::fromString(m_option.icon)),
            QRectF(12, (height() - 20) / 2.0, 20, 20), m_selected ? content : primary);
        QFont f = font();
        f.setPixelSize(14);
        f.setBold(m_selected);
        p.setFont(f);
        p.setPen(content);
        // The text starts after the icon: 12 margin + 20 icon + 8 gap = 40. Taking 50 off the
        // width leaves 10 free on the right, so a 160-wide tile has 110 pixels for the name before
        // it is elided.
        const QRectF textBox(40, 0, width() - 50, height());
        TextPaint::draw(p, textBox, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(f).elidedText(m_option.name, Qt::ElideRight, int(textBox.width())));
    }

private:
    GenderOptionDto m_option;
    bool m_selected;
};

/// A 36-pixel tap area with one glyph.
class GlyphTapButton : public QAbstractButton {
public:
    GlyphTapButton(IconName glyph, QColor colour) : m_glyph(glyph), m_colour(std::move(colour))
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        AppIcon::paint(p, m_glyph, QRectF(8, 8, 20, 20), m_colour);
    }

private:
    IconName m_glyph;
    QColor m_colour;
};

// Returns a label without a parent; the layout it is added to gives it one. The colour goes into
// the `WindowText` role, which QLabel uses for its text.
QLabel *genderSelectionSheetLabel(const QString &text, int px, bool bold, const QColor &colour)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

} // namespace

GenderSelectionSheet::GenderSelectionSheet(ProfileEditController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("GenderSelectionSheet"));
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 24);
    column->setSpacing(12);
    auto *handle = new QWidget;
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(DividerLine::css(dark)));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    header->addWidget(genderSelectionSheetLabel(QStringLiteral("选择性别"), 18, true, DesignTokens::mainText(dark)));
    header->addStretch(1);
    auto *close = new GlyphTapButton(Icons::close, DesignTokens::secondaryText(dark));
    close->setObjectName(QStringLiteral("closeSheetButton"));
    connect(close, &QAbstractButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    header->addWidget(close);
    column->addLayout(header);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("genderSearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索性别..."));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(42);
    // The left padding of 36 keeps the text clear of the search icon, which covers x 12 to 30.
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 12px; padding: 0 12px 0 36px;"
                       " font-size: 14px; background: %2; color: %3; }")
            .arg(DividerLine::css(dark), DesignTokens::cardColor(dark).name(), DesignTokens::mainText(dark).name()));
    auto *searchIcon = new GlyphIcon(Icons::search, 18, DesignTokens::secondaryText(dark), m_search);
    // At the minimum height of 42 an 18-pixel icon is centred at y = (42 - 18) / 2 = 12.
    searchIcon->move(12, 12);
    column->addWidget(m_search);

    m_states = new QStackedWidget;
    m_loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressSpinner(32, 3, DesignTokens::primary()), 0, Qt::AlignCenter);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("genderEmptyState"));
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(
        new GlyphIcon(Icons::search_off, 40, DesignTokens::secondaryText(dark)), 0, Qt::AlignHCenter);
    emptyLayout->addWidget(
        genderSelectionSheetLabel(QStringLiteral("未找到相关选项"), 14, false, DesignTokens::secondaryText(dark)), 0,
        Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_states->addWidget(m_loading);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_scroll);
    column->addWidget(m_states, 1);

    if (m_controller) {
        QPointer<ProfileEditController> c(m_controller);
        // Each text change starts a search without waiting for the one before. The keyword
        // parameter is taken by value, so the coroutine keeps its own copy after this handler
        // returns. The guarded pointer covers a controller destroyed while the sheet is still
        // open, as the connection ends only with the sheet or the search box.
        connect(m_search, &QLineEdit::textChanged, this, [c](const QString &text) {
            if (c)
                fw::fireAndForget(c->searchGenderOptions(text), QStringLiteral("GenderSelectionSheet.search"));
        });
        fw::bindView(this,
            { m_controller->genderOptionsByCategory.notifier(), m_controller->isLoadingGenderOptions.notifier(),
                m_controller->selectedGender.notifier() },
            [this] { rebuildOptions(); });
    }
    // Runs outside the block above so that a sheet without a controller still gets a page, the
    // empty state. It must follow the creation of the stack and its pages, which it uses.
    rebuildOptions();
}

// Returns nothing unless the list page is in front: during loading or an empty result the previous
// list still exists behind the other page, and its tiles must not count as shown.
QList<QWidget *> GenderSelectionSheet::tiles() const
{
    QList<QWidget *> out;
    if (!m_list || m_states->currentWidget() != m_scroll)
        return out;
    for (QWidget *w : m_list->findChildren<QWidget *>(QStringLiteral("genderTile")))
        out << w;
    return out;
}

bool GenderSelectionSheet::showsEmptyState() const
{
    return m_states->currentWidget() == m_empty;
}

// The order of the checks matters: loading is tested before emptiness, so a search still running
// over an empty list shows the spinner and not the "未找到相关选项" text.
void GenderSelectionSheet::rebuildOptions()
{
    if (!m_controller) {
        m_states->setCurrentWidget(m_empty);
        return;
    }
    if (m_controller->isLoadingGenderOptions.value()) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    const GenderOptionsByCategory &grouped = m_controller->genderOptionsByCategory.value();
    if (grouped.categories.isEmpty()) {
        m_states->setCurrentWidget(m_empty);
        return;
    }
    m_list = new QWidget;
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 4, 24);
    column->setSpacing(10);
    const int selected = m_controller->selectedGenderCode();
    QPointer<ProfileEditController> c(m_controller);
    for (int i = 0; i < grouped.categories.size(); ++i) {
        column->addWidget(genderSelectionSheetLabel(grouped.categories.at(i), 14, true, DesignTokens::primary()));
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(12);
        // `categories` and `options` are parallel lists: entry i of one belongs to entry i of the
        // other, so `options` needs at least as many entries.
        const QList<GenderOptionDto> &options = grouped.options.at(i);
        for (int k = 0; k < options.size(); ++k) {
            // Every option whose code equals the selection is filled, so a code listed under two
            // categories is marked in both; if no code matches, no tile is filled.
            auto *tile = new OptionTile(options.at(k), options.at(k).code == selected);
            const int code = int(options.at(k).code);
            connect(tile, &QAbstractButton::clicked, this, [this, c, code] {
                if (c)
                    c->selectGenderByCode(code);
                // Emitted even when the controller is gone or the tile was already selected, so a
                // tap always asks for the sheet to close.
                Q_EMIT closeRequested();
            });
            // Fills two columns row by row: options 0 and 1 go in row 0, option 2 starts row 1,
            // and the last of five stands alone on the left of row 2.
            grid->addWidget(tile, k / 2, k % 2);
        }
        column->addLayout(grid);
    }
    column->addStretch(1);
    // The scroll area takes ownership of the new list and deletes the previous one, so pointers to
    // old tiles end here.
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after `setWidget`, which turns automatic background filling on for the widget it
    // receives. With it off, the card colour from `paintEvent` shows through.
    m_list->setAutoFillBackground(false);
    m_states->setCurrentWidget(m_scroll);
}

void GenderSelectionSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF r(rect());
    // Extending the shape 24 pixels below the widget pushes the lower rounded corners out of view:
    // a 600-high sheet draws a shape 624 high, so only the top corners look round.
    shape.addRoundedRect(r.adjusted(0, 0, 0, 24), 24, 24);
    p.fillPath(shape, DesignTokens::cardColor(DesignTokens::isDark()));
}

void GenderSelectionSheet::present(ProfileEditController *controller)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    auto *sheet = new GenderSelectionSheet(controller);
    // The minimum uses the same 0.75 as the height limit below, so the sheet does not shrink when
    // a search leaves few options or none. It is computed once, on opening: a window 800 high
    // gives 600.
    sheet->setMinimumHeight(int(window->height() * 0.75));
    connect(sheet, &GenderSelectionSheet::closeRequested, sheet, [layer, sheet] {
        if (layer)
            layer->close(sheet);
    });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.75;
    // No result is awaited, since the choice has already reached the controller through the tile's
    // click handler.
    fw::fireAndForget(layer->present(sheet, options), QStringLiteral("GenderSelectionSheet.present"));
}
