/*
 * Shows one vocabulary word per page and moves between words by arrow key or sideways drag, with a
 * sheet for choosing what each card hides. Every move goes through showPage(), which checks the
 * range, tells the shared WordbookWordsController the new index, schedules the automatic
 * pronunciation and builds the body again. Changes in the controller's words, loading state, hide
 * mode or review mode, or in the theme, lead to the same _rebuildBody(), which picks an error
 * view, a spinner or a word page. m_index is the page's own position and the controller keeps its
 * own in currentQuickIndex, so code that moves the page has to update both.
 */
#include "modules/wordbook_words/quick_review_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/theme_service.h"
#include "modules/favorites/widgets/favorite_settings_drawer.h"
#include "modules/wordbook_words/quick_review_views.h"
#include "modules/wordbook_words/wordbook_audio_service.h"
#include "modules/wordbook_words/wordbook_words_controller.h"
#include "modules/wordbook_words/wordbook_words_palette.h"
#include "modules/wordbook_words/wordbook_words_views.h"
#include "utils/log_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/page_frame.h"
#include "widgets/progress_spinner.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
namespace WordsPal = WordbookWordsPalette;
// Milliseconds before the word is spoken when the page opens, the same after a page change, and
// the pixels a drag must cover sideways to turn the page.
constexpr int kQuickOpenPlayMs = 500;
constexpr int kQuickSwipePlayMs = 300;
constexpr int kQuickSwipeDistance = 60;

void quickPageLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("QuickReviewPage"), message);
}

// Builds a button without a parent, so the caller has to put it into a layout that adopts it.
// `filled` selects both the object name and the style sheet written for that name, and the two
// must stay in step or the style matches nothing.
QPushButton *quickButton(const QString &text, bool filled, std::function<void()> onClick)
{
    auto *button = new QPushButton(text);
    button->setObjectName(filled ? QStringLiteral("quickFilled") : QStringLiteral("quickPlain"));
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    // Colours are written with HexArgb so that their alpha survives in the style sheet. In the
    // plain variant %1 stands for both text and border, and one arg() call fills both places. The
    // radius of 20 is half the minimum height of 40, which gives round ends.
    button->setStyleSheet(filled
            ? QStringLiteral(
                "#quickFilled { background: %1; color: %2; border: none; border-radius: 20px; padding: 0 20px; }")
                  .arg(DesignTokens::primary().name(QColor::HexArgb), WordsPal::onFill().name(QColor::HexArgb))
            : QStringLiteral(
                "#quickPlain { background: transparent; color: %1; border: 1px solid %1; border-radius: 20px; "
                "padding: 0 20px; }")
                  .arg(DesignTokens::primary().name(QColor::HexArgb)));
    // The button is also the context object, so the connection and the callback it holds end with
    // the button.
    QObject::connect(button, &QPushButton::clicked, button, [fn = std::move(onClick)] { fn(); });
    return button;
}
} // namespace

