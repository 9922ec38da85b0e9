/*
 * Lays out the declension page and keeps its lower half in step with the controller. Typing goes
 * to updateQuery(), while Enter and the button both start analyze(); neither handler touches the
 * result area. The answer comes back through the controller's loading and result observables,
 * whose notifiers run _refresh(), which throws the old result widget away and builds a loader, a
 * result card or a placeholder. The theme notifier runs it too, because those widgets take their
 * colours once, when they are built.
 */
#include "modules/morphology/declension/declension_query_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/morphology/declension/declension_query_controller.h"
#include "modules/morphology/views/morphology_action_button.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "utils/screen_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Parts = MorphologyCardParts;

/// The gradient banner over the field; its colours follow the mode.
class DeclensionHeroBanner : public QWidget {
public:
    DeclensionHeroBanner()
    {
        setMinimumHeight(96);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 18, 20, 18);
        row->setSpacing(14);
        // This child only reserves the space and holds the glyph: 52 less two margins of 12 leaves
        // the 28 of the icon. Its light square is drawn by paintEvent().
        auto *tile = new QWidget;
        tile->setFixedSize(52, 52);
        tile->setObjectName(QStringLiteral("heroTile"));
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(12, 12, 12, 12);
        tileLayout->addWidget(new GlyphIcon(Icons::table_chart, 28, QColor(Qt::white)));
        row->addWidget(tile);
        auto *texts = new QVBoxLayout;
        texts->addWidget(Parts::label(QStringLiteral(u"变格快速查询"), 20, QFont::Bold, QColor(Qt::white)));
        texts->addWidget(Parts::label(
            QStringLiteral(u"输入单词一键生成六格表"), 13, QFont::Normal, withOpacity(QColor(Qt::white), 0.85)));
        row->addLayout(texts, 1);
        // A repaint is enough, since paintEvent() reads the mode and the theme colours anew on
        // every run.
        ThemeWatch::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, dark ? DesignTokens::primary().darker(150) : DesignTokens::primary());
        g.setColorAt(1, dark ? DesignTokens::secondary().darker(170) : DesignTokens::secondary());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 22, 22);
        p.setBrush(withOpacity(QColor(Qt::white), 0.2));
        // Has to land exactly under the child tile: 20 is the row's left margin, 52 the tile's
        // size, and the layout centres the tile vertically. At the minimum height of 96 the square
        // starts at (96 - 52) / 2 = 22.
        p.drawRoundedRect(QRectF(20, (height() - 52) / 2.0, 52, 52), 14, 14);
    }
};

QWidget *declensionPlaceholder()
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("declensionPlaceholder"));
    auto *column = new QVBoxLayout(inner);
    // The equal stretches above and below keep the glyph and text in the middle of whatever height
    // the card gets.
    column->addStretch(1);
    column->addWidget(new GlyphIcon(Icons::table_chart, 72, withOpacity(DesignTokens::secondaryText(dark), 0.3)), 0,
        Qt::AlignHCenter);
    QLabel *text = Parts::label(
        QStringLiteral(u"请输入俄语单词进行变格查询"), 14, QFont::Normal, DesignTokens::secondaryText(dark));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return Parts::solidCard(inner);
}

} // namespace

