/*
 * Draws a crossword board that can be zoomed and dragged, and sets it in a page with a hint card,
 * a score badge and an on-screen keyboard. The rules of the game are not here: clicks and key
 * presses become calls on the controller, and its observables then bring the repaint, the badge,
 * the spinner and the hint up to date. The board is laid out unzoomed, and one transform carries
 * zoom and pan for both painting and hit testing, so the two agree. The page builds its widgets
 * first, then colours them, then connects them to the controller.
 */
#include "modules/word_games/pages/crossword/crossword_game_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/back_guard.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/word_games/pages/crossword/crossword_game_controller.h"
#include "modules/word_games/pages/small_game_frame.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_icons.h"
#include "modules/word_games/views/word_games_style.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/progress_spinner.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using WordGamesStyle::withAlpha;

// ---- the grid -----------------------------------------------------------------------------------

CrosswordGridView::CrosswordGridView(CrosswordGameController *controller, bool dark, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dark(dark)
{
    setObjectName(QStringLiteral("crosswordGrid"));
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A view without a controller has nothing to follow, and paintEvent then leaves it blank.
    if (controller) {
        connect(controller->grid.notifier(), &fw::ObservableNotifier::changed, this, [this] { update(); });
    }
}

void CrosswordGridView::setDark(bool dark)
{
    m_dark = dark;
    update();
}

// The unzoomed board: the largest centred square that leaves 16 px free on each side, room for the
// plate that paintEvent draws 8 px beyond it. A 400 × 300 widget gives a side of 268 at (66, 16).
// A widget smaller than 32 px gives side 0, not a negative one.
QRectF CrosswordGridView::_square() const
{
    const qreal side = qMax<qreal>(0, qMin(width(), height()) - 32);
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

// Maps a board point p to centre + pan + scale × (p − centre); the call written last is applied
// first. With centre 200, scale 2 and pan 10, x = 250 lands at 200 + 10 + 100 = 310. The pan lies
// outside the scale, so it is in widget pixels and a drag follows the pointer at any zoom.
QTransform CrosswordGridView::_transform() const
{
    const QPointF centre = QRectF(rect()).center();
    QTransform t;
    t.translate(centre.x() + m_pan.x(), centre.y() + m_pan.y());
    t.scale(m_scale, m_scale);
    t.translate(-centre.x(), -centre.y());
    return t;
}

// Undoes zoom and pan, then divides by the cell size; cellCentre goes the other way. In the result
// x is the column and y the row. With the square's left at 30 and cells of 20, a local x of 95
// gives 65 / 20 = 3.25, so column 3.
QPoint CrosswordGridView::cellAt(const QPointF &pos) const
{
    if (!m_controller || m_controller->grid().isEmpty())
        return { -1, -1 };
    // The scale is kept between minScale and maxScale, so it is never 0 and the transform can be
    // inverted.
    const QPointF local = _transform().inverted().map(pos);
    const QRectF square = _square();
    if (!square.contains(local) || square.width() <= 0)
        return { -1, -1 };
    const qreal cell = square.width() / CrosswordGameController::gridSize;
    // QRectF::contains also accepts the right and bottom edges, where the division gives 12; the
    // bound turns that into the last cell, 11.
    const int column = qBound(0, int((local.x() - square.left()) / cell), CrosswordGameController::gridSize - 1);
    const int row = qBound(0, int((local.y() - square.top()) / cell), CrosswordGameController::gridSize - 1);
    return { column, row };
}

QPointF CrosswordGridView::cellCentre(int row, int column) const
{
    const QRectF square = _square();
    const qreal cell = square.width() / CrosswordGameController::gridSize;
    return _transform().map(QPointF(square.left() + (column + 0.5) * cell, square.top() + (row + 0.5) * cell));
}

void CrosswordGridView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_controller || m_controller->grid().isEmpty())
        return;
    // From here on all coordinates are unzoomed; letters, borders and corners grow with the zoom
    // too.
    p.setTransform(_transform());
    const QRectF square = _square();
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? withAlpha(WordGamesStyle::black(), 0.3) : withAlpha(WordGamesStyle::lightGrey(), 0.9));
    p.drawRoundedRect(square.adjusted(-8, -8, 8, 8), 12, 12);
    const qreal cell = square.width() / CrosswordGameController::gridSize;
    const QColor primary = DesignTokens::primary();
    // Letters take half the cell, held between 8 and 16: a 20 px cell gives 10, a 40 px cell stops
    // at 16.
    p.setFont(AppFont::font(qMax<qreal>(8, qMin<qreal>(16, cell * 0.5)), QFont::Bold));
    const CrosswordGrid &g = m_controller->grid();
    for (int r = 0; r < g.size(); ++r) {
        for (int c = 0; c < g[r].size(); ++c) {
            const CrosswordCell &cellData = g[r][c];
            // Each box gives up 1 px per side, which leaves a 2 px gap between neighbours.
            const QRectF box(square.left() + c * cell + 1, square.top() + r * cell + 1, cell - 2, cell - 2);
            if (cellData.isEmpty) {
                // The pen has to be cleared again, as a letter cell painted before this one leaves
                // its own pen set.
                p.setPen(Qt::NoPen);
                p.setBrush(m_dark ? withAlpha(WordGamesStyle::white(), 0.1) : withAlpha(WordGamesStyle::black(), 0.12));
                p.drawRoundedRect(box, 3, 3);
                continue;
            }
            if (cellData.isHighlighted) {
                p.setBrush(withAlpha(primary, 0.15));
                p.setPen(QPen(withAlpha(primary, 0.5), 1.5));
            } else {
                p.setBrush(m_dark ? WordGamesStyle::darkSlate() : WordGamesStyle::white());
                p.setPen(QPen(WordGamesStyle::grey(), 1));
            }
            p.drawRoundedRect(box, 3, 3);
            // Shows what the player typed, not the answer held in `letter`.
            if (!cellData.input.isEmpty()) {
                p.setPen(DesignTokens::mainText(m_dark));
                TextPaint::draw(p, box, Qt::AlignCenter, cellData.input);
            }
        }
    }
}

