/*
 * Builds the card for one day's record and hands it to the main window's modal layer. `open`
 * creates the dialog and starts its presentation; the constructor lays out the header and then the
 * rows, which `detailRow` makes from the record and the theme flag. Closing by the button goes
 * back through the same modal layer, so the dialog never hides or deletes itself.
 */
#include "modules/statistics/views/day_detail_dialog.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/statistics/views/statistics_palette.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <QPointer>

// `day` is moved into `m_day`, so the body must read `m_day` only. `m_dark` is set before the body
// runs because `detailRow` reads it too.
DayDetailDialog::DayDetailDialog(LearningDayRecordDto day, QWidget *parent)
    : QWidget(parent), m_day(std::move(day)), m_dark(DesignTokens::isDark())
{
    setObjectName(QStringLiteral("dayDetailDialog"));
    setFixedWidth(dialogWidth);
    auto *outer = PlainUi::vbox(this);
    RoundedPanel *card = PlainUi::panel(StatisticsPalette::dialogFill(m_dark), 20, QBoxLayout::TopToBottom,
        QMargins(20, 16, 20, 20), 14, DesignTokens::getThemeBorderColor(m_dark), m_dark ? 1 : 0);
    outer->addWidget(card);
    // The card is bordered in the dark theme only.
    ThemeWatch::onThemeChanged(card, [card] {
        // Asked anew on each change, since `m_dark` keeps the theme the dialog was built in.
        const bool dark = DesignTokens::isDark();
        // Starts from the current style so that whatever is not set below, such as the corner
        // radius, stays as it was.
        RoundedPanel::Style style = card->panelStyle();
        style.fill = StatisticsPalette::dialogFill(dark);
        style.border = DesignTokens::getThemeBorderColor(dark);
        style.borderWidth = dark ? 1 : 0;
        card->setPanelStyle(style);
    });

    auto *head = PlainUi::hbox(nullptr, 8);
    // The stretch of 1 gives the title all spare width and keeps the close button at the right
    // edge.
    head->addWidget(PlainUi::label(QStringLiteral("学习详情"), 18, QFont::Bold, DesignTokens::mainText(m_dark)), 1);
    m_close = new GlyphButton(Icons::close, 22, DesignTokens::secondaryText(m_dark), 36);
    m_close->setObjectName(QStringLiteral("dayDetailClose"));
    head->addWidget(m_close);
    PlainUi::boxOf(card)->addLayout(head);

    const bool learned = m_day.hasLearned;
    PlainUi::boxOf(card)->addWidget(
        detailRow(Icons::calendar_today, QStringLiteral("日期"), m_day.date, DesignTokens::primary(), "dayDate"));
    PlainUi::boxOf(card)->addWidget(detailRow(Icons::book, QStringLiteral("新学复习单词数"),
        QString::number(m_day.wordCount) + QStringLiteral(" 词"), DesignTokens::secondary(), "dayWords"));
    PlainUi::boxOf(card)->addWidget(detailRow(Icons::access_time, QStringLiteral("学习时长"),
        QString::number(m_day.durationMinutes) + QStringLiteral(" 分钟"), DesignTokens::primary(), "dayMinutes"));
    // Icon, text and colour follow `hasLearned` alone, not the figures above: a record with 5
    // words and `hasLearned` false shows "5 词" and still "未学习".
    PlainUi::boxOf(card)->addWidget(detailRow(learned ? Icons::check_circle : Icons::cancel, QStringLiteral("学习状态"),
        learned ? QStringLiteral("已学习") : QStringLiteral("未学习"),
        learned ? StatisticsPalette::successGreen() : StatisticsPalette::lightSlate(), "dayStatus"));

    // The window is looked up at the click, so one that has gone by then makes the click do
    // nothing.
    connect(m_close, &GlyphButton::clicked, this, [this] {
        if (fw::AppWindow *window = fw::AppWindow::current(); window && window->modalLayer())
            window->modalLayer()->close(this);
    });
}

// The row is returned without a parent; the card's layout takes it over when the caller adds it.
// `name` tells the rows apart, as the value label is called "value" in each.
QWidget *DayDetailDialog::detailRow(
    IconName icon, const QString &label, const QString &value, const QColor &colour, const QString &name) const
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *h = PlainUi::hbox(row, 12);
    auto *tile
        = PlainUi::panel(StatisticsPalette::withAlpha(colour, 0.12), 10, QBoxLayout::LeftToRight, QMargins(8, 8, 8, 8));
    PlainUi::boxOf(tile)->addWidget(new GlyphIcon(icon, 20, colour));
    // Centred beside the text, so a text grown with the step does not stretch the square.
    h->addWidget(tile, 0, Qt::AlignVCenter);
    auto *v = PlainUi::vbox(nullptr, 2);
    v->addWidget(PlainUi::label(label, 12, QFont::Normal, DesignTokens::secondaryText(m_dark)));
    QLabel *shown = PlainUi::label(value, 15, QFont::Bold, DesignTokens::mainText(m_dark));
    shown->setObjectName(QStringLiteral("value"));
    v->addWidget(shown);
    h->addLayout(v, 1);
    return row;
}

// Checks for the layer before creating the dialog, so no ownerless widget is left behind on
// failure. True means the presentation was started, not that the dialog has closed.
bool DayDetailDialog::open(const LearningDayRecordDto &day)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer())
        return false;
    fw::ModalOptions options;
    options.barrierDismissible = true;
    fw::fireAndForget(
        window->modalLayer()->present(new DayDetailDialog(day), options), QStringLiteral("DayDetailDialog.open"));
    return true;
}