DeclensionQueryPage::DeclensionQueryPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeclensionQueryPage"));
    // The container hands out a reference, so the controller has to be registered before the page
    // is made. The page keeps a plain pointer and does not delete it.
    m_controller = &fw::Container::instance().find<DeclensionQueryController>();
    auto *centre = framePage<QHBoxLayout>(this, AppBarFactory::standard(QStringLiteral(u"变格查询")));
    m_content = new QWidget;
    // Checked once, at construction; a later change of screen size does not alter the limit.
    if (ScreenUtils::instance().isLargeScreen())
        m_content->setMaximumWidth(maxLargeWidth);
    centre->addWidget(m_content);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(16, 8, 16, 16);
    content->setSpacing(16);
    content->addWidget(new DeclensionHeroBanner);

    auto *searchRow = new QWidget;
    auto *row = new QHBoxLayout(searchRow);
    row->setContentsMargins(16, 6, 6, 6);
    m_field = new QLineEdit;
    m_field->setPlaceholderText(QStringLiteral(u"输入俄语单词（如: студент, красивый）"));
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Reads the mode on every run, so the same function serves the first styling and each theme
    // change. The typed text gets its colour from the style sheet and the hint from the palette,
    // as the sheet's rule does not name the placeholder.
    const auto styleField = [field = m_field.data()] {
        const QColor text = DesignTokens::mainText(DesignTokens::isDark());
        const QColor hint = DesignTokens::secondaryText(DesignTokens::isDark());
        field->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; border: none; color: rgba(%1,%2,%3,1); }")
                .arg(text.red())
                .arg(text.green())
                .arg(text.blue()));
        QPalette pal = field->palette();
        pal.setColor(QPalette::PlaceholderText, hint);
        field->setPalette(pal);
    };
    styleField();
    ThemeWatch::onThemeChanged(m_field, styleField);
    AppFont::setScaledFont(m_field, 15);
    // textEdited fires for the user's edits only; text put in with setText() would not reach the
    // controller this way.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_controller->updateQuery(text); });
    // The field stays usable while a query runs, so Enter can start a second one even when the
    // button shows busy.
    connect(m_field, &QLineEdit::returnPressed, this,
        [this] { fw::fireAndForget(m_controller->analyze(), QStringLiteral("DeclensionQueryPage.submit")); });
    row->addWidget(m_field, 1);
    m_button = new MorphologyActionButton(Icons::search, QStringLiteral(u"查询"), QStringLiteral(u"查询中..."));
    m_button->setObjectName(QStringLiteral("declensionSearchButton"));
    connect(m_button, &QAbstractButton::clicked, this,
        [this] { fw::fireAndForget(m_controller->analyze(), QStringLiteral("DeclensionQueryPage.search")); });
    row->addWidget(m_button);
    content->addWidget(Parts::solidCard(searchRow));

    m_resultSlot = new QVBoxLayout;
    content->addLayout(m_resultSlot, 1);
    // Needs m_button and m_resultSlot, so it comes after both are made. It shows the present state
    // at once, without waiting for a first notification.
    _refresh();
    fw::bindView(this,
        { m_controller->isLoading.notifier(), m_controller->resultValue.notifier(), ThemeWatch::themeNotifier() },
        [this] { _refresh(); });
}

void DeclensionQueryPage::_refresh()
{
    m_button->setBusy(m_controller->isLoadingValue());
    // Emptied before anything is added, so the slot holds one widget at a time.
    Parts::clearSlot(m_resultSlot);
    // Loading is tested before the result, so a table from an earlier query gives way to the
    // loader as soon as a new query runs.
    if (m_controller->isLoadingValue()) {
        m_result = new LoadingAnimation(
            LoadingType::gif, LoadingSize::large, QStringLiteral(u"正在分析变格..."), std::nullopt, true);
        m_result->setObjectName(QStringLiteral("declensionLoading"));
        // m_result points at the animation itself; this holder only centres it and is what the
        // slot receives.
        auto *holder = new QWidget;
        auto *centred = new QVBoxLayout(holder);
        centred->addStretch(1);
        centred->addWidget(m_result, 0, Qt::AlignCenter);
        centred->addStretch(1);
        m_resultSlot->addWidget(holder, 1);
        return;
    }
    m_result = m_controller->result() ? _buildResultCard() : declensionPlaceholder();
    m_resultSlot->addWidget(m_result, 1);
}