// Takes one of two routes. Without a registered controller it shows a fixed error page and leaves
// m_body and m_progress null, which the other methods test for. With one it builds the app bar
// once and leaves the changing part below it to _rebuildBody().
QuickReviewPage::QuickReviewPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuickReviewPage"));
    setFocusPolicy(Qt::StrongFocus);
    m_controller = fw::Container::instance().tryFind<WordbookWordsController>();
    const bool dark = DesignTokens::isDark();
    if (!m_controller) {
        QVBoxLayout *body = framePage(this, AppBarFactory::standard(QStringLiteral("快速刷词")));
        body->setSpacing(0);
        body->addStretch(1);
        body->addWidget(new GlyphIcon(Icons::error_outline, 64, WordsPal::red()), 0, Qt::AlignHCenter);
        body->addWidget(
            wordbookLabel(QStringLiteral("无法加载快速刷词"), 17, QFont::DemiBold, DesignTokens::mainText(dark)), 0,
            Qt::AlignHCenter);
        body->addWidget(
            wordbookLabel(QStringLiteral("请返回重试"), 14, QFont::Normal, DesignTokens::secondaryText(dark)), 0,
            Qt::AlignHCenter);
        body->addStretch(2);
        m_errorView = true;
    } else {
        auto *chip = new QWidget;
        chip->setObjectName(QStringLiteral("quickProgressChip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("#quickProgressChip { background: %1; border-radius: 14px; }")
                                .arg(WordsPal::tint(DesignTokens::primary(), 0.12).name(QColor::HexArgb)));
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(10, 4, 10, 4);
        chipRow->setSpacing(4);
        chipRow->addWidget(new GlyphIcon(Icons::swipe, 16, DesignTokens::primary()));
        // Starts empty: the "5/20" text is written by _rebuildBody(), which therefore needs this
        // label to exist before its first run.
        m_progress = wordbookLabel(QString(), 13, QFont::DemiBold, DesignTokens::primary());
        chipRow->addWidget(m_progress);
        // The button's callback holds a guarded pointer, because the controller belongs to the
        // container and can go away while the page still stands.
        QPointer<WordbookWordsController> c = m_controller;
        auto *settings = new UnifiedAppBarButton(
            Icons::tune,
            [c] {
                if (c)
                    fw::fireAndForget(QuickReviewSettingsDrawer::show(c), QStringLiteral("QuickReviewPage.settings"));
            },
            QStringLiteral("显示设置"));
        m_body = framePage(this,
            AppBarFactory::standard(
                QStringLiteral("快速刷词"), { chip, settings }, nullptr, nullptr, [this] { backFromAppBar(); }));
        // The page takes over the controller's position, so a review that is already at word 7
        // opens there and not at the first word.
        m_index = m_controller->currentQuickIndex();
        WordbookWordsController &ctl = *m_controller;
        // The theme is bound as well because colours are fixed into style sheets and labels while
        // the body is built; a switch between light and dark needs a new body to show.
        auto *theme = fw::Container::instance().tryFind<ThemeService>();
        fw::bindView(this,
            { ctl.quickReviewWords.notifier(), ctl.isLoadingMore.notifier(), ctl.hideMode.notifier(),
                ctl.isQuickReviewMode.notifier(), theme ? theme->isDarkMode.notifier() : nullptr },
            [this] { _rebuildBody(); });
        // Fills the body before the constructor returns, so wordPage(), progressText() and
        // showsErrorView() give real answers at once.
        _rebuildBody();
    }
}

int QuickReviewPage::pageCount() const
{
    if (!m_controller)
        return 0;
    // A loading batch adds one page at the end for the spinner: 20 words give 21 pages while
    // loading and 20 afterwards.
    return int(m_controller->quickReviewWords.size()) + (m_controller->isLoadingMore() ? 1 : 0);
}

bool QuickReviewPage::showsSpinnerPage() const
{
    // True when the position lies past the last word during loading. With 20 words, index 20 shows
    // the spinner; once the list has grown to 40 the same index is a word again, and the rebuild
    // caused by the list change shows it without another swipe.
    return m_controller && m_index >= m_controller->quickReviewWords.size() && m_controller->isLoadingMore();
}

QString QuickReviewPage::progressText() const
{
    return m_progress ? m_progress->text() : QString();
}

// Replaces everything below the app bar. Each run makes a fresh word page, so answers the user had
// revealed are hidden again. It does nothing on the page without a controller.
void QuickReviewPage::_rebuildBody()
{
    if (!m_controller || !m_body)
        return;
    WordbookWordsController &c = *m_controller;
    clearVocabularyLayout(m_body);
    // Reset ahead of the branches, so wordPage() gives null while the error view or the spinner is
    // up and does not keep pointing at the page just cleared away.
    m_wordPage = nullptr;
    // The controller's index counts from zero and the chip from one: index 4 of 20 words reads
    // "5/20".
    m_progress->setText(QStringLiteral("%1/%2").arg(c.currentQuickIndex() + 1).arg(c.quickReviewWords.size()));
    const bool dark = DesignTokens::isDark();
    // A missing word is an error only if no spinner is due; past the end during loading there is
    // no word either, and that case is handled below.
    if (!c.currentQuickWord() && !showsSpinnerPage()) {
        m_errorView = true;
        auto *error = new QWidget;
        error->setObjectName(QStringLiteral("quickErrorView"));
        auto *col = new QVBoxLayout(error);
        col->addStretch(1);
        col->addWidget(new GlyphIcon(Icons::error_outline, 64, WordsPal::red()), 0, Qt::AlignHCenter);
        col->addWidget(
            wordbookLabel(QStringLiteral("无法加载单词详情"), 17, QFont::DemiBold, DesignTokens::mainText(dark)), 0,
            Qt::AlignHCenter);
        // Reports the size of the controller's whole word list, not of quickReviewWords, so the
        // user can see whether there were words to review.
        col->addWidget(wordbookLabel(QStringLiteral("单词数量: %1").arg(c.words.size()), 14, QFont::Normal,
                           DesignTokens::secondaryText(dark)),
            0, Qt::AlignHCenter);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPointer<WordbookWordsController> guard = m_controller;
        buttons->addWidget(quickButton(QStringLiteral("重新加载"), true, [guard] {
            if (guard)
                fw::fireAndForget(guard->startQuickReview(), QStringLiteral("QuickReviewPage.reload"));
        }));
        buttons->addWidget(quickButton(QStringLiteral("返回"), false, [] { fw::Navigator::instance().back(); }));
        buttons->addStretch(1);
        col->addLayout(buttons);
        col->addStretch(2);
        m_body->addWidget(error);
        return;
    }
    m_errorView = false;
    if (showsSpinnerPage()) {
        auto *spin = new QWidget;
        auto *l = new QVBoxLayout(spin);
        l->addWidget(new ProgressSpinner(36, 3, DesignTokens::primary()), 0, Qt::AlignCenter);
        m_body->addWidget(spin, 1);
        return;
    }
    // The two returns above leave just the case where currentQuickWord() holds a value, which is
    // why it is dereferenced without a further test.
    m_wordPage = new QuickReviewWordPage(*c.currentQuickWord(), m_controller);
    m_body->addWidget(makeTransparentScrollArea(m_wordPage), 1);
}

