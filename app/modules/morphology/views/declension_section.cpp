/*
 * Turns one analysis into styled tables whose inflected forms can be tapped. setAnalysisResult()
 * stores the change data and calls _rebuild(); a theme change calls it too, because label colours
 * are fixed when the labels are made. _rebuild() asks DeclensionTables for up to three blocks and
 * passes their tables to _buildTable(), which gets its form cells from
 * _buildModernClickableCell(). A form cell is known by its place in the tables, so a cell whose
 * place is filled again moves into the new content with its new word, while the others are
 * destroyed.
 */
#include "modules/morphology/views/declension_section.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "global/services/morphology/declension_tables.h"
#include "modules/morphology/views/stress_text_cell.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The label comes back without a parent; the layout it is added to gives it one.
QLabel *sectionLabel(const QString &text, qreal px, int weight, const QColor &colour,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, px, weight);
    label->setAlignment(align);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

/// A table with a tinted header band, a hairline under every row but the last and a rounded frame.
class SectionTable : public QWidget {
public:
    // `rowCount` includes the header row: a table with 6 rows of forms passes 7. Zero spacing lets
    // neighbouring rows touch, so a hairline at the bottom of one row is also the border of the
    // next.
    explicit SectionTable(int rowCount) : m_grid(new QGridLayout(this)), m_rows(rowCount)
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(0);
    }
    QGridLayout *grid() const { return m_grid; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        // The half-pixel inset puts the centre of the 1-pixel pen on pixel centres, so the frame
        // stays sharp and is not cut at the widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(frame, 10, 10);
        p.setClipPath(shape);
        const QRect header = m_grid->cellRect(0, 0);
        // QRect::bottom() is the last pixel inside the rectangle, hence the + 1: a header covering
        // y 0 to 35 gets a band 36 high. The clip rounds the band's upper corners.
        p.fillRect(
            QRectF(0, 0, width(), header.bottom() + 1), withOpacity(DesignTokens::primary(), dark ? 0.18 : 0.08));
        p.setPen(QPen(DesignTokens::divider(dark), 1));
        // Stops before the last row, where the frame closes the table. With 7 rows, r runs from 0
        // to 5: one line under the header and five under form rows.
        for (int r = 0; r + 1 < m_rows; ++r) {
            const int y = m_grid->cellRect(r, 0).bottom();
            p.drawLine(QPointF(0, y + 0.5), QPointF(width(), y + 0.5));
        }
        // The clip path runs along the middle of the frame's stroke, so with clipping still on the
        // outer half of the outline would be lost.
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

private:
    QGridLayout *m_grid;
    int m_rows;
};

} // namespace

DeclensionSection::DeclensionSection(std::function<void(const QString &)> onWordTap, QWidget *parent)
    : QWidget(parent), m_onWordTap(std::move(onWordTap)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
}

void DeclensionSection::setOnWordTap(std::function<void(const QString &)> onWordTap)
{
    // No rebuild is needed: the cells call a lambda that reads m_onWordTap at the moment of the
    // tap, so existing cells use the new function too.
    m_onWordTap = std::move(onWordTap);
}

void DeclensionSection::setAnalysisResult(const SmartAnalysisResult &result)
{
    m_changes = result.analysis.comprehensiveChanges;
    _rebuild();
}

// The hash has no order of its own, so m_cellOrder supplies it. A cell destroyed elsewhere reads
// as null through its QPointer and is left out.
QList<StressTextCell *> DeclensionSection::cells() const
{
    QList<StressTextCell *> out;
    for (const QString &key : m_cellOrder) {
        if (StressTextCell *cell = m_cells.value(key))
            out.append(cell);
    }
    return out;
}