QWidget *DeclensionQueryPage::_buildResultCard()
{
    // Call only when the controller holds a result, as _refresh() checks. The reference is used
    // just while the card is built and must not be captured by a handler, since a later query can
    // replace the value behind it.
    const AnalysisData &d = *m_controller->result();
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("declensionResultCard"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(Icons::info, 20, DesignTokens::primary()), 0, Qt::AlignTop);
    const QString dot = QStringLiteral(u" \u00B7 ");
    QLabel *summary = Parts::label(QStringLiteral(u"原型: ") + d.normalForm + dot + QStringLiteral(u"词性: ")
            + d.partOfSpeech + dot + QStringLiteral(u"性: ") + d.gender + dot + QStringLiteral(u"数: ") + d.number,
        14, QFont::Normal, DesignTokens::mainText(dark), true);
    summary->setObjectName(QStringLiteral("declensionSummary"));
    head->addWidget(summary, 1);
    auto *copy = new QPushButton(QStringLiteral(u"复制"));
    copy->setObjectName(QStringLiteral("declensionCopyButton"));
    copy->setIcon(AppIcon::icon(Icons::content_copy, DesignTokens::primary()));
    copy->setFlat(true);
    copy->setCursor(Qt::PointingHandCursor);
    QPalette pal = copy->palette();
    pal.setColor(QPalette::ButtonText, DesignTokens::primary());
    copy->setPalette(pal);
    // Goes through the controller and captures only the page, so the handler keeps no reference to
    // the data shown on this card.
    connect(copy, &QPushButton::clicked, this,
        [this] { fw::fireAndForget(m_controller->copyTable(), QStringLiteral("DeclensionQueryPage.copy")); });
    head->addWidget(copy, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *table = new QWidget;
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    // Without spacing the cells touch, so the borders drawn by neighbouring cells join into
    // unbroken lines.
    grid->setSpacing(0);
    // Row 0 is the heading, followed by the six cases; the loop below styles by position, so the
    // heading has to stay first.
    const QList<QPair<QString, QString>> rows = { { QStringLiteral(u"格"), QStringLiteral(u"形式") },
        { QStringLiteral(u"主格"), d.cases.nominative }, { QStringLiteral(u"生格"), d.cases.genitive },
        { QStringLiteral(u"与格"), d.cases.dative }, { QStringLiteral(u"宾格"), d.cases.accusative },
        { QStringLiteral(u"工具格"), d.cases.instrumental }, { QStringLiteral(u"前置格"), d.cases.prepositional } };
    const QString line = DividerLine::css(dark);
    const QColor band = withOpacity(DesignTokens::primary(), dark ? 0.18 : 0.08);
    // Writes the alpha out as well, with three decimals: an alphaF of 0.08 becomes 0.080, which
    // keeps the heading band translucent.
    const auto css = [](const QColor &c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
    };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 2; ++c) {
            QLabel *cell = Parts::label(c == 0 ? rows[r].first : rows[r].second, 14,
                r == 0 || c == 0 ? QFont::DemiBold : QFont::Normal,
                r == 0 ? DesignTokens::primary() : DesignTokens::mainText(dark), r > 0 && c == 1);
            cell->setObjectName(QStringLiteral("declensionCell"));
            // Cells draw the inner lines only. With seven rows, r = 6 fails r + 1 < 7 and gets a
            // bottom border of 0, and just column 0 has a right border; the outer edge belongs to
            // the frame. %3 stands twice in the text, and the single arg(line) fills both.
            cell->setStyleSheet(
                QStringLiteral("QLabel { padding: 10px 12px; background: %1; border-bottom: %2px solid %3;"
                               " border-right: %4px solid %3; }")
                    .arg(r == 0 ? css(band) : QStringLiteral("transparent"))
                    .arg(r + 1 < rows.size() ? 1 : 0)
                    .arg(line)
                    .arg(c == 0 ? 1 : 0));
            grid->addWidget(cell, r, c);
        }
    }
    // Spare width is shared 1 to 3, so the forms get about three quarters of the table.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    auto *framed = new QWidget;
    framed->setObjectName(QStringLiteral("declensionTableFrame"));
    // Selecting by object name keeps the border off the labels inside.
    framed->setStyleSheet(
        QStringLiteral("#declensionTableFrame { border: 1px solid %1; border-radius: 12px; }").arg(line));
    auto *framedLayout = new QVBoxLayout(framed);
    // Leaves one pixel on each side, so the table does not cover the frame's border.
    framedLayout->setContentsMargins(1, 1, 1, 1);
    framedLayout->addWidget(table);
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    // Lets the frame grow to the viewport's width; otherwise it would stay at its own size and the
    // column stretches would have no spare room to share.
    scroller->setWidgetResizable(true);
    scroller->setWidget(framed);
    // Clears the scroll area and the frame inside its viewport, so the card's own colour shows
    // through.
    scroller->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Only the table scrolls; the summary and copy button sit above it in the column and stay in
    // view.
    column->addWidget(scroller, 1);
    return Parts::solidCard(inner);
}
