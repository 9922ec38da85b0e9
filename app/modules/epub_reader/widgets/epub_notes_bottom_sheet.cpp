/*
 * Shows the notes of one book in a bottom sheet, where a tap hands a note to the caller and a
 * button deletes it after a confirmation. The constructor builds a fixed header, binds rebuild()
 * to the notes list and the loading flag, then starts two independent coroutines, one for the
 * notes and one for the chapter titles. rebuild() discards the body and makes it anew as a
 * spinner, an empty message or a column of cards. Until titles arrive, numbered labels stand in
 * for them; parsed titles stay in a cache shared by the sheets.
 */
#include "modules/epub_reader/widgets/epub_notes_bottom_sheet.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/services/epub_note_service.h"
#include "modules/epub_reader/services/epub_service.h"
#include "utils/dialog_utils.h"
#include "utils/toast_utils.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text format keeps book and note text that looks like markup from being rendered as such,
// and HexArgb carries the alpha of the colour into the style sheet.
QLabel *label(const QString &value, qreal px, int weight, const QColor &colour, bool wrap = true)
{
    auto *l = new QLabel(value);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    AppFont::setScaledFont(l, AppFont::font(px, weight), px);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

/// Chapter titles of a book file, kept while the file keeps its modification time.
struct CachedTitles {
    QDateTime modified;
    QMap<int, QString> titles;
};

QHash<QString, CachedTitles> &titleCache()
{
    static QHash<QString, CachedTitles> cache;
    return cache;
}

int &parseCount()
{
    static int count = 0;
    return count;
}

} // namespace

