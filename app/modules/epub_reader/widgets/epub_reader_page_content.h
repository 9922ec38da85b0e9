#pragma once

#include "modules/epub_reader/models/epub_note_model.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EpubReaderViewController;
class EpubReaderSelectionMenu;

/// One run of a page's text in one style; page-local offsets, end exclusive.
struct EpubTextSpan {
    enum class Kind { plain, note, tts };
    int start = 0;
    int end = 0;
    Kind kind = Kind::plain;
    /// The note's colour (opaque ARGB; yellow for a note without one).
    QColor colour;
    bool operator==(const EpubTextSpan &) const = default;
};

/// The text of one page, drawn by the reader's text engine in the body style, so it lies exactly
/// as the pagination measured it; with the chapter's note highlights, the passage read aloud, a
/// mouse selection, the reader's own selection menu and a tap detector for notes and words.
/// Offsets handed to the reader are chapter offsets (page offset + the page's start).
class EpubReaderPageContent : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 tapMaxMs = 250;
    static constexpr double tapMaxDistance = 8;

    /// `chapterIndex`: the page's chapter (only its notes are drawn); negative: any.
    EpubReaderPageContent(QString text, int startOffset, int chapterIndex = -1, QWidget *parent = nullptr);
    ~EpubReaderPageContent() override;
    /// Lays the text out shaped or not, as its chapter was measured.
    void setShaped(bool shaped);

    const QString &text() const { return m_text; }
    int startOffset() const { return m_startOffset; }
    int chapterIndex() const { return m_chapter; }

    /// The runs of `text` with the notes and the read-aloud range (chapter offsets) laid over it.
    static QList<EpubTextSpan> _buildFormattedTextWithHighlights(const QString &text, int startOffset,
        const QList<EpubNoteModel> &notes, bool isSpeaking, int ttsStart, int ttsEnd);
    /// The spans of the page as drawn now.
    QList<EpubTextSpan> spans() const;
    static QString _extractTextFromSpans(const QString &text, const QList<EpubTextSpan> &spans);
    /// The fragment as the actions get it: no paragraph indent, breaks and blank runs as one space.
    static QString _mapFormattedToOriginalText(const QString &fragment);
    static bool _isRerororText(const QString &text);
    static std::optional<QString> _extractSingleRerororWord(const QString &text);
    static bool _isRerororChar(QChar c);

    struct MenuEntry {
        QString label;
        std::function<void()> action;
    };
    /// The selection menu for the current selection; empty when nothing is selected.
    QList<MenuEntry> _buildCustomContextMenu();
    /// Opens the reader's menu over the selection (false when nothing is selected).
    bool showMenu();
    EpubReaderSelectionMenu *menu() const { return m_menu; }

    /// Selects page-local `start`..`end` (either order) and reports it to the reader.
    void select(int start, int end);
    bool hasSelection() const { return m_anchor >= 0 && m_cursor >= 0 && m_anchor != m_cursor; }
    int selectionAnchor() const { return m_anchor; }
    int selectionCursor() const { return m_cursor; }

    /// Pointer input routed by the screen (local positions). `pointerUp` says whether the page
    /// used it (a selection, a note or a word); otherwise the screen's tap zones apply.
    /// Selects the run of letters and digits under `pos` and opens the menu (a double click).
    bool selectWordAt(QPointF pos);
    void pointerDown(QPointF pos);
    void pointerMove(QPointF pos);
    bool pointerUp(QPointF pos);

    /// The caret offset nearest to `pos` in the drawn layout, or -1 outside the text.
    int _getTextOffsetAtPosition(QPointF pos);
    std::optional<EpubNoteModel> _findNoteAtTapOffset(int offset) const;
    QString _findWordAtTapOffset(int offset) const;
    /// The rectangle of the glyphs from `start` to `end` on their first line.
    QRectF rangeRect(int start, int end);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<EpubNoteModel> ownNotes() const;
    QTextLayout &layout();
    void invalidate();
    void clearOwnSelection();
    void onSelectionChanged();
    bool tap(QPointF pos);

    QPointer<EpubReaderViewController> m_controller;
    QString m_text;
    int m_startOffset;
    int m_chapter;
    std::unique_ptr<QTextLayout> m_layout;
    bool m_shaped = true;
    int m_anchor = -1;
    int m_cursor = -1;
    bool m_dragging = false;
    std::optional<QPointF> m_downPos;
    std::optional<qint64> m_downMs;
    QPointer<EpubReaderSelectionMenu> m_menu;
};

/// The reader's selection menu: a dark row of text buttons over the selection; an entry runs its
/// action and the menu goes.
class EpubReaderSelectionMenu : public QWidget {
    Q_OBJECT
public:
    EpubReaderSelectionMenu(QList<EpubReaderPageContent::MenuEntry> entries, QWidget *parent);
    QStringList labels() const;
    /// Runs the entry labelled `label` and closes; false when there is none.
    bool press(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<EpubReaderPageContent::MenuEntry> m_entries;
};
