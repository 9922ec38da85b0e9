/*
 * Builds and runs the bottom sheet in which a user writes, changes or deletes one note on a word.
 * The static entry points create the sheet and hand it to `presentWordNoteSheet`, which waits for
 * the modal layer and returns the note left in the shared `m_result`. Inside the sheet, the form
 * widgets hold the text while `isShared` and `isSubmitting` drive the switch and the buttons
 * through their notifiers. Submit and delete are coroutines over `WordNoteService`: they check
 * input, await the answer, store a result through `_closeWith` and report by snackbar. The sheet
 * may be gone when an answer arrives, so they touch it only through a `QPointer` after an await.
 */
#include "modules/word_notes/word_note_edit_dialog.h"

#include "base/failure_text.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/word_notes/services/word_note_service.h"
#include "modules/word_notes/word_note_palette.h"
#include "modules/word_notes/word_note_views.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

constexpr qreal kNoteSheetRadius = 24;
constexpr int kNoteSheetContentLines = 8;

// The role is stored as a dynamic property because the colour is not set here: `_restyle` finds
// the label by it and colours it for the current theme. "primary" and "secondary" have their own
// colours, another non-empty role gets the main text colour, and a label without a role is left
// alone.
QLabel *noteSheetLabel(const QString &text, int px, int weight, const QString &role)
{
    auto *label = new QLabel(text);
    label->setProperty("noteRole", role);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, px, weight);
    return label;
}

// `type` becomes the selector, so border and padding apply to that widget class and not to its
// scroll bar, which has rules of its own. The colours are baked into the string, so it has to be
// built again after a theme change, as `_restyle` does.
QString noteFieldStyle(bool dark, const char *type)
{
    const QString field = QStringLiteral("%1 { color: %2; background: %3; border: 1px solid %4; border-radius: 12px;"
                                         " padding: 8px 10px; selection-background-color: %5; }")
                              .arg(QLatin1String(type), DesignTokens::mainText(dark).name(),
                                  Palette::css(WordNotePalette::fieldFill(dark)), DividerLine::css(dark),
                                  Palette::css(withOpacity(DesignTokens::primary(), 0.35)));
    // A slim bar in the field's own colours: the platform's grey bar glares in dark mode.
    const QString bar = QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; margin: 4px 0; }"
                                       " QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                                       " min-height: 24px; }"
                                       " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                       " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                                       " { background: transparent; }")
                            .arg(Palette::css(withOpacity(DesignTokens::secondaryText(dark), 0.6)));
    return field + QLatin1Char(' ') + bar;
}

/// What the server said, or the fallback; the log keeps it behind "Exception: ".
ShownFailure noteSheetRefusal(const std::optional<QString> &message, const QString &fallback)
{
    // An empty message counts as a missing one, so the snackbar does not come out blank. With
    // message "" and fallback "删除笔记失败", the log text is "Exception: 删除笔记失败" and the shown text
    // "删除笔记失败".
    const QString text = message && !message->isEmpty() ? *message : fallback;
    return ShownFailure(QStringLiteral("Exception: ") + text, text);
}

} // namespace

