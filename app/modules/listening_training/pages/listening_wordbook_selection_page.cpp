/*
 * Builds the setup screen of the dictation: the learner picks a word source, a question type and a
 * wordbook, then starts. The choices live in the controller, not in the widgets: a tap changes the
 * controller, its notifiers call `_rebuild()`, and the whole body is cleared and made again from
 * the controller's values. Because each rebuild makes new boxes, the page keeps how far each
 * selection blend had come and hands it to the box that replaces the old one. Starting and
 * visiting the store run as coroutines that hold the controller weakly and test it again after
 * waiting.
 */
#include "modules/listening_training/pages/listening_wordbook_selection_page.h"

#include "config/routes.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/listening_training/controllers/listening_training_controller.h"
#include "modules/listening_training/pages/listening_training_page.h"
#include "modules/listening_training/views/listening_palette.h"
#include "modules/listening_training/views/view_rebuild.h"
#include "modules/study_plan/wordbook_cover.h"
#include "utils/screen_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/grow_with_text.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/selection_blend.h"
#include "widgets/shadow_under.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {

namespace P = ListeningPalette;

using ViewRebuild::clearLayout;
using ViewRebuild::later;

// Installs a QVBoxLayout, and callers rely on that: `headerCard()` and the two message cards in
// `_buildBody()` static_cast `layout()` to it without a check. Change the layout type here and
// those casts become undefined behaviour.
QWidget *card(bool dark)
{
    QWidget *c = FavoritesUi::panel(20, DesignTokens::cardColor(dark), P::border(dark));
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    return c;
}

