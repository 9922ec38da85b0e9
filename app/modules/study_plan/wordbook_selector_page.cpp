/*
 * Shows the bottom sheet in which the user picks a learning mode, a data source and a wordbook,
 * and returns the choice as a map. show() registers the controller, presents the page in the
 * window's modal layer, waits for it to close and then removes the controller. Option taps go to
 * the controller, and the buttons follow its observables, not the click itself. Changes to the
 * books or the loading state replace the lower part of the page. A tap on a card emits the map
 * that closes the sheet.
 */
#include "modules/study_plan/wordbook_selector_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/study_plan/wordbook_cover.h"
#include "widgets/custom_btn_widget.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/page_loading.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace {

QLabel *heading(const QString &text, bool dark)
{
    auto *label = new QLabel(text);
    label->setFont(AppFont::font(16, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    label->setPalette(palette);
    return label;
}

QLinearGradient selectedFill(const QRectF &box)
{
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, DesignTokens::primary());
    g.setColorAt(1, DesignTokens::secondary());
    return g;
}

// The book name in bold, at most two lines, the second cut with an ellipsis.
class TwoLineName : public QWidget {
public:
    TwoLineName(QString text, bool dark) : m_text(std::move(text)), m_dark(dark)
    {
        setFont(AppFont::font(16, QFont::Bold));
        setObjectName(QStringLiteral("bookName"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The name may shrink below its 160 px hint to give way in the row, but not below this.
        setMinimumWidth(40);
    }
    QString text() const { return m_text; }
    // Room for two lines is asked for even when the name needs one; paintEvent centres the lines
    // really used.
    QSize sizeHint() const override { return QSize(160, fontMetrics().lineSpacing() * 2); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(DesignTokens::mainText(m_dark));
        const QFontMetrics fm = fontMetrics();
        const QStringList lines = wrapped(fm, width());
        // In a height of 100 with a line spacing of 20, one line starts at 40 and two lines start
        // at 30.
        const int top = (height() - fm.lineSpacing() * int(lines.size())) / 2;
        for (int i = 0; i < lines.size(); ++i)
            TextPaint::draw(p, QRect(0, top + i * fm.lineSpacing(), width(), fm.lineSpacing()),
                Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }

private:
    // Breaks by measured width and not at word boundaries. The first line takes what fits and the
    // rest goes to the second, which elidedText shortens if needed.
    QStringList wrapped(const QFontMetrics &fm, int w) const
    {
        if (fm.horizontalAdvance(m_text) <= w)
            return { m_text };
        // Starts at 1 so that even a very narrow widget puts something on the first line. Each
        // step measures one character more before accepting it: with characters 10 px wide and a
        // width of 45, the loop stops at 4 because 5 would need 50.
        int cut = 1;
        while (cut < m_text.size() && fm.horizontalAdvance(m_text.left(cut + 1)) <= w)
            ++cut;
        return { m_text.left(cut), fm.elidedText(m_text.mid(cut), Qt::ElideRight, w) };
    }

    QString m_text;
    bool m_dark;
};

} // namespace

// The blend starts unselected, and its callback repaints the button as the value moves.
SelectorOption::SelectorOption(const QString &label, std::optional<IconName> icon, bool dark, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_dark(dark),
      m_blend(new SelectionBlend(false, this, [this] { update(); }))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFont(AppFont::font(14, QFont::Medium));
}

void SelectorOption::setSelected(bool selected, bool animated)
{
    m_blend->setSelected(selected, animated);
}

// Measured in bold because the selected option is drawn in bold; with the normal weight the label
// could outgrow its button once selected. A text 56 px wide gives 80 × 68 with an icon and 92 × 38
// without.
QSize SelectorOption::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(text());
    if (m_icon)
        return QSize(textWidth + 24, 68);
    return QSize(textWidth + 36, 38);
}

void SelectorOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra pixel at the bottom leaves room for the glow, which is drawn 2 px lower. In a
    // button 38 high the box spans 1 to 36 and the glow ends at 38. Without an icon, half the box
    // height as radius makes a pill.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
    const qreal radius = m_icon ? 16 : box.height() / 2;
    const qreal t = m_blend->value();
    // The plain look, with the gradient and its glow laid over it as far as the blend has gone.
    p.setPen(QPen(DesignTokens::getThemeBorderColor(m_dark), 1));
    p.setBrush(DesignTokens::cardColor(m_dark));
    p.drawRoundedRect(box, radius, radius);
    if (t > 0) {
        // The opacity applies only to the glow and the gradient. Without the restore, the label
        // and icon would fade with them and vanish near the start of a blend.
        p.save();
        p.setOpacity(t);
        QColor glow = DesignTokens::primary();
        glow.setAlphaF(0.25f);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(box.translated(0, 2), radius, radius);
        p.setBrush(selectedFill(box));
        p.drawRoundedRect(box, radius, radius);
        p.restore();
    }
    QFont f = font();
    // The weight cannot blend, so it switches at once with the selection while the colours follow
    // `t`.
    f.setBold(m_blend->isSelected());
    p.setFont(f);
    p.setPen(SelectionBlend::mix(DesignTokens::mainText(m_dark), Qt::white, t));
    if (m_icon) {
        // At the hinted height of 68 the icon spans y 11 to 35 and the label gets 37 to 64.
        const QRectF iconBox(box.center().x() - 12, box.top() + 10, 24, 24);
        AppIcon::paint(p, *m_icon, iconBox, SelectionBlend::mix(DesignTokens::primary(), Qt::white, t));
        TextPaint::draw(p, QRectF(box.left(), iconBox.bottom() + 2, box.width(), box.bottom() - iconBox.bottom() - 4),
            Qt::AlignCenter, text());
    } else {
        TextPaint::draw(p, box, Qt::AlignCenter, text());
    }
}

WordbookSelectorPage::WordbookSelectorPage(WordbookSelectorController &controller, bool dark, QWidget *parent)
    : SheetPanel(24, QSize(40, 4), parent), m_controller(&controller), m_dark(dark)
{
    setObjectName(QStringLiteral("wordbookSelectorSheet"));
    auto *column = new QVBoxLayout(this);
    // The top margin of 30 clears the drag handle, which ends at 14. The bottom has none, so the
    // book list scrolls right to the sheet's edge and brings its own 20 px after the last card.
    column->setContentsMargins(20, 30, 20, 0);
    column->setSpacing(12);

    column->addWidget(heading(QStringLiteral("选择学习模式"), dark));
    auto *modes = new WrapRow(10, 10);
    // The options are appended in the order of allLearningModes(), because _refreshSelections
    // matches buttons to modes by index.
    for (LearningMode mode : allLearningModes()) {
        auto *option = new SelectorOption(learningModeDisplayName(mode), std::nullopt, dark);
        // The mode is captured by value, as the loop variable is gone by the time of a click. The
        // controller is tested first because show() removes it once the sheet has answered.
        connect(option, &QAbstractButton::clicked, this, [this, mode] {
            if (m_controller)
                m_controller->selectLearningMode(mode);
        });
        modes->addWidget(option);
        m_modeOptions.append(option);
    }
    column->addWidget(modes);
    column->addSpacing(8);

    column->addWidget(heading(QStringLiteral("选择数据源"), dark));
    auto *sources = new QHBoxLayout;
    sources->setSpacing(10);
    // Paired by index with allDataSourceTypes(): new words, review, all words. A source added
    // there needs an entry here at the same position, or the loop reads past the end of this list.
    const QList<QPair<QString, IconName>> sourceLooks{ { QStringLiteral("新学模式"), Icons::book },
        { QStringLiteral("复习模式"), Icons::replay }, { QStringLiteral("全部单词"), Icons::library_books } };
    for (int i = 0; i < allDataSourceTypes().size(); ++i) {
        const DataSourceType source = allDataSourceTypes()[i];
        auto *option = new SelectorOption(sourceLooks[i].first, sourceLooks[i].second, dark);
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(option, &QAbstractButton::clicked, this, [this, source] {
            if (m_controller)
                m_controller->selectDataSource(source);
        });
        // Equal stretch with the expanding policy gives the sources the same width, whatever their
        // labels.
        sources->addWidget(option, 1);
        m_sourceOptions.append(option);
    }
    column->addLayout(sources);
    column->addSpacing(8);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    // The stretch hands all height left under the options to the books, the loader or the message.
    column->addLayout(m_content, 1);

    // Selections and content are bound separately so that choosing a mode only restyles the
    // buttons. Rebuilding the cards for it would throw away the list's scroll position.
    fw::bindView(this, { controller.selectedLearningMode.notifier(), controller.selectedDataSource.notifier() },
        [this] { _refreshSelections(); });
    fw::bindView(this,
        { controller.books.notifier(), controller.isLoading.notifier(), controller.needsSignIn.notifier(),
            controller.loadError.notifier() },
        [this] { _rebuildContent(); });
    // Fills the page from the controller's state as it stands, without waiting for a change.
    _refreshSelections();
    _rebuildContent();
}

// Finds the cards by object name anywhere below the page. Right after a rebuild this can include
// cards of the replaced body, which stay children until the event loop deletes them.
QList<QWidget *> WordbookSelectorPage::bookCards() const
{
    return findChildren<QWidget *>(QStringLiteral("wordbookCard"));
}

void WordbookSelectorPage::_refreshSelections()
{
    if (!m_controller)
        return;
    // The sheet opens with its selections in place; later changes blend.
    const bool animated = std::exchange(m_selectionsShown, true);
    for (int i = 0; i < m_modeOptions.size(); ++i)
        m_modeOptions[i]->setSelected(allLearningModes()[i] == m_controller->selectedLearningMode.value(), animated);
    for (int i = 0; i < m_sourceOptions.size(); ++i)
        m_sourceOptions[i]->setSelected(allDataSourceTypes()[i] == m_controller->selectedDataSource.value(), animated);
}

// Replaces the whole body with one of three: the loader while loading, a message when there are no
// books, or the scrolling list of cards. Loading is tested first, so a retry hides the previous
// message at once.
void WordbookSelectorPage::_rebuildContent()
{
    if (!m_controller)
        return;
    // Deletion is deferred because the rebuild can start from inside the old body: the retry
    // button's handler begins a load, which changes isLoading while that handler still runs.
    // Hiding it takes it out of the layout until it is gone.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    if (m_controller->isLoading.value()) {
        m_body = new PageLoading(QStringLiteral("正在加载词书..."));
    } else if (m_controller->books.isEmpty()) {
        // A guest or a learner without network has no books to show; the store would not help.
        const bool guest = m_controller->needsSignIn.value();
        const QString failure = m_controller->loadError.value();
        // The guest text goes before a failure text, so a signed-out user without network is asked
        // to sign in. The hint about the store is left for a signed-in user whose load reported no
        // failure.
        const QString text = guest ? signInText
            : !failure.isEmpty()   ? failure
                                   : QStringLiteral("暂无可用词书，请在词书商店添加词书");
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setSpacing(16);
        column->addStretch(1);
        auto *empty = new QLabel(text);
        empty->setObjectName(QStringLiteral("emptyBooks"));
        // The failure text is not a fixed string, and by default QLabel would render anything that
        // looks like markup as rich text.
        empty->setTextFormat(Qt::PlainText);
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setFont(AppFont::font(14));
        QPalette palette = empty->palette();
        palette.setColor(QPalette::WindowText, DesignTokens::secondaryText(m_dark));
        empty->setPalette(palette);
        column->addWidget(empty);
        // An empty shelf without a failure shows the text alone, with no button.
        if (guest || !failure.isEmpty()) {
            // The lambda keeps its own guarded pointer, so a retry after the controller is gone
            // does nothing.
            QPointer<WordbookSelectorController> controller = m_controller;
            auto *action = new CustomBtnWidget(guest ? signInButtonText : retryText, [this, guest, controller] {
                if (guest)
                    Q_EMIT signInRequested();
                else if (controller)
                    fw::fireAndForget(controller->_loadBooks(), QStringLiteral("WordbookSelector.retry"));
            });
            action->setObjectName(QStringLiteral("emptyBooksAction"));
            column->addWidget(action, 0, Qt::AlignHCenter);
        }
        column->addStretch(1);
        m_body = box;
    } else {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 20);
        rows->setSpacing(12);
        for (const WordbookBrief &book : m_controller->books.value())
            rows->addWidget(_buildCard(book));
        rows->addStretch(1);
        m_body = makeTransparentScrollArea(list);
    }
    m_content->addWidget(m_body);
}

