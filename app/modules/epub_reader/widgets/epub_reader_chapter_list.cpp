#include "modules/epub_reader/widgets/epub_reader_chapter_list.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/epub_reader_view_controller.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int rowInsetX = 24;
constexpr int rowInsetY = 16;
constexpr int rowIconSize = 16;
constexpr int rowIconGap = 8;
constexpr qreal rowTitlePx = 16;
constexpr int rowIndentPerDepth = 16;
constexpr int maxIndentDepth = 4;

int rowIndent(const QModelIndex &index)
{
    return qBound(0, index.data(EpubChapterListModel::DepthRole).toInt(), maxIndentDepth) * rowIndentPerDepth;
}

QColor rowAccent(bool dark)
{
    return dark ? QColor::fromRgba(EpubReaderStyle::white) : DesignTokens::primary();
}

QColor rowNormal(bool dark)
{
    return QColor::fromRgba(dark ? EpubReaderStyle::iconDark : EpubReaderStyle::iconLight);
}

QFont rowTitleFont(bool current)
{
    return AppFont::font(rowTitlePx * AppFont::scale(), current ? QFont::DemiBold : QFont::Normal);
}

/// The title's lines at `width`: at most two, the second ending in an ellipsis when cut.
QStringList rowTitleLines(const QString &title, const QFont &font, qreal width)
{
    QStringList lines;
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(title.mid(line.textStart(), i == 1 ? -1 : line.textLength()));
    }
    layout.endLayout();
    if (lines.size() == 2)
        lines[1] = QFontMetricsF(font).elidedText(lines[1], Qt::ElideRight, width);
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

} // namespace

/// Paints one chapter row; no widget per row.
class EpubChapterRowDelegate : public QStyledItemDelegate {
public:
    explicit EpubChapterRowDelegate(EpubChapterListView *view) : QStyledItemDelegate(view), m_view(view) { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Every row is as tall as the list's longest titles need (see rowLines): the view places
        // the rows without measuring each one, so a book of thousands of chapters opens at once.
        const QFont font = rowTitleFont(true);
        const qreal width = textWidth(option.rect.width() > 0 ? option.rect.width() : m_view->viewport()->width());
        const int lines = m_view->rowLines(width);
        return QSize(
            m_view->viewport()->width(), int(std::ceil(lines * QFontMetricsF(font).lineSpacing())) + 2 * rowInsetY);
    }

    /// The lines the title takes in a row of `width`: one or two.
    static int linesOf(const QString &title, qreal width)
    {
        // Measured in the current row's bolder weight, so a row keeps its height when it becomes
        // or stops being the current one (only its paint changes then). One line unless the title
        // is wider than the row: no layout for the common short title.
        const QFont font = rowTitleFont(true);
        if (QFontMetricsF(font).horizontalAdvance(title) <= width)
            return 1;
        return int(rowTitleLines(title, font, width).size());
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++m_view->m_painted;
        const bool dark = DesignTokens::isDark();
        const bool current = index.data(EpubChapterListModel::CurrentRole).toBool();
        const QColor accent = rowAccent(dark);
        p->save();
        if (current)
            p->fillRect(option.rect, EpubReaderStyle::rgba(accent.rgba(), 0.1));
        const QFont font = rowTitleFont(current);
        p->setFont(font);
        p->setPen(current ? accent : rowNormal(dark));
        const int indent = rowIndent(index);
        const qreal width = textWidth(option.rect.width()) - indent;
        const qreal pitch = QFontMetricsF(font).lineSpacing();
        QStringList lines = rowTitleLines(index.data(Qt::DisplayRole).toString(), font, width);
        // A title longer than the rows were sized for ends on the row's last line.
        const int room = std::max(1, int((option.rect.height() - 2 * rowInsetY + 1) / pitch));
        if (lines.size() > room) {
            const QString rest = lines.mid(room - 1).join(QString());
            lines = lines.mid(0, room - 1);
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
        }
        // A title shorter than the rows were sized for sits in the middle of its row.
        const qreal top
            = option.rect.top() + std::max<qreal>(rowInsetY, (option.rect.height() - lines.size() * pitch) / 2);
        qreal y = top;
        qreal widest = 0;
        for (const QString &line : lines) {
            TextPaint::draw(*p, QRectF(option.rect.left() + rowInsetX + indent, y, width, pitch),
                Qt::AlignLeft | Qt::AlignVCenter, line);
            widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line));
            y += pitch;
        }
        if (current) {
            const QRectF box(option.rect.left() + rowInsetX + indent + std::min(widest, width) + rowIconGap,
                top + (pitch - rowIconSize) / 2, rowIconSize, rowIconSize);
            AppIcon::paint(*p, Icons::bookmark, box, accent);
        }
        p->restore();
    }