void DeclensionSection::_rebuild()
{
    // Empties m_cells while keeping the old cells reachable: _buildModernClickableCell() takes the
    // reusable ones out of `old` and enters them again under the same key.
    QHash<QString, QPointer<StressTextCell>> old = std::exchange(m_cells, {});
    m_cellOrder.clear();
    // Kept cells move to the new content before the old one goes.
    QWidget *previous = m_content;
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    const DeclensionTables tables = m_changes ? DeclensionTables::build(*m_changes) : DeclensionTables();
    m_blank = tables.isEmpty();
    const bool dark = DesignTokens::isDark();
    if (!m_blank) {
        column->addSpacing(6);
        if (tables.showsPolysemyNotice)
            column->addWidget(
                sectionLabel(DeclensionTables::polysemyNotice, 12, QFont::Normal, DesignTokens::secondaryText(dark)));
        int blockIndex = 0;
        for (const std::optional<MorphologyTableBlock> *block : { &tables.noun, &tables.adjective, &tables.verb }) {
            // Counted before the test for a missing block, so the number belongs to the kind of
            // block: adjective tables are always 2, with or without a noun block. Otherwise cells
            // would be matched with places in another block.
            ++blockIndex;
            if (!*block)
                continue;
            column->addWidget(sectionLabel((*block)->heading, 16, QFont::Bold, DesignTokens::mainText(dark)));
            int tableIndex = 0;
            for (const MorphologyTable &table : (*block)->tables) {
                if (!table.title.isEmpty())
                    column->addWidget(
                        sectionLabel(table.title, 14, QFont::DemiBold, DesignTokens::secondaryText(dark)));
                // The start of the cell keys. The second noun table gives "1/1", and its first
                // row, third column then becomes "1/1/0/2".
                const QString place = QStringLiteral("%1/%2").arg(blockIndex).arg(tableIndex++);
                column->addWidget(_buildTable(table, place, old));
            }
        }
    }
    m_layout->addWidget(m_content);
    delete previous;
    // Cells still in `old` were children of the previous content and went with it; their QPointers
    // are then null, and deleting null does nothing.
    for (const QPointer<StressTextCell> &cell : old)
        delete cell.data();
    setVisible(!m_blank);
}

QWidget *DeclensionSection::_buildTable(
    const MorphologyTable &table, const QString &place, QHash<QString, QPointer<StressTextCell>> &old)
{
    auto *view = new SectionTable(int(table.rows.size()) + 1);
    QGridLayout *grid = view->grid();
    const int columns = int(table.headers.size());
    const bool dark = DesignTokens::isDark();
    for (int c = 0; c < columns; ++c) {
        QLabel *head = sectionLabel(table.headers[c], 13, QFont::Bold, DesignTokens::primary(), Qt::AlignCenter);
        head->setContentsMargins(6, 8, 6, 8);
        grid->addWidget(head, 0, c);
        // A scrollable table has fixed column widths and may grow wider than the card; any other
        // shares out the card's width by weight, with 1 for a column that has no weight.
        if (table.scrollable)
            head->setFixedWidth(int(table.scrollableColumnWidth(c, columns)));
        else
            grid->setColumnStretch(c, c < table.weights.size() ? table.weights[c] : 1);
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList &row = table.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            // Column 0 names the row, so it is a plain label and has no key; the first key in a
            // row ends in "/1".
            QWidget *cell = c == 0
                ? sectionLabel(row[c], 13, QFont::Bold, DesignTokens::mainText(dark), Qt::AlignCenter)
                : _buildModernClickableCell(row[c], place + QStringLiteral("/%1/%2").arg(r).arg(c), old);
            cell->setContentsMargins(4, 7, 4, 7);
            if (table.scrollable)
                cell->setFixedWidth(int(table.scrollableColumnWidth(c, int(row.size()))));
            grid->addWidget(cell, r + 1, c);
        }
    }
    if (!table.scrollable)
        return view;
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(view);
    // The table keeps its own width instead of being squeezed into the viewport, which is what
    // makes horizontal scrolling possible.
    scroller->setWidgetResizable(false);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setAutoFillBackground(false);
    view->adjustSize();
    // With the vertical bar off, the whole height has to fit. The 12 pixels are added to the
    // table's hint: 240 gives 252.
    scroller->setFixedHeight(view->sizeHint().height() + 12);
    return scroller;
}

QWidget *DeclensionSection::_buildModernClickableCell(
    const QString &text, const QString &key, QHash<QString, QPointer<StressTextCell>> &old)
{
    // A missing form is not tappable and gets no key. If a form cell stood here before, it stays
    // in `old` and is destroyed with the previous content.
    if (text.isEmpty() || text == QLatin1String("-"))
        return sectionLabel(
            text, 14, QFont::Normal, DesignTokens::secondaryText(DesignTokens::isDark()), Qt::AlignCenter);
    // take() also removes the entry, so the cell is no longer among the leftovers; an unknown key
    // yields null and a new cell is made.
    StressTextCell *cell = old.take(key);
    if (cell)
        cell->setWord(text);
    else
        cell = new StressTextCell(text, [this](const QString &word) {
            if (m_onWordTap)
                m_onWordTap(word);
        });
    m_cells.insert(key, cell);
    m_cellOrder.append(key);
    return cell;
}