// A present `note` opens the sheet for editing, an absent one for creating. Fields are filled
// before their change signals are connected, so the first state of the switch, counters and
// buttons is set by explicit calls at the end.
WordNoteEditDialog::WordNoteEditDialog(QString wordId, QString word, std::optional<WordNote> note, QWidget *parent)
    : QWidget(parent), m_service(WordNoteService::instance()), m_wordId(std::move(wordId)), m_word(std::move(word)),
      m_note(std::move(note))
{
    setObjectName(QStringLiteral("WordNoteEditDialog"));
    // `paintEvent` draws the sheet's shape itself; a styled background would fill the square
    // corners outside the rounded top.
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 0);
    column->setSpacing(12);
    auto *handle = new QWidget;
    handle->setObjectName(QStringLiteral("noteSheetHandle"));
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(_buildHeader());

    auto *wordRow = new QHBoxLayout;
    wordRow->setSpacing(8);
    wordRow->addWidget(new GlyphIcon(Icons::translate, 18, DesignTokens::primary()));
    QLabel *wordLabel = noteSheetLabel(m_word, 16, QFont::DemiBold, QStringLiteral("primary"));
    wordLabel->setObjectName(QStringLiteral("noteSheetWord"));
    wordRow->addWidget(wordLabel, 1);
    column->addLayout(wordRow);

    // Creates the title, content, counter, switch and submit widgets, so it must come before the
    // code below that fills and connects them.
    m_form = _buildForm();
    QScrollArea *scroll = makeTransparentScrollArea(m_form);
    scroll->setObjectName(QStringLiteral("noteSheetScroll"));
    m_scroll = scroll;
    // Only the form takes the stretch and scrolls; handle, header and word row stay in place when
    // the sheet is lower than its content.
    column->addWidget(scroll, 1);

    // A new note is offered for sharing unless the user turns it off.
    if (m_note) {
        m_title->setText(m_note->title.value_or(QString()));
        m_content->setPlainText(m_note->content);
        // An absent share value compares unequal to 1, so such a note opens with sharing off.
        isShared.set(m_note->isShared == 1);
    } else {
        isShared.set(true);
    }
    m_shareSwitch->setOn(isShared());
    // `isShared` is the one source for the switch: a click flips the value, and this handler then
    // brings the switch in line with it. `_submitNote` reads the value, not the widget.
    connect(isShared.notifier(), &fw::ObservableNotifier::changed, this, [this] { m_shareSwitch->setOn(isShared()); });
    // At once, not on the next turn: a second tap must find the button already disabled.
    connect(isSubmitting.notifier(), &fw::ObservableNotifier::changed, this, [this] { _syncSubmitting(); });
    connect(m_title, &QLineEdit::textChanged, this, [this] { _syncCounters(); });
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] { _syncCounters(); });
    connect(m_shareSwitch, &QAbstractButton::clicked, this, [this] { isShared.set(!isShared()); });
    _syncCounters();
    _syncSubmitting();
    _restyle();
    ThemeWatch::onThemeChanged(this, [this] { _restyle(); });
}

// The delete button exists only for a note being edited, which is why `_syncSubmitting` tests
// `m_delete` before using it. The close button is not disabled during a request, so the sheet can
// be closed while an answer is still awaited.
QWidget *WordNoteEditDialog::_buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new GlyphIcon(isNewNote() ? Icons::add : Icons::edit, 22, DesignTokens::primary()));
    QLabel *title = noteSheetLabel(
        isNewNote() ? QStringLiteral("创建笔记") : QStringLiteral("编辑笔记"), 18, QFont::Bold, QStringLiteral("main"));
    title->setObjectName(QStringLiteral("noteSheetTitle"));
    row->addWidget(title, 1);
    if (!isNewNote()) {
        auto *remove = new GlyphButton(Icons::delete_outline, 22, DesignTokens::error(), 36);
        remove->setObjectName(QStringLiteral("noteSheetDelete"));
        remove->setToolTip(QStringLiteral("删除笔记"));
        // A click handler cannot await, so the coroutine is started detached. It catches request
        // failures and shows them itself.
        connect(remove, &GlyphButton::clicked, this,
            [this] { fw::fireAndForget(_deleteNote(), QStringLiteral("WordNoteEditDialog._deleteNote")); });
        m_delete = remove;
        row->addWidget(remove);
    }
    auto *close = new GlyphButton(Icons::close, 22, DesignTokens::secondaryText(DesignTokens::isDark()), 36);
    close->setObjectName(QStringLiteral("noteSheetClose"));
    close->setToolTip(QStringLiteral("关闭"));
    // Closes with an empty result, the same one a successful delete leaves; the caller cannot tell
    // the two apart by the returned value.
    connect(close, &GlyphButton::clicked, this, [this] { _closeWith(std::nullopt); });
    row->addWidget(close);
    return header;
}