private:
    static qreal textWidth(int rowWidth) { return std::max(1, rowWidth - 2 * rowInsetX - rowIconSize - rowIconGap); }

    EpubChapterListView *m_view;
};

EpubChapterListModel::EpubChapterListModel(EpubReaderViewController *controller, QObject *parent)
    : QAbstractListModel(parent), m_controller(controller)
{
    if (!m_controller)
        return;
    m_count = int(m_controller->contents.isEmpty() ? m_controller->chapters.size() : m_controller->contents.size());
    m_current = rowOfCurrentChapter();
    // The contents are set just before the chapters: one reset follows both.
    connect(m_controller->chapters.notifier(), &fw::ObservableNotifier::changed, this, [this] { syncChapters(); });
    connect(m_controller->currentChapterIndex.notifier(), &fw::ObservableNotifier::changed, this,
        [this] { syncCurrent(); });
}

int EpubChapterListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant EpubChapterListModel::data(const QModelIndex &index, int role) const
{
    if (!m_controller || !index.isValid() || index.row() >= m_count)
        return {};
    const bool byContents = !m_controller->contents.isEmpty();
    if (index.row() >= (byContents ? m_controller->contents.size() : m_controller->chapters.size()))
        return {};
    if (role == Qt::DisplayRole)
        return byContents ? m_controller->contents()[index.row()].label
                          : m_controller->chapters()[index.row()].title.value_or(QString());
    if (role == DepthRole)
        return byContents ? m_controller->contents()[index.row()].depth : 0;
    if (role == CurrentRole)
        return index.row() == m_current;
    return {};
}

void EpubChapterListModel::syncChapters()
{
    beginResetModel();
    m_count = !m_controller                ? 0
        : m_controller->contents.isEmpty() ? int(m_controller->chapters.size())
                                           : int(m_controller->contents.size());
    m_current = rowOfCurrentChapter();
    ++m_resets;
    endResetModel();
}

int EpubChapterListModel::rowOfCurrentChapter() const
{
    if (!m_controller)
        return -1;
    const int chapter = m_controller->currentChapterIndex();
    return m_controller->contents.isEmpty() ? chapter : m_controller->contentsRowOfChapter(chapter);
}

void EpubChapterListModel::syncCurrent()
{
    const int before = m_current;
    m_current = rowOfCurrentChapter();
    if (before == m_current)
        return;
    // Only the two rows that change look are painted again.
    for (const int row : { before, m_current })
        if (row >= 0 && row < m_count)
            Q_EMIT dataChanged(index(row), index(row), { CurrentRole });
}

EpubChapterListView::EpubChapterListView(EpubReaderViewController *controller, QWidget *parent)
    : QListView(parent), m_model(new EpubChapterListModel(controller, this))
{
    setObjectName(QStringLiteral("chapterList"));
    setModel(m_model);
    setItemDelegate(new EpubChapterRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    setCursor(Qt::PointingHandCursor);
    // Rows of one size are placed without asking each for its size; painting stays with the rows
    // on screen.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT chapterTapped(index.row());
    });
}

int EpubChapterListView::takePaintedRows()
{
    return std::exchange(m_painted, 0);
}

int EpubChapterListView::takeMeasuredTitles()
{
    return std::exchange(m_measured, 0);
}

int EpubChapterListView::rowLines(qreal width)
{
    const int resets = m_model->resets();
    if (m_linesWidth == width && m_linesResets == resets)
        return m_lines;
    // The titles with the most characters are the ones that may need a second line: measuring a
    // few of them sizes the rows without shaping every title of a long book.
    constexpr int measured = 16;
    const int rows = m_model->rowCount();
    std::vector<std::pair<qsizetype, int>> longest;
    longest.reserve(rows);
    for (int row = 0; row < rows; ++row)
        longest.emplace_back(m_model->index(row).data(Qt::DisplayRole).toString().size(), row);
    const auto cut = longest.begin() + std::min<qsizetype>(measured, qsizetype(longest.size()));
    std::partial_sort(
        longest.begin(), cut, longest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    int lines = 1;
    for (auto it = longest.begin(); it != cut && lines < 2; ++it) {
        ++m_measured;
        lines = std::max(
            lines, EpubChapterRowDelegate::linesOf(m_model->index(it->second).data(Qt::DisplayRole).toString(),
                       width - rowIndent(m_model->index(it->second))));
    }
    m_linesWidth = width;
    m_linesResets = resets;
    m_lines = lines;
    return lines;
}

void EpubChapterListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (!m_scrollPending || viewport()->width() <= 0 || m_model->currentRow() < 0)
        return;
    m_scrollPending = false;
    doItemsLayout();
    scrollTo(m_model->index(m_model->currentRow()), QAbstractItemView::PositionAtCenter);
}