// Callers may pass any index: out of range ones, such as -1 from the first page, are ignored. So
// is the current index, which keeps a repeated call from playing the word again.
void QuickReviewPage::showPage(int index)
{
    if (!m_controller || index < 0 || index >= pageCount() || index == m_index)
        return;
    m_index = index;
    // A real word is reported through onQuickPageChanged() and gets its automatic play. The
    // spinner page has no word, so there the index alone is stored, which keeps the controller
    // level with m_index for when the batch arrives.
    if (index < m_controller->quickReviewWords.size()) {
        m_controller->onQuickPageChanged(index);
        _autoPlay(index, kQuickSwipePlayMs);
    } else {
        m_controller->currentQuickIndex.set(index);
    }
    // currentQuickIndex is not among the values bound in the constructor, so a page change has to
    // ask for the rebuild itself.
    _rebuildBody();
}

// Schedules the pronunciation of one word. autoPlayEnabled is a callback that may be unset, which
// counts as off, so it is tested before it is called.
void QuickReviewPage::_autoPlay(int index, int delayMs)
{
    if (!m_controller || !m_controller->autoPlayEnabled || !m_controller->autoPlayEnabled())
        return;
    if (index >= m_controller->quickReviewWords.size())
        return;
    // The word is copied now, so the delayed call does not look up an index in a list that may
    // have been replaced by then.
    const RerororWordDto word = m_controller->quickReviewWords().at(index);
    QPointer<WordbookWordsController> c = m_controller;
    // Each delayed play only starts its word: one still marked as playing is not silenced.
    fw::Clock::instance().singleShot(delayMs, m_controller, [c, word] {
        if (c)
            fw::fireAndForget(
                c->audio().startPronunciation(word.wordId, word.word), QStringLiteral("QuickReview.autoPlay"));
    });
}

// A widget can be shown many times, for example after being hidden; m_opened lets the opening
// steps run for the first show alone. They wait for the next turn of the event loop, so that the
// show event is finished before the controller is told of the page.
void QuickReviewPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    QPointer<QuickReviewPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_onOpened();
    });
}

// Reports the starting page to the controller and schedules its word with the longer opening
// delay. showPage() cannot do this, since it ignores the index that is already current.
void QuickReviewPage::_onOpened()
{
    if (!fw::Container::instance().isRegistered<WordbookWordsController>() || !m_controller) {
        quickPageLog(QStringLiteral("WordbookWordsController 未注册，无法初始化"));
        return;
    }
    if (m_controller->quickReviewWords.isEmpty())
        return;
    m_controller->onQuickPageChanged(m_controller->currentQuickIndex());
    _autoPlay(m_controller->currentQuickIndex(), kQuickOpenPlayMs);
}

void QuickReviewPage::backFromAppBar()
{
    if (m_controller)
        m_controller->stopQuickReview();
    fw::Navigator::instance().back();
}