QWidget *headerCard(bool dark)
{
    QWidget *c = card(dark);
    auto *col = static_cast<QVBoxLayout *>(c->layout());
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    QWidget *tile = FavoritesUi::panel(14, DesignTokens::primary(), Qt::transparent, 0);
    tile->setFixedSize(48, 48);
    auto *tl = new QVBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new GlyphIcon(Icons::headphones, 26, P::onFill()), 0, Qt::AlignCenter);
    top->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->addWidget(FavoritesUi::label(QStringLiteral("听力训练"), 20, QFont::Bold, DesignTokens::mainText(dark)));
    texts->addWidget(FavoritesUi::label(
        QStringLiteral("通过听写练习提高俄语听力水平"), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    // The stretch gives the texts all the width left beside the fixed 48 px tile.
    top->addLayout(texts, 1);
    col->addLayout(top);
    for (const QString &chip : { QStringLiteral("从每日学习或待复习单词中获取"), QStringLiteral("自动获取所有可用单词"),
             QStringLiteral("可重复播放音频") }) {
        auto *row = new QHBoxLayout;
        row->addWidget(new GlyphIcon(Icons::check_circle, 14, DesignTokens::primary()));
        row->addWidget(FavoritesUi::label(chip, 13, QFont::Normal, DesignTokens::mainText(dark)), 1);
        col->addLayout(row);
    }
    auto *notice = new QHBoxLayout;
    notice->addWidget(new GlyphIcon(Icons::info, 14, P::accuracyOrange()));
    notice->addWidget(
        FavoritesUi::label(QStringLiteral("此功能没有记录同步，不会记录进度"), 12, QFont::Normal, P::accuracyOrange()),
        1);
    col->addLayout(notice);
    return c;
}

/// A choice or a wordbook card: between plain (0) and selected (1) its fill, border and ink blend.
class SelectBox : public TapArea {
public:
    // Filled by position in `choice()` and `bookCard()` (fill, gradient end, border), so
    // reordering the fields would swap colours without a compile error.
    struct Look {
        QColor fill;
        QColor fillEnd; ///< the gradient's end, or invalid for a flat fill
        QColor border; ///< transparent for none
    };
    /// `selectedShadow`: the shadow the selected look casts, coming in with the blend.
    SelectBox(Look plain, Look selected, qreal radius, BoxShadow selectedShadow)
        : m_plain(plain), m_selected(selected), m_radius(radius)
    {
        // Painted in the page's column: the row or list around the box leaves no room for it.
        ShadowUnder::under(
            this, radius,
            [this, selectedShadow] {
                // Works on a copy, so `selectedShadow` keeps its full strength and the scaling
                // never compounds. A shadow of alpha 0.3 comes out as 0.15 when `m_shown` is 0.5,
                // and as 0 when the box is plain.
                BoxShadow shadow = selectedShadow;
                shadow.colour.setAlphaF(selectedShadow.colour.alphaF() * m_shown);
                return QList<BoxShadow>{ shadow };
            },
            1);
    }
    /// Children whose colour goes from `plain` to `selected` with the blend.
    void addInk(GlyphIcon *icon, QLabel *label, QColor plain, QColor selected)
    {
        // Only stores the pointers and colours; nothing is recoloured until the next `setShown()`.
        // The box does not own these through the pointers, so both must live as long as it does,
        // which `choice()` ensures by placing them in the box's own layout.
        m_icon = icon;
        m_label = label;
        m_inkPlain = plain;
        m_inkSelected = selected;
    }
    // The one place where the blend position changes: 0 is plain, 1 is selected. It is driven by
    // the SelectionBlend callback set in `_carrySelections()`.
    void setShown(qreal shown)
    {
        m_shown = shown;
        const QColor ink = SelectionBlend::mix(m_inkPlain, m_inkSelected, shown);
        // Both pointers stay null for wordbook cards, since `bookCard()` never calls `addInk()`;
        // their text keeps its colour throughout the blend.
        if (m_icon)
            m_icon->setColour(ink);
        if (m_label) {
            QPalette pal = m_label->palette();
            pal.setColor(QPalette::WindowText, ink);
            m_label->setPalette(pal);
        }
        // The shadow is painted outside this widget, so repainting the box alone would leave it at
        // its former strength.
        if (ShadowUnder *shadow = ShadowUnder::of(this))
            shadow->update();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on the path, so the half-pixel inset puts the border on whole
        // pixels inside the widget; on the bare rect its outer half would be clipped.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The plain look goes down at full opacity and the selected one is laid over it at
        // `m_shown`, so at 0.25 the selected colours cover a quarter. Fading the plain look out as
        // well would let the page show through halfway.
        paintLook(p, r, m_plain, 1);
        paintLook(p, r, m_selected, m_shown);
    }

private:
    void paintLook(QPainter &p, const QRectF &r, const Look &look, qreal opacity) const
    {
        if (opacity <= 0)
            return;
        p.setOpacity(opacity);
        // An invalid end colour, as given by `QColor()`, selects the flat fill; otherwise the
        // gradient runs from the top left corner to the bottom right.
        if (look.fillEnd.isValid()) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, look.fill);
            g.setColorAt(1, look.fillEnd);
            p.setBrush(g);
        } else {
            p.setBrush(look.fill);
        }
        // With no visible border the pen is switched off, because QPainter would otherwise stroke
        // the outline with its default pen.
        p.setPen(look.border.alpha() > 0 ? QPen(look.border, 1) : QPen(Qt::NoPen));
        p.drawRoundedRect(r, m_radius, m_radius);
        p.setOpacity(1);
    }

    Look m_plain;
    Look m_selected;
    qreal m_radius;
    qreal m_shown = 0;
    GlyphIcon *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QColor m_inkPlain;
    QColor m_inkSelected;
};

// `selected` is fixed for the life of the box: a tap does not flip it, but changes the controller,
// and the rebuild makes a new box with the new value. The font weight therefore switches at once,
// while fill, border, shadow and ink blend.
QWidget *choice(IconName icon, const QString &label, bool selected, bool dark, std::function<void()> onTap)
{
    auto *b = new SelectBox({ DesignTokens::cardColor(dark), QColor(), P::border(dark) },
        { DesignTokens::primary(), DesignTokens::secondary(), Qt::transparent }, 14,
        { withOpacity(DesignTokens::primary(), 0.3), 10, { 0, 4 }, 0 });
    b->setObjectName(QStringLiteral("choiceButton"));
    // `control()` finds the box by this label, and `_carrySelections()` joins it to the object
    // name as the key for the blend, so labels must differ between the choices and must stay the
    // same from one build to the next.
    b->setProperty("controlLabel", label);
    b->setProperty("selected", selected);
    b->setFixedHeight(52);
    b->setCursor(Qt::PointingHandCursor);
    const QColor colour = selected ? P::onFill() : DesignTokens::secondaryText(dark);
    auto *l = new QHBoxLayout(b);
    l->addStretch(1);
    auto *glyph = new GlyphIcon(icon, 18, colour);
    l->addWidget(glyph);
    QLabel *text = FavoritesUi::label(label, 14, selected ? QFont::Bold : QFont::Medium, colour);
    l->addWidget(text);
    l->addStretch(1);
    // The ends match the two values `colour` can take above, so the ink at rest agrees with what
    // the glyph and label were created with.
    b->addInk(glyph, text, DesignTokens::secondaryText(dark), P::onFill());
    b->onTap = std::move(onTap);
    return b;
}

