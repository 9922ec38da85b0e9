/*
 * Loads the notes of one word and shows them as cards, driven by observable state. A load writes
 * notes, isLoading and errorMessage; a change in these, in showAllNotes, in the theme or in the
 * study setting leads to _rebuild, which throws the old content away and builds it anew from the
 * current state. Event handlers therefore change state or start a load and do not touch the cards.
 * Coroutines that outlive a wait hold the widget through a QPointer and check it before they use
 * it again.
 */
#include "modules/word_notes/word_note_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "modules/word_notes/services/word_note_service.h"
#include "modules/word_notes/word_note_edit_dialog.h"
#include "modules/word_notes/word_note_palette.h"
#include "modules/word_notes/word_note_views.h"
#include "utils/log_utils.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr qint64 kNoteDayMs = 24LL * 60 * 60 * 1000;

// The label has no parent yet; the layout it is added to hands it to the card, which then owns it.
QLabel *noteCardLabel(const QString &text, int px, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    AppFont::setScaledFont(label, px, weight);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Registers the controller when nobody has done so yet, so that the constructor can listen to the
// setting. isEnabled only looks it up and never creates one.
StudySettingsController *noteStudySettings()
{
    fw::Container &container = fw::Container::instance();
    if (!container.isRegistered<StudySettingsController>())
        container.put<StudySettingsController>(std::make_unique<StudySettingsController>(), {}, true);
    return container.tryFind<StudySettingsController>();
}

// An exception_ptr can only be inspected by throwing it again. The pointer must not be null, which
// _loadNotes checks before it calls.
QString noteLoadErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

WordNoteWidget::WordNoteWidget(QString wordId, QString word, bool showCreate, int spacing, QWidget *parent)
    : QWidget(parent), m_service(WordNoteService::instance()), m_wordId(std::move(wordId)), m_word(std::move(word)),
      m_showCreate(showCreate), m_spacing(spacing)
{
    setObjectName(QStringLiteral("WordNoteWidget"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    StudySettingsController *settings = noteStudySettings();
    // The theme is among the sources because the cards take their colours when they are built;
    // only a rebuild brings new ones.
    QList<const fw::ObservableNotifier *> sources{ notes.notifier(), isLoading.notifier(), errorMessage.notifier(),
        showAllNotes.notifier(), ThemeWatch::themeNotifier() };
    if (settings)
        sources.append(settings->isWordNoteEnabled.notifier());
    // Passing this as the context object ends each connection when the widget is destroyed, so the
    // lambda cannot run on a dead section.
    for (const fw::ObservableNotifier *source : sources)
        connect(source, &fw::ObservableNotifier::changed, this, [this] { _rebuild(); });
    _rebuild();
    _startLoad();
}

bool WordNoteWidget::isEnabled()
{
    auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
    return !settings || settings->isWordNoteEnabled();
}

void WordNoteWidget::setWordId(QString wordId, QString word)
{
    // Stored before the ids are compared: with an unchanged id the new word must still reach the
    // next sheet, though nothing is loaded.
    m_word = std::move(word);
    if (wordId == m_wordId)
        return;
    m_wordId = std::move(wordId);
    // The expanded state belongs to the previous word, so the new list starts collapsed.
    showAllNotes.set(false);
    _startLoad();
}

void WordNoteWidget::_startLoad()
{
    fw::fireAndForget(_loadNotes(), QStringLiteral("WordNoteWidget._loadNotes"));
}

// Fetches the notes for the current word id and publishes the outcome. Each run takes a new
// generation number, also when the id is empty, so that an answer still on its way for an earlier
// word is dropped on arrival.
QCoro::Task<> WordNoteWidget::_loadNotes()
{
    if (m_wordId.isEmpty()) {
        // A word without id has no notes; what an earlier word showed must not stay.
        ++m_loadGeneration;
        notes.set({});
        isLoading.set(false);
        co_return;
    }
    // Example: the load for word A takes 1, then a switch to word B takes 2. When A answers late,
    // 1 differs from 2 and its notes are discarded, whichever request finishes first.
    const quint64 generation = ++m_loadGeneration;
    const QString wordId = m_wordId;
    WordNoteService &service = m_service;
    // The widget may be destroyed during the wait. The guard turns null then, and members may be
    // used again only after it has been tested.
    QPointer<WordNoteWidget> self(this);
    isLoading.set(true);
    errorMessage.set(QString());

    // The exception is kept instead of handled in the catch block, so the staleness check below
    // covers failures too and an outdated one cannot set errorMessage.
    std::exception_ptr failure;
    WordNoteService::ListAnswer answer;
    try {
        auto loading = service.getNotesByWordId(wordId);
        answer = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer load, or a closed section, owns the state now.
    if (!self || self->m_loadGeneration != generation)
        co_return;

    if (failure) {
        LogUtils::printLog(logTag, QStringLiteral("加载笔记异常: ") + noteLoadErrorText(failure));
        errorMessage.set(QStringLiteral("加载笔记失败，请稍后重试"));
        notes.set({});
    } else if (!answer.isOk() || !answer.data) {
        notes.set({});
        LogUtils::printLog(logTag,
            QStringLiteral("加载笔记失败: %1 - %2")
                .arg(answer.statusCode ? QString::number(*answer.statusCode) : QStringLiteral("null"),
                    answer.statusMessage));
    } else if (answer.data->success != true || !answer.data->data) {
        notes.set({});
        LogUtils::printLog(
            logTag, QStringLiteral("加载笔记失败: ") + answer.data->message.value_or(QStringLiteral("未知错误")));
    } else {
        notes.set(*answer.data->data);
        LogUtils::printLog(logTag, QStringLiteral("加载笔记成功: %1条").arg(notes.size()));
    }
    // Cleared last on purpose: while isLoading is true _rebuild keeps the section hidden, so the
    // separate changes to notes and errorMessage never show as a half-finished state.
    isLoading.set(false);
}

void WordNoteWidget::_rebuild()
{
    // The rebuild may have been started by a click on a button inside this content, so deleting it
    // at once could destroy the sender during its own signal. Hiding it first keeps old and new
    // content from showing together until the deletion happens.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Without notes the section is worth showing only if it may offer the create button.
    const bool show = isEnabled() && !isLoading() && errorMessage().isEmpty() && !m_wordId.isEmpty()
        && (!notes.isEmpty() || m_showCreate);
    // Kept as a separate flag because QWidget's own visibility also depends on whether the parents
    // are shown.
    m_showsContent = show;
    setVisible(show);
    if (!show)
        return;

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, m_spacing, 0, 0);
    column->setSpacing(0);
    if (notes.isEmpty()) {
        column->addWidget(_buildCreateNoteButton());
    } else {
        // With 5 notes, 2 cards are built while collapsed and 5 when expanded; with a single note
        // the minimum keeps the loop inside the list.
        const qsizetype shown = showAllNotes() ? notes.size() : std::min<qsizetype>(collapsedCount, notes.size());
        for (qsizetype i = 0; i < shown; ++i) {
            column->addWidget(_buildNoteCard(notes().at(i)));
            // The gap after the last card also separates it from the show-more button.
            column->addSpacing(m_spacing);
        }
        if (notes.size() > collapsedCount)
            column->addWidget(_buildShowMoreButton());
    }
    m_content = content;
    m_column->addWidget(content);
    // Shown now rather than on the next turn, so the section is whole as soon as it changed.
    content->show();
}

QWidget *WordNoteWidget::_buildNoteCard(const WordNote &note)
{
    const bool dark = DesignTokens::isDark();
    auto *card = new RoundedPanel;
    card->setObjectName(QStringLiteral("noteCard"));
    RoundedPanel::Style style;
    style.fill = WordNotePalette::cardFill(dark);
    style.border = WordNotePalette::cardBorder(dark);
    style.borderWidth = 1;
    style.radius = 14;
    style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
    card->setPanelStyle(style);
    card->setOuterMargins(QMargins(2, 2, 2, 4));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 14, 12, 16);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphIcon(Icons::note, 18, DesignTokens::primary()));
    // An empty title is treated like a missing one and gets the default heading.
    const QString titleText = note.title && !note.title->isEmpty() ? *note.title : QStringLiteral("我的笔记");
    QLabel *title = noteCardLabel(titleText, 15, QFont::DemiBold, DesignTokens::mainText(dark));
    title->setObjectName(QStringLiteral("noteTitle"));
    title->setWordWrap(false);
    header->addWidget(title, 1);
    if (note.shared()) {
        auto *badge = new RoundedPanel;
        badge->setObjectName(QStringLiteral("noteSharedBadge"));
        RoundedPanel::Style badgeStyle;
        badgeStyle.fill = WordNotePalette::accentFill(dark);
        badgeStyle.radius = 10;
        badge->setPanelStyle(badgeStyle);
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(8, 3, 10, 3);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(new GlyphIcon(Icons::share, 12, DesignTokens::primary()));
        badgeRow->addWidget(noteCardLabel(QStringLiteral("已分享"), 11, QFont::DemiBold, DesignTokens::primary()));
        header->addWidget(badge);
    }
    auto *edit = new GlyphButton(Icons::edit, 18, DesignTokens::secondaryText(dark), 32);
    edit->setObjectName(QStringLiteral("noteEdit"));
    edit->setToolTip(QStringLiteral("编辑笔记"));
    edit->setCursor(Qt::PointingHandCursor);
    // The lambda holds its own copy of the note: the reference points into a list that a later
    // load may replace before the click comes.
    connect(edit, &GlyphButton::clicked, this, [this, note] {
        fw::fireAndForget(_showEditNoteDialog(note), QStringLiteral("WordNoteWidget._showEditNoteDialog"));
    });
    header->addWidget(edit);
    column->addLayout(header);

    QLabel *content = noteCardLabel(note.content, 14, QFont::Normal, DesignTokens::mainText(dark));
    content->setObjectName(QStringLiteral("noteContent"));
    // Left to itself QLabel guesses the format, and a note that contains markup would be rendered
    // instead of shown as typed.
    content->setTextFormat(Qt::PlainText);
    column->addWidget(content);
    if (note.updatedAt) {
        // The text is worked out when the card is built, so it does not advance until the next
        // rebuild.
        QLabel *time = noteCardLabel(_formatUpdatedAt(*note.updatedAt, fw::Clock::instance().nowMs()), 12,
            QFont::Normal, DesignTokens::secondaryText(dark));
        time->setObjectName(QStringLiteral("noteTime"));
        column->addWidget(time);
    }
    return card;
}

QWidget *WordNoteWidget::_buildShowMoreButton()
{
    const bool expanded = showAllNotes();
    // Used only when there are more notes than collapsedCount, so the number is at least 1: 5
    // notes give 5 - 2 = 3.
    const QString label = expanded ? QStringLiteral("收起笔记")
                                   : QStringLiteral("显示更多笔记 (%1条)").arg(notes.size() - collapsedCount);
    auto *button = new WordNoteActionButton(
        label, expanded ? Icons::expand_less : Icons::expand_more, WordNoteActionButton::Kind::tinted);
    button->setObjectName(QStringLiteral("noteShowMore"));
    // Flipping the flag is enough, since the constructor connected its notifier to _rebuild.
    connect(button, &QAbstractButton::clicked, this, [this] { showAllNotes.set(!showAllNotes()); });
    return button;
}

QWidget *WordNoteWidget::_buildCreateNoteButton()
{
    auto *button = new WordNoteActionButton(QStringLiteral("创建笔记"), Icons::add, WordNoteActionButton::Kind::tinted);
    button->setObjectName(QStringLiteral("noteCreate"));
    connect(button, &QAbstractButton::clicked, this,
        [this] { fw::fireAndForget(_showCreateNoteDialog(), QStringLiteral("WordNoteWidget._showCreateNoteDialog")); });
    return button;
}

// Checks the sign-in before a sheet opens, then waits until it closes. A sheet closed without a
// note returns nothing, and the list is left as it is.
QCoro::Task<> WordNoteWidget::_showCreateNoteDialog()
{
    if (!wordNoteUserSignedIn()) {
        showWordNoteSnackbar(QStringLiteral("提示"), QStringLiteral("请先登录"), true);
        co_return;
    }
    QPointer<WordNoteWidget> self(this);
    auto showing = WordNoteEditDialog::showCreateDialog(m_wordId, m_word);
    const std::optional<WordNote> created = co_await std::move(showing);
    if (created && self)
        self->_startLoad();
}

// Reloads whatever the sheet returns: an empty result stands for a deleted note as well as for a
// plain close, so it cannot tell whether the list is still right.
QCoro::Task<> WordNoteWidget::_showEditNoteDialog(WordNote note)
{
    QPointer<WordNoteWidget> self(this);
    auto showing = WordNoteEditDialog::showEditDialog(std::move(note), m_word);
    co_await std::move(showing);
    if (self)
        self->_startLoad();
}

// Counts elapsed periods of 24 hours, not calendar dates: 9 hours give 0 even across midnight, 30
// hours give 1, and from 7 on the date itself is shown. The difference is taken in epoch
// milliseconds, so the time zone affects only the printed time.
QString WordNoteWidget::_formatUpdatedAt(const QDateTime &updatedAt, qint64 nowMs)
{
    const qint64 elapsed = nowMs - updatedAt.toMSecsSinceEpoch();
    // Whole days, rounded toward zero: a time more than a day ahead gives a negative count.
    const qint64 days = elapsed / kNoteDayMs;
    const QDateTime local = updatedAt.toLocalTime();
    if (days == 0)
        return QStringLiteral("今天 ") + local.toString(QStringLiteral("HH:mm"));
    if (days == 1)
        return QStringLiteral("昨天 ") + local.toString(QStringLiteral("HH:mm"));
    if (days < 7)
        return QStringLiteral("%1天前").arg(days);
    return local.toString(QStringLiteral("yyyy-MM-dd"));
}