// The keys pass the neighbouring index unchecked and rely on showPage() to refuse a step beyond
// either end. Other keys go on to QWidget.
void QuickReviewPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right) {
        showPage(m_index + 1);
        return;
    }
    if (event->key() == Qt::Key_Left) {
        showPage(m_index - 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickReviewPage::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void QuickReviewPage::mouseReleaseEvent(QMouseEvent *event)
{
    // The finger moves against the pages: a press at x 300 released at 230 gives -70, which
    // reaches -60 and shows the next word. A movement of 59 pixels or less turns nothing, and
    // vertical movement is not considered.
    const int dx = event->position().toPoint().x() - m_pressAt.x();
    if (dx <= -kQuickSwipeDistance)
        showPage(m_index + 1);
    else if (dx >= kQuickSwipeDistance)
        showPage(m_index - 1);
    QWidget::mouseReleaseEvent(event);
}

// Builds the sheet, presents it and finishes when the presentation does. Without a window or a
// controller it returns before creating any widget.
QCoro::Task<> QuickReviewSettingsDrawer::show(WordbookWordsController *controller)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !controller)
        co_return;
    const bool dark = DesignTokens::isDark();
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("quickReviewSettingsSheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(QStringLiteral("#quickReviewSettingsSheet { background: %1; border-top-left-radius: 24px; "
                                        "border-top-right-radius: 24px; }")
                             .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 10, 20, 24);
    column->setSpacing(10);
    auto *handle = new QWidget;
    handle->setObjectName(QStringLiteral("quickSheetHandle"));
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(QStringLiteral("#quickSheetHandle { background: %1; border-radius: 2px; }")
                              .arg(WordsPal::tint(WordsPal::grey(), 0.4).name(QColor::HexArgb)));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(wordbookLabel(QStringLiteral("显示设置"), 18, QFont::DemiBold, DesignTokens::mainText(dark)));
    column->addWidget(
        wordbookLabel(QStringLiteral("自定义单词卡片显示方式"), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    auto *options = new QWidget;
    auto *optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(0, 6, 0, 0);
    optionColumn->setSpacing(10);
    column->addWidget(options);
    QPointer<WordbookWordsController> guard(controller);
    QPointer<QWidget> self(sheet);
    // The entries below are filled by position, so the order of these fields matters. `value` is
    // the string stored as hide mode and compared in QuickReviewWordPage: "reroror" hides the
    // word, "chinese" the translations, and other values hide nothing.
    struct Option {
        QString title, subtitle, value;
        IconName icon;
    };
    const QList<Option> all{
        { QStringLiteral("全部显示"), QStringLiteral("同时显示俄语和中文释义"), QStringLiteral("none"),
            Icons::visibility },
        { QStringLiteral("隐藏中文"), QStringLiteral("点击卡片查看中文释义"), QStringLiteral("chinese"),
            Icons::translate },
        { QStringLiteral("隐藏俄语"), QStringLiteral("点击卡片查看俄语单词"), QStringLiteral("reroror"), Icons::abc },
    };
    // Captures copies and guarded pointers because it runs again later, whenever the hide mode
    // changes, to move the mark to the chosen option.
    const auto rebuild = [optionColumn, all, guard, self, dark] {
        while (QLayoutItem *item = optionColumn->takeAt(0)) {
            // takeAt() hands over the item but the widget still has to be removed. It is hidden
            // and detached at once, yet deleted later, since the tap that changed the mode may
            // still be running inside this very row.
            if (QWidget *w = item->widget()) {
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            delete item;
        }
        if (!guard)
            return;
        for (const Option &o : all) {
            const QString value = o.value;
            optionColumn->addWidget(FavoriteSettingsDrawer::_buildOption(
                guard->hideMode(), o.icon, dark,
                [guard, self, value] {
                    // The mode is stored before the sheet closes, and each step has its own guard:
                    // a vanished controller still lets the sheet close.
                    if (guard)
                        guard->setHideMode(value);
                    if (self && fw::AppWindow::current())
                        fw::AppWindow::current()->modalLayer()->close(self);
                },
                o.subtitle, o.title, o.value));
        }
    };
    rebuild();
    // Kept in a local variable so that it lives in the coroutine until the sheet's task below has
    // ended.
    fw::Worker watch = fw::bindView(sheet, { controller->hideMode.notifier() }, rebuild);
    fw::ModalOptions sheetOptions;
    sheetOptions.style = fw::ModalOptions::Style::BottomSheet;
    sheetOptions.maxHeightRatio = 0.9;
    auto shown = window->modalLayer()->present(sheet, sheetOptions);
    co_await std::move(shown);
}