// Zooms about the board's centre, not about the pointer. A wheel notch is 120 units and multiplies
// the scale by 1.1; a finer step of 60 gives 1.1^0.5, about 1.05, so two of them equal one notch.
void CrosswordGridView::wheelEvent(QWheelEvent *event)
{
    const qreal steps = event->angleDelta().y() / 120.0;
    // A purely sideways scroll is left to the parent widget.
    if (steps == 0) {
        event->ignore();
        return;
    }
    m_scale = qBound(minScale, m_scale * std::pow(1.1, steps), maxScale);
    update();
    event->accept();
}

void CrosswordGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press counts as a click until mouseMoveEvent sees it travel far enough; m_pressPos stays
    // fixed for that test while m_lastPos follows the pointer.
    m_pressed = true;
    m_dragged = false;
    m_pressPos = event->position();
    m_lastPos = event->position();
}

void CrosswordGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF delta = event->position() - m_lastPos;
    // A tremor of up to 6 px is still a click. Once set, the flag holds until the next press, so
    // returning to the starting point does not turn a drag into a click.
    if (!m_dragged && (event->position() - m_pressPos).manhattanLength() > 6)
        m_dragged = true;
    if (m_dragged) {
        // The square may be dragged at most half its side out of the centre.
        const qreal limit = _square().width() * m_scale / 2;
        // With a side of 268 and a zoom of 1.5 the limit is 201 px each way.
        m_pan = QPointF(qBound(-limit, m_pan.x() + delta.x(), limit), qBound(-limit, m_pan.y() + delta.y(), limit));
        update();
    }
    // Updated before the threshold is passed too, so the board does not jump by those first pixels
    // when the drag begins.
    m_lastPos = event->position();
}

void CrosswordGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_dragged || !m_controller)
        return;
    const QPoint cell = cellAt(event->position());
    // cellAt gives (column, row) while onCellTap takes (row, column), hence the swap.
    if (cell.x() >= 0)
        m_controller->onCellTap(cell.y(), cell.x());
}

// ---- the page -----------------------------------------------------------------------------------

CrosswordGamePage::CrosswordGamePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CrosswordGamePage"));
    // The container holds the controller. The page keeps a QPointer, which turns null if the
    // controller goes first, so handlers that run later test it.
    m_controller = &fw::Container::instance().putOrFind<CrosswordGameController>(
        [] { return std::make_unique<CrosswordGameController>(); });
    m_dark = DesignTokens::isDark();
    CrosswordGameController *c = m_controller;
    const QColor primary = DesignTokens::primary();

    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_badge = GameUi::label(QString(), 14, QFont::Bold, primary);
    m_badge->setObjectName(QStringLiteral("crosswordBadge"));
    m_badge->setContentsMargins(10, 4, 10, 4);
    // HexArgb keeps the alpha; the plain colour name would drop it and paint a solid badge.
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }")
                               .arg(withAlpha(primary, 0.12).name(QColor::HexArgb)));
    auto *restart = new UnifiedAppBarButton(
        Icons::refresh,
        [this] {
            if (m_controller)
                fw::fireAndForget(m_controller->startNewGame(), QStringLiteral("CrosswordGamePage.newGame"));
        },
        QStringLiteral("新游戏"));
    restart->setObjectName(QStringLiteral("crosswordNewGame"));
    column->addWidget(AppBarFactory::standard(
        QStringLiteral("填词游戏"), { m_badge, restart }, nullptr, nullptr, [this] { _showExitDialog(); }));

    auto *hint = new GameUi::Card;
    hint->setObjectName(QStringLiteral("crosswordHint"));
    m_hint = hint;
    m_hintLayout = new QVBoxLayout(hint);
    m_hintLayout->setContentsMargins(16, 12, 16, 12);
    auto *hintWrap = new QVBoxLayout;
    hintWrap->setContentsMargins(16, 8, 16, 8);
    hintWrap->addWidget(hint);
    column->addLayout(hintWrap);

    // The board and the spinner share this space; refreshGrid below shows one of them at a time.
    auto *gridStack = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridStack);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new CrosswordGridView(c, m_dark);
    auto *spinner = new ProgressSpinner(32, 3, primary);
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addWidget(spinner, 0, Qt::AlignCenter);
    column->addWidget(gridStack, 1);

    auto *keyboard = new GameUi::Card;
    keyboard->setObjectName(QStringLiteral("crosswordKeyboard"));
    m_keyboard = keyboard;
    auto *keys = new QVBoxLayout(keyboard);
    keys->setContentsMargins(8, 12, 8, 16);
    keys->setSpacing(6);
    for (const QString &rowText : keyboardRows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addStretch(1);
        for (const QChar letter : rowText) {
            auto *key = new QPushButton(QString(letter));
            key->setObjectName(QStringLiteral("crosswordKey"));
            key->setFixedSize(26, 42);
            key->setFont(AppFont::font(16, QFont::DemiBold));
            key->setCursor(Qt::PointingHandCursor);
            key->setFocusPolicy(Qt::NoFocus); // the page keeps the keyboard focus
            // A copy for the click handler, which outlives the loop variable.
            const QString text(letter);
            connect(key, &QPushButton::clicked, this, [this, text] {
                if (m_controller)
                    m_controller->onInputChar(text);
            });
            row->addWidget(key);
            m_keys.append(key);
        }
        row->addStretch(1);
        keys->addLayout(row);
    }
    m_delete = new QPushButton(AppIcon::icon(WordGamesIcons::backspace, WordGamesStyle::red()), QStringLiteral("删除"));
    m_delete->setObjectName(QStringLiteral("crosswordDelete"));
    m_delete->setFixedSize(120, 42);
    m_delete->setFocusPolicy(Qt::NoFocus);
    m_delete->setFont(AppFont::font(15, QFont::DemiBold));
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->onDeleteChar();
    });
    keys->addWidget(m_delete, 0, Qt::AlignHCenter);
    column->addWidget(keyboard);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));
    // Lets the page itself receive key presses; showEvent then asks for the focus.
    setFocusPolicy(Qt::StrongFocus);
    fw::setBackGuard(this, [this] { _showExitDialog(); });
    // Needs the hint card, the board, the keyboard and its keys to exist, as it uses them without
    // a check.
    _applyLook();
    GameUi::followTheme(this, [this](bool dark) {
        m_dark = dark;
        _applyLook();
        // The hint's labels get their colours when they are built, so a new theme needs new
        // labels.
        _rebuildHint();
    });

    auto refreshBadge = [this] {
        if (m_controller)
            m_badge->setText(QStringLiteral("得分: %1").arg(m_controller->score()));
    };
    // Connecting does not deliver the present value, so it is read once by hand; the same holds
    // for refreshGrid.
    refreshBadge();
    connect(c->score.notifier(), &fw::ObservableNotifier::changed, this, refreshBadge);
    auto refreshGrid = [this, spinner] {
        // A grid without rows brings up the spinner; a grid of blank cells would count as a board.
        const bool empty = !m_controller || m_controller->grid().isEmpty();
        m_grid->setVisible(!empty);
        spinner->setVisible(empty);
    };
    refreshGrid();
    connect(c->grid.notifier(), &fw::ObservableNotifier::changed, this, refreshGrid);
    // The hint reads the selected index and the word list together, so a change in either rebuilds
    // it.
    fw::bindView(this, { c->selectedWordIndex.notifier(), c->placedWords.notifier() }, [this] { _rebuildHint(); });
    _rebuildHint();
}

