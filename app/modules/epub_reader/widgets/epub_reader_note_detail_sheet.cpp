/*
 * Shows one note in a sheet and lets the user delete it after a confirmation. The constructor lays
 * out the sheet from its own copy of the note, and the delete button starts _handleDelete() as a
 * detached coroutine. That coroutine waits for the answer, closes the sheet and then asks the
 * reader's controller to delete the note, so it has to be able to outlive the sheet.
 */
#include "modules/epub_reader/widgets/epub_reader_note_detail_sheet.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/widgets/epub_reader_note_editor_dialog.h"
#include "utils/dialog_utils.h"
#include "widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

EpubReaderNoteDetailSheet::EpubReaderNoteDetailSheet(EpubNoteModel note, QWidget *parent)
    : EpubSheetFrame(0, QString(), parent), m_note(std::move(note))
{
    setObjectName(QStringLiteral("EpubReaderNoteDetailSheet"));
    setMaxHeightRatio(0.85);
    // A note without a stored colour takes the palette's default. The cast keeps the low 32 bits,
    // which are the ARGB value.
    const QColor accent = QColor::fromRgba(QRgb(quint32(m_note.colorValue.value_or(EpubReaderPalette::noteDefault))));
    const QColor text = DesignTokens::mainText(dark());
    const QColor secondary = DesignTokens::secondaryText(dark());
    auto *row = new QHBoxLayout;
    // As wide as the delete button on the other side, so the title stays centred in the sheet and
    // not just in the space left of the button.
    row->addSpacing(36);
    auto *title = new QLabel(QStringLiteral("笔记详情"));
    AppFont::setScaledFont(title, 17, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    row->addWidget(title, 1);
    m_delete = new QPushButton;
    m_delete->setObjectName(QStringLiteral("deleteNote"));
    m_delete->setToolTip(QStringLiteral("删除笔记"));
    m_delete->setFixedSize(36, 36);
    m_delete->setFlat(true);
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *bin = new GlyphIcon(Icons::delete_outline, 22, DesignTokens::error(), m_delete);
    // Centres the 22 pixel icon in the 36 pixel button: (36 - 22) / 2 = 7.
    bin->move(7, 7);
    // Without this the icon would be the widget under the pointer and take the hover and presses
    // meant for the button.
    bin->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_delete);
    header()->addLayout(row);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(dark())));
    header()->addWidget(divider);

    m_quote = new EpubQuoteBox(m_note.selectedText, accent, dark());
    body()->addWidget(m_quote);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new GlyphIcon(Icons::edit_note, 20, DesignTokens::primary()));
    auto *label = new QLabel(QStringLiteral("我的想法"));
    AppFont::setScaledFont(label, 14, QFont::DemiBold);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(secondary.name()));
    head->addWidget(label);
    head->addStretch();
    body()->addLayout(head);
    m_content = new QLabel(m_note.noteContent);
    m_content->setTextFormat(Qt::PlainText);
    m_content->setWordWrap(true);
    AppFont::setScaledFont(m_content, 15);
    m_content->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    body()->addWidget(m_content);
    body()->addStretch();
    connect(m_delete, &QPushButton::clicked, this,
        [this] { fw::fireAndForget(_handleDelete(), QStringLiteral("EpubReaderNoteDetailSheet._handleDelete")); });
}

QString EpubReaderNoteDetailSheet::contentText() const
{
    return m_content->text();
}

// The new sheet keeps a copy, so `note` need not outlive this call.
void EpubReaderNoteDetailSheet::show(const EpubNoteModel &note)
{
    EpubSheetFrame::present(
        new EpubReaderNoteDetailSheet(note), QStringLiteral("EpubReaderNoteDetailSheet.show"), 0.6, openMs, closeMs);
}

QCoro::Task<> EpubReaderNoteDetailSheet::_handleDelete()
{
    QPointer<EpubReaderNoteDetailSheet> self = this;
    // Copied before the wait, because m_note goes with the sheet while the id is still needed for
    // the deletion.
    const QString id = m_note.id;
    QPointer<EpubReaderViewController> reader = fw::Container::instance().tryFind<EpubReaderViewController>();
    const std::optional<bool> answer = co_await DialogUtils::showConfirmDialog(QStringLiteral("确认删除"),
        QStringLiteral("确定要删除这条笔记吗？此操作无法撤销。"), {}, QStringLiteral("删除笔记"),
        QStringLiteral("取消"), true);
    // An empty answer counts as a refusal, just like an explicit no; the sheet then stays open and
    // the note is kept.
    if (!answer || !*answer)
        co_return;
    // The dialog has gone; the sheet goes before the deletion runs.
    if (self)
        self->closeSheet();
    // From here on only locals are used, since the sheet may be gone. The controller is checked
    // again because it too may have been destroyed during the wait.
    if (reader)
        co_await reader->deleteNote(id);
}
