/*
 * Shows one favourite as a card with its title, translation, notes and buttons for lookup, speech
 * and deletion. _rebuild() discards the column's content and lays it out again from the
 * controller's hideMode and m_isRevealed; it runs at construction, when the mode, theme or text
 * scale changes, and after each toggleReveal(). As the child widgets are so short-lived, lasting
 * state sits in the card's fields, among them m_revealShown, which carries the tint's progress
 * from one box to the next. Speech and deletion run as coroutines on copied values, because the
 * card may be gone before they end.
 */
#include "modules/favorites/widgets/favorite_word_card.h"

#include "base/failure_text.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "global/services/theme_service.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_palette.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/outside_text.h"
#include "widgets/selection_blend.h"
#include "widgets/tap_area.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using FavoritesUi::ButtonKind;

// The tint is a style sheet background on the label itself, and the contents margins give the text
// room inside the rounded shape.
QLabel *cardPosTag(const QString &pos)
{
    QLabel *tag = FavoritesUi::label(pos, 11, QFont::Medium, DesignTokens::primary());
    tag->setContentsMargins(6, 1, 6, 1);
    tag->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;")
                           .arg(FavoritesPalette::tint(DesignTokens::primary(), 0.12).name(QColor::HexArgb)));
    tag->setObjectName(QStringLiteral("favoritePosTag"));
    return tag;
}

/// At most two lines, the second cut with an ellipsis; the card is built again on a font step.
ElidedText *cardTwoLines(const QString &text, qreal size, const QColor &colour)
{
    auto *lines = new ElidedText(text, AppFont::font(size), colour, 2);
    OutsideText::setToolTip(lines, text);
    return lines;
}

/// The tappable box of a hiding mode: its tint fades out as it is revealed and back as it hides.
class CardHideBlock : public TapArea {
public:
    // Starts fully tinted; the blend attached in _buildHideBlock() drives the value from there
    // through setRevealed().
    explicit CardHideBlock(QColor tint) : m_tint(std::move(tint)) { }
    /// 0 hidden (tinted) to 1 revealed (untinted).
    void setRevealed(qreal shown)
    {
        m_shown = shown;
        update();
    }
    qreal revealed() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor fill = SelectionBlend::mix(m_tint, Qt::transparent, m_shown);
        // A fully revealed box has nothing left to paint.
        if (fill.alpha() == 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor m_tint;
    qreal m_shown = 0;
};

// Null when no ThemeService is registered.
const fw::ObservableNotifier *favCardThemeNotifier()
{
    auto *theme = fw::Container::instance().tryFind<ThemeService>();
    return theme ? theme->isDarkMode.notifier() : nullptr;
}

} // namespace

// A single Cyrillic letter decides for "ru". The two ranges cover а to я and А to Я; ё (0451) and
// Ё (0401) lie outside them in Unicode and are tested on their own. "дом 1" gives "ru" at its
// first letter, while "123" or an empty string runs through the loop and gives "zh".
QString FavoriteWordCard::speechLanguage(const QString &word)
{
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if ((u >= 0x0430 && u <= 0x044F) || (u >= 0x0410 && u <= 0x042F) || u == 0x0451 || u == 0x0401)
            return QStringLiteral("ru");
    }
    return QStringLiteral("zh");
}

// Without a controller nothing is watched: the card is built once, in mode "none", and later
// changes of theme or text scale do not rebuild it.
FavoriteWordCard::FavoriteWordCard(FavoriteWordResponse favorite, FavoriteWordsController *controller, QWidget *parent)
    : QWidget(parent), m_favorite(std::move(favorite)), m_controller(controller)
{
    setObjectName(QStringLiteral("favoriteWordCard"));
    setAttribute(Qt::WA_StyledBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 14, 16, 10);
    m_column->setSpacing(8);
    if (m_controller)
        m_watch = fw::bindView(this,
            { m_controller->hideMode.notifier(), favCardThemeNotifier(), ThemeWatch::textScaleNotifier() },
            [this] { _rebuild(); });
    _rebuild();
}