// Equal stretch factors share the row evenly whatever the lengths of the two labels.
QWidget *section(const QString &title, QWidget *left, QWidget *right, bool dark)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(FavoritesUi::label(title, 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    col->addLayout(row);
    return box;
}

// Shows selection in two ways: the SelectBox look, which blends, and the round mark at the right,
// which is built either empty or ticked.
QWidget *bookCard(const UserWordbook &book, bool selected, bool dark, std::function<void()> onTap)
{
    // The selected tint is laid over the card's own colour.
    const QColor selectedFill = SelectionBlend::mix(DesignTokens::cardColor(dark),
        QColor(DesignTokens::primary().rgb()), P::tint(DesignTokens::primary(), 0.08).alphaF());
    auto *c = new SelectBox({ DesignTokens::cardColor(dark), QColor(), P::border(dark) },
        { selectedFill, QColor(), P::tint(DesignTokens::primary(), 0.5) }, 16,
        { withOpacity(DesignTokens::primary(), 0.35), 16, { 0, 6 }, 0 });
    // The name keeps the blend keys of wordbooks apart from those of the choices, even where a
    // book's title equals a choice's label.
    c->setObjectName(QStringLiteral("wordbookCard"));
    c->setProperty("controlLabel", book.title);
    c->setProperty("selected", selected);
    c->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(c);
    row->setContentsMargins(12, 12, 14, 12);
    row->setSpacing(12);
    const QColor theme = WordbookCover::color(book.category);
    auto *cover = new QWidget;
    cover->setObjectName(QStringLiteral("cover"));
    cover->setFixedSize(60, 80);
    cover->setAttribute(Qt::WA_StyledBackground);
    // The `#cover` selector confines the rule to this widget, so the glyph inside does not get the
    // gradient too. HexArgb writes the colours as #AARRGGBB; the default name format would drop
    // the alpha of the tint.
    cover->setStyleSheet(QStringLiteral(
        "#cover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); border-radius: 10px; }")
                             .arg(theme.name(QColor::HexArgb), P::tint(theme, 0.8).name(QColor::HexArgb)));
    auto *cl = new QVBoxLayout(cover);
    cl->addWidget(new GlyphIcon(WordbookCover::icon(book.category), 26, P::onFill()), 0, Qt::AlignCenter);
    row->addWidget(cover);
    auto *texts = new QVBoxLayout;
    QLabel *title = FavoritesUi::label(book.title, 15, QFont::Bold, DesignTokens::mainText(dark));
    title->setWordWrap(true);
    // Wrapping alone would let a long title stretch the card; the height cap cuts off whatever
    // goes past 44 px.
    title->setMaximumHeight(44);
    texts->addWidget(title);
    if (!book.description.isEmpty()) {
        QLabel *d = FavoritesUi::label(book.description, 12, QFont::Normal, DesignTokens::secondaryText(dark));
        // An ignored horizontal size hint keeps a long description from forcing the card wider
        // than its column.
        d->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(d);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    QWidget *mark = FavoritesUi::panel(12, selected ? DesignTokens::primary() : Qt::transparent,
        selected ? DesignTokens::primary() : DesignTokens::secondaryText(dark), 2);
    mark->setFixedSize(24, 24);
    if (selected) {
        auto *ml = new QVBoxLayout(mark);
        ml->setContentsMargins(0, 0, 0, 0);
        ml->addWidget(new GlyphIcon(Icons::check, 16, P::onFill()), 0, Qt::AlignCenter);
    }
    row->addWidget(mark);
    c->onTap = std::move(onTap);
    return c;
}

// The pointer is taken by value so that it lives in the coroutine frame. The controller can go
// away while the store is open, hence the test after the wait rather than before it; the store
// opens even if the controller is already gone.
QCoro::Task<> openStoreThenReload(QPointer<ListeningTrainingController> controller)
{
    QCoro::Task<QVariant> store = fw::Navigator::instance().toNamed(Routes::vocabularyStore);
    co_await std::move(store);
    if (!controller)
        co_return;
    QCoro::Task<> reload = controller->refreshWordbooks();
    co_await std::move(reload);
}

// Opens the training page only when `startTraining()` yields true and the controller still exists
// after the wait. If either fails the coroutine ends quietly and the learner stays on this page
// with the choices as they were.
QCoro::Task<> startThenOpen(QPointer<ListeningTrainingController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<bool> start = controller->startTraining();
    const bool created = co_await std::move(start);
    if (!created || !controller)
        co_return;
    fw::PageBuilder page = [](const fw::RouteContext &) -> QWidget * { return new ListeningTrainingPage; };
    QCoro::Task<QVariant> shown = fw::Navigator::instance().to(page);
    co_await std::move(shown);
}

} // namespace

ListeningWordbookSelectionPage::ListeningWordbookSelectionPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ListeningWordbookSelectionPage"));
    // May be null. The page then binds to nothing, and `_buildBody()` leaves the area under the
    // app bar empty.
    m_controller = fw::Container::instance().tryFind<ListeningTrainingController>();
    m_body = framePage(this, AppBarFactory::standard(QStringLiteral("听力训练")));
    if (m_controller) {
        ListeningTrainingController &c = *m_controller;
        // Every controller value whose change must show on this page has to be in this list, since
        // `_buildBody()` reads them once and the widgets do not follow them afterwards. The theme
        // is listed because colours are also fixed when the widgets are built.
        fw::bindView(this,
            { c.isLoading.notifier(), c.loadingText.notifier(), c.wordbooks.notifier(), c.selectedWordbook.notifier(),
                c.dataSource.notifier(), c.questionType.notifier(), c.wordbooksLoadFailed.notifier(),
                ThemeWatch::themeNotifier() },
            [this] { _rebuild(); });
    }
    // The binding reacts to changes, so the first content is built by hand, also when there is no
    // controller. `m_built` is set afterwards, which keeps `resizeEvent()` from rebuilding during
    // construction.
    _rebuild();
    m_built = true;
}

void ListeningWordbookSelectionPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compares only which layout applies, not the size, so ordinary resizing keeps the widgets and
    // their scroll positions. `m_large` is not written here; `_buildBody()` sets it when it picks
    // the layout.
    const bool large = ScreenUtils::instance().isLargeScreen() && width() > height();
    if (m_built && large != m_large)
        _rebuild();
}

// Returns the first match among all descendants, or null if there is none. `isHidden()` looks at
// the widget's own flag, so a match inside a hidden parent is not ruled out. Besides choices and
// wordbooks, the start button and the two message cards carry a label.
QWidget *ListeningWordbookSelectionPage::control(const QString &label) const
{
    for (QWidget *w : findChildren<QWidget *>())
        if (w->property("controlLabel").toString() == label && !w->isHidden())
            return w;
    return nullptr;
}

// Returns at once while the coroutine goes on. It does not test `canStartTraining()` itself: that
// gate is the missing `onTap` on a disabled start button, so another caller must do its own check.
void ListeningWordbookSelectionPage::startPressed()
{
    fw::fireAndForget(startThenOpen(m_controller), QStringLiteral("ListeningWordbookSelectionPage.start"));
}

void ListeningWordbookSelectionPage::_rebuild()
{
    // Taken before the body is cleared, so that new boxes can be told from earlier ones that are
    // still children of the page. The old pointers serve for comparison only and must not be
    // dereferenced after `_buildBody()`.
    const QList<QWidget *> before = findChildren<QWidget *>();
    const QSet<QWidget *> old(before.begin(), before.end());
    _buildBody();
    _carrySelections(old);
}