QWidget *WordNoteEditDialog::_buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    // The free space under the last control; the desktop has no on-screen keyboard to add.
    column->setContentsMargins(0, 4, 0, 24);
    column->setSpacing(8);

    column->addWidget(noteSheetLabel(QStringLiteral("标题（可不填）"), 14, QFont::DemiBold, QStringLiteral("main")));
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("noteTitleField"));
    m_title->setPlaceholderText(QStringLiteral("输入笔记标题（可不填）..."));
    AppFont::setScaledFont(m_title, 15);
    column->addWidget(m_title);
    m_titleCounter = noteSheetLabel(QString(), 12, QFont::Normal, QStringLiteral("secondary"));
    m_titleCounter->setObjectName(QStringLiteral("noteTitleCounter"));
    m_titleCounter->setAlignment(Qt::AlignRight);
    column->addWidget(m_titleCounter);

    column->addWidget(noteSheetLabel(QStringLiteral("笔记内容 *"), 14, QFont::DemiBold, QStringLiteral("main")));
    m_content = new QPlainTextEdit;
    m_content->setObjectName(QStringLiteral("noteContentField"));
    m_content->setPlaceholderText(QStringLiteral("输入笔记内容..."));
    // Tab moves on to the next control instead of putting a tab character into the note.
    m_content->setTabChangesFocus(true);
    AppFont::setScaledFont(m_content, 15);
    // The height follows the font: a line spacing of 20 gives 8 * 20 + 22 = 182 pixels. It is
    // fixed, so longer text scrolls inside the field, and it has to be computed again whenever the
    // text scale changes.
    const auto fitLines = [field = m_content] {
        field->setFixedHeight(kNoteSheetContentLines * QFontMetrics(field->font()).lineSpacing() + 22);
    };
    fitLines();
    ThemeWatch::onTextScaleChanged(m_content, fitLines);
    column->addWidget(m_content);
    m_contentCounter = noteSheetLabel(QString(), 12, QFont::Normal, QStringLiteral("secondary"));
    m_contentCounter->setObjectName(QStringLiteral("noteContentCounter"));
    m_contentCounter->setAlignment(Qt::AlignRight);
    column->addWidget(m_contentCounter);

    auto *share = new QHBoxLayout;
    share->setSpacing(12);
    share->addWidget(new GlyphIcon(Icons::share, 20, DesignTokens::primary()), 0, Qt::AlignTop);
    auto *shareTexts = new QVBoxLayout;
    shareTexts->setSpacing(2);
    shareTexts->addWidget(
        noteSheetLabel(QStringLiteral("分享给其他用户"), 15, QFont::DemiBold, QStringLiteral("main")));
    shareTexts->addWidget(noteSheetLabel(QStringLiteral("分享的笔记需要管理员审核通过后才能被其他用户查看"), 12,
        QFont::Normal, QStringLiteral("secondary")));
    share->addLayout(shareTexts, 1);
    // The starting value is a placeholder; the constructor sets the switch from `isShared` once
    // the form is built.
    m_shareSwitch = new SettingsSwitch(false);
    m_shareSwitch->setObjectName(QStringLiteral("noteShareSwitch"));
    share->addWidget(m_shareSwitch, 0, Qt::AlignVCenter);
    column->addSpacing(4);
    column->addLayout(share);
    column->addSpacing(12);

    m_submit = new WordNoteActionButton(isNewNote() ? QStringLiteral("创建笔记") : QStringLiteral("保存笔记"),
        std::nullopt, WordNoteActionButton::Kind::filled);
    m_submit->setObjectName(QStringLiteral("noteSubmit"));
    connect(m_submit, &QAbstractButton::clicked, this,
        [this] { fw::fireAndForget(_submitNote(), QStringLiteral("WordNoteEditDialog._submitNote")); });
    column->addWidget(m_submit);
    return form;
}