// Serves both the open title and the revealed box of mode "reroror", so the word looks the same in
// each. The title comes from the controller's displayTitle(), or from the raw word text when there
// is no controller.
QWidget *FavoriteWordCard::_buildTitleRow(bool dark)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QString title = m_controller ? m_controller->displayTitle(m_favorite) : m_favorite.wordText;
    QLabel *word = FavoritesUi::label(title, 18, QFont::Bold, DesignTokens::mainText(dark));
    word->setObjectName(QStringLiteral("favoriteWordTitle"));
    row->addWidget(word);
    if (!m_favorite.partOfSpeech.isEmpty())
        row->addWidget(cardPosTag(m_favorite.partOfSpeech));
    row->addStretch(1);
    return box;
}

// Builds the box in one of two states: closed, with a hint to tap, or open, with the translation
// or the title row. `hidesTranslation` picks which of the two texts is covered. The state is fixed
// at building, so a tap flips m_isRevealed and has the whole card built again.
QWidget *FavoriteWordCard::_buildHideBlock(bool dark, bool hidesTranslation)
{
    auto *block = new CardHideBlock(FavoritesPalette::tint(DesignTokens::primary(), 0.08));
    block->setObjectName(QStringLiteral("favoriteHideBlock"));
    block->setMinimumHeight(44);
    block->setCursor(Qt::PointingHandCursor);
    // Built again on each tap: the tint runs on from how the last box showed it.
    const qreal shownBefore = m_revealShown;
    m_hideBlock = block;
    QPointer<FavoriteWordCard> card(this);
    SelectionBlend *blend = SelectionBlend::attach(block, m_isRevealed, m_isRevealed, [block, card](qreal shown) {
        block->setRevealed(shown);
        // A replaced box lives on until its deferred deletion and may still report progress; only
        // the newest box may write the card's value.
        if (card && card->m_hideBlock == block)
            card->m_revealShown = shown;
    });
    // A negative value means there is no earlier progress to go on from. If the last box had
    // reached 0.4 when it was tapped again, the new one starts at 0.4 and does not jump to an end
    // state.
    if (shownBefore >= 0)
        blend->resumeFrom(shownBefore);
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(12, 8, 12, 8);
    if (!m_isRevealed) {
        row->addStretch(1);
        row->addWidget(new GlyphIcon(Icons::touch_app, 18, DesignTokens::primary()));
        row->addWidget(
            FavoritesUi::label(hidesTranslation ? QStringLiteral("点击查看词义") : QStringLiteral("点击查看单词"), 14,
                QFont::Medium, DesignTokens::primary()));
        row->addStretch(1);
    } else if (hidesTranslation) {
        row->addWidget(cardTwoLines(m_favorite.translation, 15, DesignTokens::secondaryText(dark)), 1);
    } else {
        QWidget *title = _buildTitleRow(dark);
        row->addWidget(title, 1);
    }
    QPointer<FavoriteWordCard> self(this);
    block->onTap = [self] {
        // Put off to the next turn of the event loop, because toggleReveal() discards this very
        // box while its tap is still being handled. With the card as context, the call is dropped
        // if the card goes first.
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->toggleReveal();
            });
    };
    return block;
}