// Nests the row in the glass and the glass in the tap area, so the cover, the name and the arrow
// all belong to one click target.
QWidget *WordbookSelectorPage::_buildCard(const WordbookBrief &book)
{
    auto *tap = new TapArea;
    tap->setObjectName(QStringLiteral("wordbookCard"));
    tap->setCursor(Qt::PointingHandCursor);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(new WordbookCoverView(book.bookName, book.category));
    row->addWidget(new TwoLineName(book.bookName, m_dark), 1);
    auto *arrow = new QLabel;
    QColor tint = DesignTokens::primary();
    tint.setAlphaF(0.12f);
    arrow->setFixedSize(36, 36);
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setPixmap(AppIcon::pixmap(Icons::chevron_right, 22, DesignTokens::primary(), devicePixelRatioF()));
    arrow->setAutoFillBackground(true);
    QPalette palette = arrow->palette();
    palette.setColor(QPalette::Window, tint);
    arrow->setPalette(palette);
    row->addWidget(arrow);
    auto *glass = new OptimizedFrostedGlass(inner, std::nullopt, 20);
    auto *wrap = new QVBoxLayout(tap);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(glass);
    // The book is copied, since the controller's list may be replaced while the card still exists.
    // Mode and source are read at the tap, so options changed after the card was built still
    // count.
    tap->onTap = [this, book] {
        if (m_controller)
            Q_EMIT chosen(m_controller->selectionFor(book).toMap());
    };
    return tap;
}