// A scroll area's own hint is capped, so the layout alone would ask for too little height. The
// part of the form it hides is added back: a form of 600 in a scroll area hinting 400 raises the
// hint by 200. The sheet then opens as tall as its content, within the limit
// `presentWordNoteSheet` passes on.
QSize WordNoteEditDialog::sizeHint() const
{
    QSize hint = layout()->totalSizeHint();
    const int hidden = m_form->sizeHint().height() - m_scroll->sizeHint().height();
    if (hidden > 0)
        hint.rheight() += hidden;
    return hint;
}

// Counts Unicode code points, not UTF-16 units: "a😀" has a `size()` of 3 but counts as 2. An emoji
// joined from several code points still counts once for each of them. Counters and submit checks
// both use this, so they measure in the same unit.
int WordNoteEditDialog::characterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

// Typing past a limit is allowed and only turns the counter to the error colour; exactly the limit
// is still fine. The raw text is counted here while `_submitNote` measures the trimmed one, so a
// text over the limit only through trailing blanks shows red yet passes the check.
void WordNoteEditDialog::_syncCounters()
{
    const bool dark = DesignTokens::isDark();
    const auto show = [dark](QLabel *counter, int count, int limit) {
        counter->setText(QStringLiteral("%1/%2").arg(count).arg(limit));
        QPalette palette = counter->palette();
        palette.setColor(
            QPalette::WindowText, count > limit ? DesignTokens::error() : DesignTokens::secondaryText(dark));
        counter->setPalette(palette);
    };
    show(m_titleCounter, characterCount(m_title->text()), maxTitleLength);
    show(m_contentCounter, characterCount(m_content->toPlainText()), maxContentLength);
}

// Disabling both buttons keeps a save and a delete from being started while either request runs.
void WordNoteEditDialog::_syncSubmitting()
{
    const bool busy = isSubmitting();
    m_submit->setBusy(busy);
    m_submit->setEnabled(!busy);
    if (m_delete)
        m_delete->setEnabled(!busy);
}

void WordNoteEditDialog::_restyle()
{
    const bool dark = DesignTokens::isDark();
    // The search is recursive and so reaches the labels inside the scrolled form as well as those
    // in the header.
    for (QLabel *label : findChildren<QLabel *>()) {
        const QString role = label->property("noteRole").toString();
        if (role.isEmpty())
            continue;
        QPalette palette = label->palette();
        const QColor colour = role == QLatin1String("primary") ? DesignTokens::primary()
            : role == QLatin1String("secondary")               ? DesignTokens::secondaryText(dark)
                                                               : DesignTokens::mainText(dark);
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    if (auto *handle = findChild<QWidget *>(QStringLiteral("noteSheetHandle")))
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(DividerLine::css(dark)));
    m_title->setStyleSheet(noteFieldStyle(dark, "QLineEdit"));
    m_content->setStyleSheet(noteFieldStyle(dark, "QPlainTextEdit"));
    // Must follow the loop: the counters carry the "secondary" role, so the loop has just
    // overwritten the error colour of a counter over its limit.
    _syncCounters();
    update();
}

// The path reaches 24 pixels below the widget, where its lower rounded corners are clipped away.
// At a height of 500 it ends at 524, and the bottom curves start only at 500.
void WordNoteEditDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    const QRectF box(rect());
    // Rounded at the top only: the sheet runs into the bottom edge of the window.
    sheet.addRoundedRect(box.adjusted(0, 0, 0, kNoteSheetRadius), kNoteSheetRadius, kNoteSheetRadius);
    p.fillPath(sheet, WordNotePalette::sheetFill(DesignTokens::isDark()));
}

// The result is stored before the layer is told to close, because `presentWordNoteSheet` reads it
// as soon as its wait ends. Without a window or modal layer the value is kept but nothing is
// closed.
void WordNoteEditDialog::_closeWith(std::optional<WordNote> result)
{
    *m_result = std::move(result);
    fw::AppWindow *window = fw::AppWindow::current();
    if (window && window->modalLayer())
        window->modalLayer()->close(this);
}