void ListeningWordbookSelectionPage::_carrySelections(const QSet<QWidget *> &old)
{
    // Built again on each change: each choice and card runs its blend on from how the last one
    // showing the same thing looked.
    m_selectionBoxes.clear();
    // Tapping 待复习 while 每日学习 is selected gives two new boxes: one selected that resumes from 0 and
    // rises to 1, one plain that resumes from 1 and falls to 0. If another rebuild comes when the
    // first has reached 0.4, its successor goes on from 0.4 instead of jumping.
    for (QWidget *w : findChildren<QWidget *>()) {
        // SelectBox has no Q_OBJECT macro, so `qobject_cast` cannot be used to recognise it.
        auto *box = dynamic_cast<SelectBox *>(w);
        if (!box || old.contains(w))
            continue;
        const QString key = box->objectName() + QLatin1Char('/') + box->property("controlLabel").toString();
        m_selectionBoxes.insert(key, box);
        const bool selected = box->property("selected").toBool();
        // -1 lies outside the blend's range and marks a key not seen before; such a box simply
        // starts in its own state. `m_selectionShown` is not emptied between builds, so positions
        // survive a spell in which only the loading animation is shown.
        const qreal shownBefore = m_selectionShown.value(key, -1);
        QPointer<ListeningWordbookSelectionPage> page(this);
        QPointer<QWidget> self(box);
        // The blend may outlive the box or the page, so both are held weakly. `box` and `self` are
        // the same object, and `self` must be tested before `box` is used.
        SelectionBlend *blend = SelectionBlend::attach(box, selected, selected, [page, self, box, key](qreal t) {
            if (!self)
                return;
            box->setShown(t);
            // Only the newest box for a key may record its position. An older one whose blend is
            // still running would otherwise overwrite the value with its own.
            if (page && page->m_selectionBoxes.value(key) == self.data())
                page->m_selectionShown[key] = t;
        });
        if (shownBefore >= 0)
            blend->resumeFrom(shownBefore);
    }
}