// Mode "none" gives title and translation, "chinese" gives the title and a box over the
// translation, and "reroror" gives a box over the title with the translation below it.
// m_isRevealed is left alone here, so a rebuild for a new theme or text scale keeps an open box
// open.
void FavoriteWordCard::_rebuild()
{
    const bool dark = DesignTokens::isDark();
    const QString mode = m_controller ? m_controller->hideMode() : QStringLiteral("none");
    setStyleSheet(QStringLiteral("#favoriteWordCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(FavoritesPalette::card(dark).name(QColor::HexArgb),
                          FavoritesPalette::cardBorder(dark).name(QColor::HexArgb)));
    // Removing a layout item does not remove its widget, so both are released. The widgets go with
    // deleteLater, since the rebuild may have been set off by one of them; spacers have no widget
    // and only their item is deleted.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_builtMode = mode;
    if (mode != QStringLiteral("reroror"))
        m_column->addWidget(_buildTitleRow(dark));
    else
        m_column->addSpacing(4);
    if (mode == QStringLiteral("none")) {
        ElidedText *translation = cardTwoLines(m_favorite.translation, 15, DesignTokens::secondaryText(dark));
        translation->setObjectName(QStringLiteral("favoriteTranslation"));
        m_column->addWidget(translation);
    } else if (mode == QStringLiteral("chinese")) {
        m_column->addWidget(_buildHideBlock(dark, true));
    } else {
        m_column->addWidget(_buildHideBlock(dark, false));
        ElidedText *translation = cardTwoLines(m_favorite.translation, 15, DesignTokens::secondaryText(dark));
        translation->setObjectName(QStringLiteral("favoriteTranslation"));
        m_column->addWidget(translation);
    }
    // Notes can be absent or present but empty; neither case leaves an empty panel.
    if (m_favorite.notes && !m_favorite.notes->isEmpty()) {
        QWidget *notes
            = FavoritesUi::panel(8, FavoritesPalette::tint(DesignTokens::primary(), 0.06), Qt::transparent, 0);
        notes->setObjectName(QStringLiteral("favoriteNotes"));
        auto *row = new QHBoxLayout(notes);
        row->setContentsMargins(10, 6, 10, 6);
        row->addWidget(new GlyphIcon(Icons::note, 14, DesignTokens::secondaryText(dark)), 0, Qt::AlignTop);
        row->addWidget(cardTwoLines(*m_favorite.notes, 12, DesignTokens::secondaryText(dark)), 1);
        m_column->addWidget(notes);
    }
    auto *actionBox = new QWidget;
    auto *actions = new QHBoxLayout(actionBox);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    actions->addStretch(1);
    QPointer<FavoriteWordCard> self(this);
    auto *search = new GlyphButton(Icons::search, 20, DesignTokens::secondaryText(dark), 36);
    connect(search, &GlyphButton::clicked, this, [self] {
        if (self)
            self->lookUp();
    });
    // Speaks the word in every mode, even while its text is covered.
    auto *speaker = new GlyphButton(Icons::volume_up, 20, DesignTokens::secondaryText(dark), 36);
    connect(speaker, &GlyphButton::clicked, this, [self] {
        if (self)
            fw::fireAndForget(self->playWord(), QStringLiteral("FavoriteWordCard.playWord"));
    });
    auto *remove = new GlyphButton(Icons::delete_outline, 20, DesignTokens::error(), 36);
    remove->setObjectName(QStringLiteral("favoriteDelete"));
    connect(remove, &GlyphButton::clicked, this, [self] {
        if (self)
            fw::fireAndForget(self->confirmDelete(), QStringLiteral("FavoriteWordCard.confirmDelete"));
    });
    actions->addWidget(search);
    actions->addWidget(speaker);
    actions->addWidget(remove);
    m_column->addWidget(actionBox);
}

// The flag is flipped first, because _rebuild() reads it to choose the box's content. Only opening
// the box speaks the word; closing it is silent.
void FavoriteWordCard::toggleReveal()
{
    m_isRevealed = !m_isRevealed;
    _rebuild();
    if (m_isRevealed)
        fw::fireAndForget(playWord(), QStringLiteral("FavoriteWordCard.playWord"));
}

// Speaking can end in three ways: true needs no message, false shows that the word could not be
// played, and an exception is logged and shown with its reason. After the wait only locals are
// used, so the card may be destroyed while the word is being spoken.
QCoro::Task<> FavoriteWordCard::playWord()
{
    const QString word = m_controller ? m_controller->displayTitle(m_favorite) : m_favorite.wordText;
    // A blank word is skipped without a message.
    if (word.trimmed().isEmpty())
        co_return;
    auto *tts = fw::Container::instance().tryFind<HybridTtsService>();
    if (!tts) {
        ToastUtils::showError(QStringLiteral("无法播放: ") + word);
        co_return;
    }
    bool spoken = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> speaking = tts->speak(word, speechLanguage(word));
        spoken = co_await std::move(speaking);
    } catch (...) {
        failure = std::current_exception();
    }
    // An exception also leaves `spoken` false, so it is tested first; otherwise the general
    // message would hide the reason.
    if (failure) {
        LogUtils::printLog(QStringLiteral("FavoriteWordCard"),
            QStringLiteral("播放时出现错误: ") + fw::describeException(failure), {}, LogLevel::warn);
        ToastUtils::showError(QStringLiteral("播放时出现错误: ") + FailureText::forError(failure));
    } else if (!spoken)
        ToastUtils::showError(QStringLiteral("无法播放: ") + word);
}