// The checks run before `isSubmitting` is set and before anything suspends, so an early return
// leaves the buttons enabled and the typed text untouched. Blanks around title and content are
// trimmed first, so a content of spaces only counts as empty.
QCoro::Task<> WordNoteEditDialog::_submitNote()
{
    const QString content = m_content->toPlainText().trimmed();
    if (content.isEmpty()) {
        showWordNoteSnackbar(QStringLiteral("提示"), QStringLiteral("笔记内容不能为空"), true);
        co_return;
    }
    const QString titleText = m_title->text().trimmed();
    // The counters show the limits; a longer text is refused whole rather than cut.
    if (characterCount(titleText) > maxTitleLength) {
        showWordNoteSnackbar(QStringLiteral("提示"), QStringLiteral("标题不能超过%1个字").arg(maxTitleLength), true);
        co_return;
    }
    if (characterCount(content) > maxContentLength) {
        showWordNoteSnackbar(
            QStringLiteral("提示"), QStringLiteral("笔记内容不能超过%1个字").arg(maxContentLength), true);
        co_return;
    }
    if (!wordNoteUserSignedIn()) {
        showWordNoteSnackbar(QStringLiteral("提示"), QStringLiteral("请先登录"), true);
        co_return;
    }
    isSubmitting.set(true);
    // What the request needs is copied into locals, since members must not be read after the await
    // if the sheet is gone. An empty title becomes an absent one, which the request body leaves
    // out.
    const std::optional<QString> title = titleText.isEmpty() ? std::nullopt : std::optional<QString>(titleText);
    const int share = isShared() ? 1 : 0;
    const std::optional<WordNote> note = m_note;
    const QString wordId = m_wordId;
    WordNoteService &service = m_service;
    QPointer<WordNoteEditDialog> self(this);

    std::exception_ptr failure;
    try {
        if (!note) {
            auto creating = service.createWordNote(
                CreateWordNoteRequest{ .wordId = wordId, .title = title, .content = content, .isShared = share });
            const WordNoteService::NoteAnswer answer = co_await std::move(creating);
            // Three things must hold: a good HTTP status, a decoded body and an envelope that
            // reports success. A refusal is thrown so that it takes the same path as a network
            // error: logged, shown, and the sheet kept open for another try.
            if (!answer.isOk() || !answer.data || answer.data->success != true)
                throw noteSheetRefusal(
                    answer.data ? answer.data->message : std::nullopt, QStringLiteral("创建笔记失败"));
            // The server may confirm without a readable note. The result is then made from what
            // was sent and has no `noteId` and no dates.
            const WordNote created = answer.data->data
                ? *answer.data->data
                : WordNote{ .wordId = wordId, .title = title, .content = content, .isShared = share };
            if (self)
                self->_closeWith(created);
            // Shown even if the sheet was closed meanwhile, because the note has been created all
            // the same.
            showWordNoteSnackbar(QStringLiteral("成功"), QStringLiteral("笔记已创建"), false);
        } else {
            auto updating = service.updateWordNote(
                UpdateWordNoteRequest{ .noteId = note->noteId, .title = title, .content = content, .isShared = share });
            const WordNoteService::HintAnswer answer = co_await std::move(updating);
            if (!answer.isOk() || !answer.data || answer.data->success != true)
                throw noteSheetRefusal(
                    answer.data ? answer.data->message : std::nullopt, QStringLiteral("更新笔记失败"));
            LogUtils::printLog(logTag, QStringLiteral("更新笔记成功"));
            // The update answer carries no decoded note, so the result is built from the old note
            // and the new values.
            if (self)
                self->_closeWith(note->copyWith(content, share, title));
            showWordNoteSnackbar(QStringLiteral("成功"), QStringLiteral("笔记已更新"), false);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogUtils::printLog(logTag, QStringLiteral("提交笔记异常: ") + fw::describeException(failure));
        showWordNoteSnackbar(QStringLiteral("错误"), FailureText::forError(failure), true);
    }
    // Reached after success and failure alike. After a failure it enables the buttons again; after
    // a success the sheet may already be gone, hence the check.
    if (self)
        self->isSubmitting.set(false);
}

// Does nothing for a new note, for a note without an id or while another request runs. The id is
// copied before the question is asked, because the sheet can disappear while the user decides.
QCoro::Task<> WordNoteEditDialog::_deleteNote()
{
    if (!m_note || !m_note->noteId || isSubmitting())
        co_return;
    const qint64 noteId = *m_note->noteId;
    WordNoteService &service = m_service;
    QPointer<WordNoteEditDialog> self(this);
    // The confirm callback is empty because the decision is taken from the awaited value.
    auto asking = DialogUtils::showConfirmDialog(
        QStringLiteral("删除"), QStringLiteral("确定要删除这条笔记吗？删除后无法恢复。"), [] {},
        QStringLiteral("确认删除"), QStringLiteral("取消"), true);
    // An absent answer differs from `true` just as `false` does, so a dialog left without a choice
    // deletes nothing. `isSubmitting` is set only after a yes, which leaves the buttons as they
    // were on a cancel.
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (confirmed != true || !self)
        co_return;

    self->isSubmitting.set(true);
    std::exception_ptr failure;
    try {
        auto deleting = service.deleteWordNote(noteId);
        const WordNoteService::HintAnswer answer = co_await std::move(deleting);
        if (!answer.isOk() || !answer.data || answer.data->success != true)
            throw noteSheetRefusal(answer.data ? answer.data->message : std::nullopt, QStringLiteral("删除笔记失败"));
        LogUtils::printLog(logTag, QStringLiteral("删除笔记成功"));
        if (self)
            self->_closeWith(std::nullopt);
        showWordNoteSnackbar(QStringLiteral("成功"), QStringLiteral("笔记已删除"), false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogUtils::printLog(logTag, QStringLiteral("删除笔记异常: ") + fw::describeException(failure));
        showWordNoteSnackbar(QStringLiteral("错误"), FailureText::forError(failure), true);
    }
    if (self)
        self->isSubmitting.set(false);
}

// Takes over the sheet: without a window or modal layer to show it, the sheet is deleted here and
// the caller gets an empty result, as after a cancel.
QCoro::Task<std::optional<WordNote>> presentWordNoteSheet(WordNoteEditDialog *sheet)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer()) {
        delete sheet;
        co_return std::nullopt;
    }
    // A shared copy of the result holder taken before the wait, so the value can still be read
    // after the sheet has been destroyed.
    const std::shared_ptr<std::optional<WordNote>> result = sheet->m_result;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = WordNoteEditDialog::maxHeightRatio;
    auto presenting = window->modalLayer()->present(sheet, options);
    co_await std::move(presenting);
    co_return *result;
}

QCoro::Task<std::optional<WordNote>> WordNoteEditDialog::showCreateDialog(QString wordId, QString word)
{
    auto showing = presentWordNoteSheet(new WordNoteEditDialog(std::move(wordId), std::move(word), std::nullopt));
    co_return co_await std::move(showing);
}

QCoro::Task<std::optional<WordNote>> WordNoteEditDialog::showEditDialog(WordNote note, QString word)
{
    // Read in a statement of its own because `note` is moved in the next one, and the order in
    // which arguments are evaluated is not fixed. A note without a word id gives an empty string,
    // which does no harm to an update: that request is addressed by `noteId`.
    QString wordId = note.wordId.value_or(QString());
    auto showing = presentWordNoteSheet(new WordNoteEditDialog(std::move(wordId), std::move(word), std::move(note)));
    co_return co_await std::move(showing);
}