// Takes finished strings: the sheet works out the chapter label and the age, and the card has no
// clock or title lookup of its own. The age stays as given until the sheet rebuilds its cards.
EpubNoteCard::EpubNoteCard(
    EpubNoteModel note, const QString &chapterLabel, const QString &timeLabel, bool dark, QWidget *parent)
    : QWidget(parent), m_note(std::move(note))
{
    setObjectName(QStringLiteral("EpubNoteCard"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#EpubNoteCard { background: %1; border-radius: 14px; }")
                      .arg(EpubSheetFrame::boxTint(dark).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 10, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new GlyphIcon(Icons::bookmark, 16, DesignTokens::primary()));
    m_chapter = label(chapterLabel, 13, QFont::DemiBold, DesignTokens::primary(), false);
    head->addWidget(m_chapter, 1);
    m_delete = new QPushButton;
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setToolTip(QStringLiteral("删除笔记"));
    m_delete->setFixedSize(32, 32);
    m_delete->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    auto *bin = new GlyphIcon(Icons::delete_outline, 20, DesignTokens::secondaryText(dark), m_delete);
    bin->move(6, 6);
    // Lets the mouse pass through the glyph to the button under it.
    bin->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->addWidget(m_delete);
    column->addLayout(head);

    auto *quote = new QWidget;
    quote->setObjectName(QStringLiteral("noteQuote"));
    quote->setAttribute(Qt::WA_StyledBackground);
    quote->setStyleSheet(QStringLiteral("#noteQuote { background: %1; border-left: 3px solid %2; }")
                             .arg(EpubSheetFrame::quoteTint(dark).name(QColor::HexArgb),
                                 EpubSheetFrame::quoteEdge(dark).name(QColor::HexArgb)));
    auto *quoteColumn = new QVBoxLayout(quote);
    quoteColumn->setContentsMargins(10, 6, 10, 6);
    quoteColumn->addWidget(label(m_note.selectedText, 14, QFont::Normal, DesignTokens::secondaryText(dark)));
    column->addWidget(quote);

    if (!m_note.noteContent.isEmpty())
        column->addWidget(new ElidedText(m_note.noteContent, AppFont::font(15), DesignTokens::mainText(dark), 3));
    m_time = label(timeLabel, 12, QFont::Normal, DesignTokens::secondaryText(dark), false);
    column->addWidget(m_time);
}

QString EpubNoteCard::chapterLabel() const
{
    return m_chapter->text();
}

void EpubNoteCard::setChapterLabel(const QString &label)
{
    m_chapter->setText(label);
}

QString EpubNoteCard::timeLabel() const
{
    return m_time->text();
}

// The release must fall inside the card, so pressing and then dragging off it cancels the tap. The
// delete button handles its own left clicks, which therefore do not arrive here.
void EpubNoteCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

EpubNotesBottomSheet::EpubNotesBottomSheet(EpubBookModel book, std::function<void(const EpubNoteModel &)> onNoteTap,
    std::function<void()> onNotesChanged, QWidget *parent)
    : EpubSheetFrame(0.75, QString(), parent), m_book(std::move(book)), m_onNoteTap(std::move(onNoteTap)),
      m_onNotesChanged(std::move(onNotesChanged))
{
    setObjectName(QStringLiteral("EpubNotesBottomSheet"));
    const bool d = dark();
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GlyphIcon(Icons::note, 26, DesignTokens::primary()));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("我的笔记"), 18, QFont::Bold, DesignTokens::mainText(d), false));
    m_count = label(QString(), 13, QFont::Normal, DesignTokens::secondaryText(d), false);
    titles->addWidget(m_count);
    head->addLayout(titles, 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("notesClose"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(36, 36);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    auto *cross = new GlyphIcon(Icons::close, 22, DesignTokens::secondaryText(d), close);
    cross->move(7, 7);
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(close, &QPushButton::clicked, this, &EpubSheetFrame::closeSheet);
    head->addWidget(close, 0, Qt::AlignTop);
    header()->addLayout(head);

    // Bound before the loads start, so their changes to either observable are not missed.
    // chapterTitles is a plain map that notifies nobody, which is why _loadChapterTitles() updates
    // the cards itself.
    fw::bindView(this, { notes.notifier(), loading.notifier() }, [this] { rebuild(); });
    rebuild();
    fw::fireAndForget(_loadNotes(), QStringLiteral("EpubNotesBottomSheet._loadNotes"));
    fw::fireAndForget(_loadChapterTitles(), QStringLiteral("EpubNotesBottomSheet._loadChapterTitles"));
}

// Counts parses begun, also those that fail or find no chapters; a cache hit leaves it unchanged.
int EpubNotesBottomSheet::titleParses()
{
    return parseCount();
}

QString EpubNotesBottomSheet::countText() const
{
    return m_count->text();
}

QCoro::Task<> EpubNotesBottomSheet::_loadNotes()
{
    // The sheet can be destroyed while the service works; the guarded pointer tells after the
    // co_await whether its members may still be touched.
    QPointer<EpubNotesBottomSheet> self = this;
    loading.set(true);
    std::exception_ptr error;
    try {
        EpubNoteService service;
        QList<EpubNoteModel> loaded = co_await service.getNotesByBookId(m_book.id);
        if (self)
            notes.set(std::move(loaded));
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        ToastUtils::showError(QStringLiteral("加载笔记失败"));
    // Cleared only after the notes are set. The other way round, a rebuild in between would find
    // an empty list and show the empty message for a book that has notes.
    loading.set(false);
}

QCoro::Task<> EpubNotesBottomSheet::_loadChapterTitles()
{
    QPointer<EpubNotesBottomSheet> self = this;
    const QFileInfo file(m_book.filePath);
    if (m_book.filePath.isEmpty() || !file.exists())
        co_return;
    const QDateTime modified = file.lastModified();
    auto cached = titleCache().constFind(m_book.filePath);
    QMap<int, QString> titles;
    // A hit needs the same modification time, so a book file replaced under the same path is
    // parsed again. The titles are copied out before any co_await, so the iterator is not used
    // after the cache could have changed.
    if (cached != titleCache().constEnd() && cached->modified == modified) {
        titles = cached->titles;
    } else {
        try {
            EpubService service;
            ++parseCount();
            // The titles only: no chapter's text is read.
            const EpubOpenedChapters opened = co_await service.openChapters(m_book.filePath);
            const QList<EpubChapterModel> &chapters = opened.list.chapters;
            if (chapters.isEmpty())
                co_return;
            // Keys are positions in the chapter list from 0, the numbering by which a note's
            // chapterIndex is looked up. An untitled chapter is stored as an empty string and gets
            // the numbered label later.
            for (int i = 0; i < chapters.size(); ++i)
                titles.insert(i, chapters[i].title.value_or(QString()));
            titleCache().insert(m_book.filePath, CachedTitles{ modified, titles });
        } catch (...) {
            co_return;
        }
    }
    if (!self)
        co_return;
    // Either load may finish first. If the titles win, there are no cards yet and rebuild() reads
    // the map when it makes them; if the notes win, the loop renames the cards already shown.
    chapterTitles = titles;
    for (EpubNoteCard *card : std::as_const(m_cards))
        card->setChapterLabel(_getChapterTitle(int(card->note().chapterIndex)));
}

// Falls back to a number counted from 1 when the title is absent or empty: index 4 gives 第 5 章.
QString EpubNotesBottomSheet::_getChapterTitle(int chapterIndex) const
{
    const QString title = chapterTitles.value(chapterIndex);
    return title.isEmpty() ? QStringLiteral("第 %1 章").arg(chapterIndex + 1) : title;
}

// Counts elapsed 24-hour spans, not calendar days. 7500 s is 0 days and 2 hours, so 2小时前 with the
// odd minutes dropped; 90000 s is 25 hours, so 1 day and 昨天. From seven full days on, the date
// itself is shown.
QString EpubNotesBottomSheet::_formatTime(const QDateTime &time, const QDateTime &now)
{
    const qint64 seconds = time.secsTo(now);
    const qint64 days = seconds / 86400;
    const qint64 hours = (seconds % 86400) / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (days == 0) {
        if (hours != 0)
            return QStringLiteral("%1小时前").arg(hours);
        if (minutes != 0)
            return QStringLiteral("%1分钟前").arg(minutes);
        return QStringLiteral("刚刚");
    }
    if (days == 1)
        return QStringLiteral("昨天");
    if (days < 7)
        return QStringLiteral("%1天前").arg(days);
    return time.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Takes the note by value, so the coroutine keeps its own copy while the dialog and the service
// are awaited, even if the cards are rebuilt meanwhile.
QCoro::Task<> EpubNotesBottomSheet::_deleteNote(EpubNoteModel note)
{
    QPointer<EpubNotesBottomSheet> self = this;
    const std::optional<bool> answer = co_await DialogUtils::showConfirmDialog(QStringLiteral("删除"),
        QStringLiteral("确定要删除这条笔记吗？"), {}, QStringLiteral("删除笔记"), QStringLiteral("取消"), true);
    if (!self || !answer || !*answer)
        co_return;
    std::exception_ptr error;
    bool deleted = false;
    try {
        EpubNoteService service;
        deleted = co_await service.deleteNote(note.id);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        ToastUtils::showError(QStringLiteral("删除笔记失败"));
        co_return;
    }
    if (!deleted) {
        ToastUtils::showError(QStringLiteral("删除失败"));
        co_return;
    }
    ToastUtils::showSuccess(QStringLiteral("笔记已删除"));
    // Starts from the list as it is now, not as it was when the dialog opened, and drops the note
    // by id. Setting the result brings the cards up to date without a reload, and the caller hears
    // of it last.
    QList<EpubNoteModel> kept = notes();
    kept.removeIf([&](const EpubNoteModel &n) { return n.id == note.id; });
    notes.set(std::move(kept));
    if (m_onNotesChanged)
        m_onNotesChanged();
}

// Builds the body that fits the state. Loading is tested before emptiness, since the list is also
// empty while the first load runs.
void EpubNotesBottomSheet::rebuild()
{
    const bool d = dark();
    m_count->setText(QStringLiteral("共 %1 条笔记").arg(notes.size()));
    // The cards are children of the content and die with it, so m_cards must be cleared at once or
    // it would hold dangling pointers.
    delete m_content;
    m_cards.clear();
    m_content = new QWidget;
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(0, 0, 0, 0);
    m_contentColumn->setSpacing(10);
    body()->insertWidget(0, m_content, 1);
    if (loading()) {
        m_state = BodyState::loading;
        m_contentColumn->addStretch(1);
        m_contentColumn->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
        m_contentColumn->addStretch(1);
        return;
    }
    if (notes.isEmpty()) {
        m_state = BodyState::empty;
        m_contentColumn->addStretch(1);
        m_contentColumn->addWidget(new GlyphIcon(Icons::note, 64, quoteEdge(d)), 0, Qt::AlignHCenter);
        QLabel *none = label(QStringLiteral("还没有笔记"), 16, QFont::DemiBold, DesignTokens::mainText(d), false);
        m_contentColumn->addWidget(none, 0, Qt::AlignHCenter);
        QLabel *hint = label(
            QStringLiteral("在阅读时选中文本可以添加笔记"), 13, QFont::Normal, DesignTokens::secondaryText(d), false);
        m_contentColumn->addWidget(hint, 0, Qt::AlignHCenter);
        m_contentColumn->addStretch(2);
        return;
    }
    m_state = BodyState::list;
    // One reading of the clock for the whole list, so the ages on the cards agree.
    const QDateTime now = fw::Clock::instance().now();
    for (const EpubNoteModel &note : notes()) {
        auto *card = new EpubNoteCard(
            note, _getChapterTitle(int(note.chapterIndex)), _formatTime(note.createTime, now), d, m_content);
        connect(card, &EpubNoteCard::tapped, this, [this, note] {
            if (m_onNoteTap)
                m_onNoteTap(note);
            closeSheet();
        });
        connect(card->deleteButton(), &QPushButton::clicked, this,
            [this, note] { fw::fireAndForget(_deleteNote(note), QStringLiteral("EpubNotesBottomSheet._deleteNote")); });
        m_cards.append(card);
        m_contentColumn->addWidget(card);
    }
    m_contentColumn->addStretch(1);
}