// Works out every colour afresh from m_dark, so m_dark must be updated before the call.
void CrosswordGamePage::_applyLook()
{
    m_hint->setLook(DesignTokens::cardColor(m_dark), DesignTokens::getThemeBorderColor(m_dark), 1, 16);
    m_keyboard->setLook(DesignTokens::cardColor(m_dark), Qt::transparent, 0, 20);
    m_grid->setDark(m_dark);
    const QColor keyText = DesignTokens::mainText(m_dark);
    const QColor keyFill = m_dark ? WordGamesStyle::darkGrey() : WordGamesStyle::lightGrey();
    const QString keySheet
        = QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; }")
              .arg(keyText.name(), keyFill.name());
    for (QPushButton *key : m_keys)
        key->setStyleSheet(keySheet);
    m_delete->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; }")
            .arg(WordGamesStyle::red().name(),
                withAlpha(WordGamesStyle::red(), m_dark ? 0.2 : 0.1).name(QColor::HexArgb)));
}

// Reached from the app bar and from the back guard; m_askingExit keeps a second request from
// stacking another dialog on the first.
void CrosswordGamePage::_showExitDialog()
{
    if (m_askingExit)
        return;
    m_askingExit = true;
    QPointer<CrosswordGamePage> self(this);
    // The coroutine outlives this call and the temporary lambda, so the lambda captures nothing
    // and gets its data as parameters, which are copied into the coroutine's frame.
    fw::fireAndForget(
        [](QPointer<CrosswordGamePage> self, bool dark) -> QCoro::Task<> {
            QCoro::Task<bool> asking = confirmGameExit(dark);
            const bool leave = co_await std::move(asking);
            // The page may have been destroyed while the dialog was open, so nothing of it is
            // touched before this test.
            if (!self)
                co_return;
            self->m_askingExit = false;
            fw::Navigator &nav = fw::Navigator::instance();
            // Another page may have come to the front meanwhile, and back() would then leave the
            // wrong one.
            if (leave && nav.currentPage() == self.data())
                nav.back();
        }(self, m_dark),
        QStringLiteral("CrosswordGamePage.exit"));
}

void CrosswordGamePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus();
}

void CrosswordGamePage::keyPressEvent(QKeyEvent *event)
{
    // Shift is not in the mask, so capitals still arrive as letters; combinations with Ctrl, Alt
    // or Meta are passed on.
    if (!m_controller || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        m_controller->onDeleteChar();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_controller->selectNextUnsolvedWord();
        return;
    }
    // Upper case matches keyboardRows: a typed "й" becomes "Й". The size test that follows is
    // needed because arrow keys have empty text, and contains() is true for an empty string.
    const QString letter = event->text().toUpper();
    // The keys of the on-screen keyboard, and Ё, which a cell takes as typed.
    if (letter.size() == 1
        && (letter == QStringLiteral("Ё")
            || std::any_of(
                keyboardRows.begin(), keyboardRows.end(), [&](const QString &row) { return row.contains(letter); }))) {
        m_controller->onInputChar(letter);
        return;
    }
    QWidget::keyPressEvent(event);
}

QString CrosswordGamePage::badgeText() const
{
    return m_badge->text();
}

// isVisibleTo(m_hint) works even while the page is not on screen. It also leaves out the labels of
// a replaced body, which stays a hidden child of the card until its deferred deletion.
QString CrosswordGamePage::hintText() const
{
    QStringList texts;
    for (QLabel *l : m_hint->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(m_hint))
            texts << l->text();
    return texts.join(QLatin1Char('|'));
}

void CrosswordGamePage::_rebuildHint()
{
    // removeWidget takes the old body out of the layout but leaves it a child of the card, so it
    // is hidden at once and deleted later by the event loop.
    if (m_hintBody) {
        m_hintLayout->removeWidget(m_hintBody);
        m_hintBody->hide();
        m_hintBody->deleteLater();
    }
    m_hintBody = new QWidget;
    m_hintLayout->addWidget(m_hintBody);
    auto *col = new QVBoxLayout(m_hintBody);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    const QColor primary = DesignTokens::primary();
    const int index = m_controller ? m_controller->selectedWordIndex() : -1;
    // The index and the word list are separate observables and can change one after the other, so
    // an index past the end is treated like no selection.
    if (!m_controller || index < 0 || index >= m_controller->placedWords.size()) {
        col->addWidget(new GameUi::IconView(Icons::touch_app, 32, withAlpha(primary, 0.5)), 0, Qt::AlignHCenter);
        QLabel *text = GameUi::label(
            QStringLiteral("请点击网格中的单词\n然后使用下方键盘输入俄语"), 14, QFont::Normal, WordGamesStyle::grey());
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        return;
    }
    // A reference into the controller's list, valid only until that list changes, so it is not
    // kept beyond this method.
    const CrosswordWordInfo &word = m_controller->placedWords()[index];
    col->addWidget(GameUi::label(QStringLiteral("当前选中单词"), 12, QFont::Bold, primary), 0, Qt::AlignHCenter);
    QLabel *translation = GameUi::label(word.word.translation, 20, QFont::Bold, DesignTokens::mainText(m_dark));
    translation->setObjectName(QStringLiteral("crosswordTranslation"));
    translation->setAlignment(Qt::AlignCenter);
    translation->setWordWrap(true);
    col->addWidget(translation);
    // Counts the cells to fill, not the characters written: "по-русски" has 9 characters but 8
    // letters.
    QLabel *count
        = GameUi::label(QStringLiteral("%1 个字母").arg(word.cleanWord().size()), 12, QFont::DemiBold, primary);
    count->setObjectName(QStringLiteral("crosswordLetterCount"));
    count->setContentsMargins(8, 2, 8, 2);
    count->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                             .arg(withAlpha(primary, 0.12).name(QColor::HexArgb)));
    col->addWidget(count, 0, Qt::AlignHCenter);
}