void ListeningWordbookSelectionPage::_buildBody()
{
    clearLayout(m_body);
    if (!m_controller)
        return;
    ListeningTrainingController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    // Loading replaces the whole body, choices and start button included, so nothing can be
    // changed or started meanwhile.
    if (c.isLoading()) {
        auto *loading = new LoadingAnimation(LoadingType::gif, LoadingSize::large,
            c.loadingText().isEmpty() ? QStringLiteral("加载中...") : c.loadingText(), std::nullopt, true, true);
        m_body->addWidget(loading, 1);
        return;
    }
    QWidget *window = this->window();
    // Two columns need both a large screen and a landscape window: 1200 by 800 gets them, 800 by
    // 1200 does not. Until the page has a parent, `window()` is the page itself, so the first
    // build may choose differently from what `resizeEvent()` later finds.
    m_large = ScreenUtils::instance().isLargeScreen() && window && window->width() > window->height();
    QPointer<ListeningTrainingController> guard = m_controller;
    // Wraps a controller change for use as a tap handler. It goes through `later()` rather than
    // running directly because the change leads to a rebuild, which clears the very box whose
    // handler was called. The controller is tested when the change runs, not when the handler is
    // made.
    const auto act = [this, guard](std::function<void(ListeningTrainingController &)> fn) {
        return later(this, [guard, fn] {
            if (guard)
                fn(*guard);
        });
    };
    QWidget *source = section(QStringLiteral("选择数据源"),
        choice(Icons::book, QStringLiteral("每日学习"), c.dataSource() == DataSourceType::newWords, dark,
            act([](ListeningTrainingController &r) { r.setDataSource(DataSourceType::newWords); })),
        choice(Icons::replay, QStringLiteral("待复习"), c.dataSource() == DataSourceType::review, dark,
            act([](ListeningTrainingController &r) { r.setDataSource(DataSourceType::review); })),
        dark);
    QWidget *type = section(QStringLiteral("选择题目类型"),
        choice(Icons::text_fields, QStringLiteral("单词听写"), c.questionType() == ListeningQuestionType::word, dark,
            act([](ListeningTrainingController &r) { r.setQuestionType(ListeningQuestionType::word); })),
        choice(Icons::format_quote, QStringLiteral("句子听写"), c.questionType() == ListeningQuestionType::sentence,
            dark, act([](ListeningTrainingController &r) { r.setQuestionType(ListeningQuestionType::sentence); })),
        dark);

    auto *books = new QWidget;
    auto *bookCol = new QVBoxLayout(books);
    bookCol->setContentsMargins(0, 0, 0, 0);
    bookCol->setSpacing(12);
    // Both conditions count: when a reload fails but wordbooks are already listed, the list stays
    // and can still be used.
    if (c.wordbooks.isEmpty() && c.wordbooksLoadFailed()) {
        // Offline the list could not be had: the learner's wordbooks are not gone, so no store.
        QWidget *failed = card(dark);
        failed->setProperty("controlLabel", QStringLiteral("词书加载失败"));
        auto *fc = static_cast<QVBoxLayout *>(failed->layout());
        fc->addWidget(new GlyphIcon(Icons::wifi_off, 40, DesignTokens::secondaryText(dark)), 0, Qt::AlignHCenter);
        QLabel *t
            = FavoritesUi::label(QStringLiteral("词书加载失败"), 16, QFont::DemiBold, DesignTokens::mainText(dark));
        t->setAlignment(Qt::AlignCenter);
        fc->addWidget(t);
        QLabel *h = FavoritesUi::label(QStringLiteral("暂时无法加载你的词书，请检查网络后重试"), 13, QFont::Normal,
            DesignTokens::secondaryText(dark));
        h->setAlignment(Qt::AlignCenter);
        fc->addWidget(h);
        // `guard` is tested at the tap, since the button may still be there after the controller
        // has gone. The result is not awaited here; the list or the failed state comes back
        // through the bound notifiers.
        fc->addWidget(FavoritesUi::button(QStringLiteral("重试"), FavoritesUi::ButtonKind::filled,
                          [guard] {
                              if (guard)
                                  fw::fireAndForget(guard->refreshWordbooks(),
                                      QStringLiteral("ListeningWordbookSelectionPage.retry"));
                          }),
            0, Qt::AlignHCenter);
        bookCol->addWidget(failed);
    } else if (c.wordbooks.isEmpty()) {
        // Reached only when the list is empty without a failed load, so sending the learner to the
        // store makes sense here.
        QWidget *empty = card(dark);
        empty->setProperty("controlLabel", QStringLiteral("暂无可用词书"));
        auto *ec = static_cast<QVBoxLayout *>(empty->layout());
        ec->addWidget(new GlyphIcon(Icons::menu_book, 40, DesignTokens::secondaryText(dark)), 0, Qt::AlignHCenter);
        QLabel *t
            = FavoritesUi::label(QStringLiteral("暂无可用词书"), 16, QFont::DemiBold, DesignTokens::mainText(dark));
        t->setAlignment(Qt::AlignCenter);
        ec->addWidget(t);
        QLabel *h = FavoritesUi::label(
            QStringLiteral("请先添加词书后再进行听力训练"), 13, QFont::Normal, DesignTokens::secondaryText(dark));
        h->setAlignment(Qt::AlignCenter);
        ec->addWidget(h);
        ec->addWidget(FavoritesUi::button(QStringLiteral("去添加词书"), FavoritesUi::ButtonKind::filled,
                          [guard] {
                              fw::fireAndForget(
                                  openStoreThenReload(guard), QStringLiteral("ListeningWordbookSelectionPage.store"));
                          }),
            0, Qt::AlignHCenter);
        bookCol->addWidget(empty);
    } else {
        for (const UserWordbook &book : c.wordbooks()) {
            // Compares ids rather than objects, so the selection still matches after a reload has
            // replaced the wordbook objects. With nothing selected the test stops at the null
            // check and no card is marked.
            const bool selected = c.selectedWordbook() && c.selectedWordbook()->id == book.id;
            // The handler captures its own copy of `book`; a reference into the controller's list
            // could dangle once the list is replaced.
            bookCol->addWidget(bookCard(
                book, selected, dark, act([book](ListeningTrainingController &r) { r.selectWordbook(book); })));
        }
    }

    // Read once per build, so the button becomes usable through the rebuild that follows a change
    // of a bound value. When false the button is still drawn, but faded and without a handler or a
    // hand cursor.
    const bool canStart = c.canStartTraining();
    auto *startButton = new TapArea;
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setProperty("controlLabel", QStringLiteral("开始训练"));
    startButton->setProperty("enabledAction", canStart);
    GrowWithText::height(startButton, 56);
    // A QWidget subclass does not draw a style sheet background unless this is set or it paints
    // one itself.
    startButton->setAttribute(Qt::WA_StyledBackground);
    const QColor fill = canStart ? DesignTokens::primary()
        : dark                   ? P::tint(P::onFill(), 0.12)
                                 : P::tint(DesignTokens::secondaryText(false), 0.3);
    startButton->setStyleSheet(
        QStringLiteral("#startButton { background: %1; border-radius: 16px; }").arg(fill.name(QColor::HexArgb)));
    auto *sl = new QHBoxLayout(startButton);
    sl->addStretch(1);
    sl->addWidget(new GlyphIcon(Icons::play_arrow, 22, P::onFill()));
    sl->addWidget(FavoritesUi::label(QStringLiteral("开始训练"), 17, QFont::Bold, P::onFill()));
    sl->addStretch(1);
    if (canStart) {
        startButton->setCursor(Qt::PointingHandCursor);
        QPointer<ListeningWordbookSelectionPage> self(this);
        startButton->onTap = [self] {
            if (self)
                self->startPressed();
        };
    }

    // One column: everything scrolls together, except the start button.
    if (!m_large) {
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(16, 12, 16, 24);
        col->setSpacing(16);
        col->addWidget(headerCard(dark));
        col->addWidget(source);
        col->addWidget(type);
        col->addWidget(
            FavoritesUi::label(QStringLiteral("选择词书"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
        col->addWidget(books);
        col->addSpacing(40);
        col->addStretch(1);
        m_body->addWidget(makeTransparentScrollArea(content), 1);
        // Added to the body beside the scroll area rather than inside it, so the start button
        // stays in view however long the wordbook list is.
        auto *bar = new QWidget;
        auto *bl = new QVBoxLayout(bar);
        bl->setContentsMargins(16, 8, 16, 16);
        bl->addWidget(startButton);
        m_body->addWidget(bar);
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *left = new QWidget;
    auto *lc = new QVBoxLayout(left);
    lc->setContentsMargins(24, 16, 24, 24);
    lc->setSpacing(16);
    lc->addWidget(headerCard(dark));
    lc->addWidget(source);
    lc->addWidget(type);
    lc->addWidget(startButton);
    lc->addStretch(1);
    // The stretch factors 2 and 3 split the width left by the 1 px divider: of 1001 px the left
    // column gets 400 and the right 600, unless minimum widths demand otherwise. Each column
    // scrolls on its own.
    row->addWidget(makeTransparentScrollArea(left), 2);
    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(DesignTokens::getThemeBorderColor(dark).name(QColor::HexArgb)));
    row->addWidget(divider);
    auto *right = new QWidget;
    auto *rc = new QVBoxLayout(right);
    rc->setContentsMargins(24, 16, 24, 16);
    rc->setSpacing(12);
    auto *heading = new QHBoxLayout;
    heading->addWidget(new GlyphIcon(Icons::library_books, 20, DesignTokens::primary()));
    heading->addWidget(
        FavoritesUi::label(QStringLiteral("选择词书"), 16, QFont::DemiBold, DesignTokens::mainText(dark)));
    heading->addStretch(1);
    rc->addLayout(heading);
    // The extra holder lets a stretch follow the cards, so a short list stays at the top instead
    // of spreading over the height. The heading is outside the scroll area and remains visible.
    auto *bookHolder = new QWidget;
    auto *bh = new QVBoxLayout(bookHolder);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->addWidget(books);
    bh->addStretch(1);
    rc->addWidget(makeTransparentScrollArea(bookHolder), 1);
    row->addWidget(right, 3);
    // Here the body holds a nested layout, where the other forms hold plain widgets, so clearing
    // it before the next build has to reach into child layouts too.
    m_body->addLayout(row, 1);
}
