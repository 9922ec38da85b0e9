#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>

#include <array>
#include <memory>

class QTextDocument;

/// A label that remembers the heights it gave for its last few widths, and its size hints. Nested
/// box layouts ask a word-wrapped label for its height again and again while a page is first laid
/// out, mostly for the same few widths, and QLabel lays its whole text out anew for every
/// question. What the answer depends on (text, font, wrapping, format, margins, frame, alignment,
/// direction, picture) is compared on each call, so any change to the label is seen without anyone
/// telling the cache; a style sheet acts through the font, the margins and the frame. A re-polish
/// that changes none of them (a label moved into a page passes through every styled ancestor, and
/// each re-polishes it and makes the page's layouts ask again) keeps the answers.
///
/// Word-wrapped rich text is measured on a document of its own, set up as QLabel sets up the one
/// it paints: QLabel answers each question on its painting document and then lays that out again
/// at the width it had, so every answer cost two layouts (and shaping) of the whole text.
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(QWidget *parent = nullptr);
    explicit WrapLabel(const QString &text, QWidget *parent = nullptr);
    ~WrapLabel() override;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// How many answers were laid out rather than remembered (for tests and benchmarks).
    int layoutsMade() const { return m_layouts; }

private:
    struct State {
        QString text;
        QFont font;
        QMargins contents;
        QSize minimum;
        int frame = 0;
        qint64 picture = 0;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int format = 0;
        int policy = 0;
        int direction = 0;
        bool wrap = false;
        bool operator==(const State &other) const = default;
    };
    State currentState() const;
    /// Drops what was remembered when what the answers depend on has changed.
    void follow(State now) const;
    void forget() const;
    /// Whether the answers come from the measuring document: word-wrapped rich text, no picture,
    /// no buddy (whose shortcut QLabel marks in the document).
    bool measuresOwnDocument() const;
    /// QLabel's size for `width` (-1: its preferred shape), laid out on the measuring document.
    QSize measuredSizeForWidth(int width) const;
    QTextDocument &measuringDocument() const;

    static constexpr int kWidths = 8;
    mutable State m_state;
    mutable std::array<std::pair<int, int>, kWidths> m_heights{};
    mutable int m_filled = 0;
    mutable int m_next = 0;
    mutable int m_layouts = 0;
    mutable QSize m_hint;
    mutable QSize m_minimumHint;
    mutable std::unique_ptr<QTextDocument> m_measuring;
};