// Looks up the same text that the title shows and playWord() speaks.
void FavoriteWordCard::lookUp()
{
    const QString word = m_controller ? m_controller->displayTitle(m_favorite) : m_favorite.wordText;
    WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(word);
}

// Opens the confirmation and waits until it closes. The deletion itself runs in a coroutine of its
// own, started by the confirm button, which reports the result in a toast. Without a window there
// is nowhere to ask, and without a controller nothing could delete, so both cases end at once.
QCoro::Task<> FavoriteWordCard::confirmDelete()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !m_controller)
        co_return;
    const bool dark = DesignTokens::isDark();
    const QString word = m_controller->displayTitle(m_favorite);
    QWidget *frame = FavoritesUi::panel(20, FavoritesPalette::card(dark), FavoritesPalette::cardBorder(dark));
    frame->setObjectName(QStringLiteral("favoriteDeleteDialog"));
    frame->setMinimumWidth(320);
    frame->setMaximumWidth(400);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    column->addWidget(
        FavoritesUi::label(QStringLiteral("删除收藏"), 18, QFont::DemiBold, DesignTokens::mainText(dark)));
    QLabel *message = FavoritesUi::label(QStringLiteral("确定要从收藏中删除\"") + word + QStringLiteral("\"吗？"), 15,
        QFont::Normal, DesignTokens::secondaryText(dark));
    // Together with the frame's maximum width of 400, wrapping keeps a long word from stretching
    // the dialog.
    message->setWordWrap(true);
    column->addWidget(message);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The deletion may outlast the dialog, the controller and this card. The first two are
    // therefore held weakly and the id is copied, so that nothing refers back to the card.
    QPointer<QWidget> dialog(frame);
    QPointer<FavoriteWordsController> controller = m_controller;
    const qint64 id = m_favorite.id;
    row->addWidget(
        FavoritesUi::button(QStringLiteral("取消"), ButtonKind::text, [dialog] { FavoritesUi::closeOverlay(dialog); }));
    QPushButton *confirm = FavoritesUi::button(QStringLiteral("删除"), ButtonKind::danger, {});
    confirm->setObjectName(QStringLiteral("favoriteConfirmDelete"));
    connect(confirm, &QPushButton::clicked, frame, [dialog, controller, id, confirm] {
        // Stops a second click from sending a second deletion. The button is not enabled again, as
        // the dialog closes on success and on failure alike.
        confirm->setEnabled(false);
        // Takes its values as parameters and captures nothing. Parameters are copied into the
        // coroutine's frame, while captures would stay in the lambda object, which is destroyed
        // when the click handler returns, with the deletion still waiting.
        auto run = [](QPointer<QWidget> d, QPointer<FavoriteWordsController> c, qint64 favoriteId) -> QCoro::Task<> {
            bool ok = false;
            // With the controller gone no request is made, `ok` stays false and the failure
            // message is shown.
            if (c) {
                QCoro::Task<bool> deleting = c->deleteFavoriteWord(favoriteId);
                ok = co_await std::move(deleting);
            }
            // The dialog may have been closed during the wait; the toast below is shown either
            // way.
            if (d)
                FavoritesUi::closeOverlay(d);
            if (ok)
                ToastUtils::showSuccess(QStringLiteral("已从收藏中删除"));
            else
                ToastUtils::showError(QStringLiteral("删除失败，请稍后重试"));
        };
        fw::fireAndForget(run(dialog, controller, id), QStringLiteral("FavoriteWordCard.delete"));
    });
    row->addWidget(confirm);
    column->addLayout(row);
    QCoro::Task<std::optional<QVariant>> shown = window->modalLayer()->present(frame);
    co_await std::move(shown);
}