// Gives no value when there is no window, when the sheet is dismissed and when the guest goes to
// sign in; otherwise the map of the chosen book, which WordbookSelection::fromResult can read
// back.
QCoro::Task<std::optional<QVariantMap>> WordbookSelectorPage::show()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        co_return std::nullopt;
    // Has to precede the lookup, which needs the controller to be registered.
    WordbookSelectorBinding::dependencies();
    auto &controller = fw::Container::instance().find<WordbookSelectorController>();
    const bool dark = DesignTokens::isDark();
    auto *sheet = new WordbookSelectorPage(controller, dark);
    // Uses the same ratio as maxHeightRatio below, so change both together: in a window 800 high
    // the sheet is 600.
    sheet->setFixedHeight(int(window->height() * 0.75));
    // Guarded because the handlers below can run after the window and its layer have gone. With
    // `sheet` as their context, the connections end with the sheet.
    QPointer<fw::ModalLayer> modal(window->modalLayer());
    connect(sheet, &WordbookSelectorPage::chosen, sheet, [modal, sheet](const QVariantMap &result) {
        if (modal)
            modal->close(sheet, result);
    });
    connect(sheet, &WordbookSelectorPage::signInRequested, sheet, [modal, sheet] {
        // An empty QVariant ends the wait in show() without a choice, and the sheet is told to
        // close before the login route opens.
        if (modal)
            modal->close(sheet, QVariant());
        fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::login), QStringLiteral("WordbookSelector.signIn"));
    });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.75;
    QColor barrier(Qt::black);
    barrier.setAlphaF(0.6f);
    options.barrierColor = barrier;
    QCoro::Task<std::optional<QVariant>> shown = modal->present(sheet, options);
    const std::optional<QVariant> answer = co_await std::move(shown);
    // The controller belongs to this opening only.
    fw::Container::instance().remove<WordbookSelectorController>(QString(), true);
    // Covers both ways of leaving without a book: no answer at all, and the empty variant sent on
    // the way to sign in.
    if (!answer || answer->typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return answer->toMap();
}
