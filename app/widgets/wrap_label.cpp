#include "widgets/wrap_label.h"

#include <QEvent>
#include <QPixmap>

WrapLabel::WrapLabel(QWidget *parent) : QLabel(parent)
{
}

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
}

WrapLabel::State WrapLabel::currentState() const
{
    State s;
    s.text = text();
    s.font = font();
    s.contents = contentsMargins();
    s.picture = pixmap().cacheKey();
    s.margin = margin();
    s.indent = indent();
    s.alignment = int(alignment());
    s.format = int(textFormat());
    s.policy = int(sizePolicy().horizontalPolicy()) << 8 | int(sizePolicy().verticalPolicy()) << 4
        | (sizePolicy().hasHeightForWidth() ? 1 : 0);
    s.wrap = wordWrap();
    return s;
}

void WrapLabel::follow(State now) const
{
    if (now == m_state)
        return;
    m_state = std::move(now);
    forget();
}

void WrapLabel::forget() const
{
    m_filled = 0;
    m_next = 0;
    m_hint = {};
    m_minimumHint = {};
}

QSize WrapLabel::sizeHint() const
{
    follow(currentState());
    if (!m_hint.isValid()) {
        m_hint = QLabel::sizeHint();
        ++m_layouts;
    }
    return m_hint;
}

QSize WrapLabel::minimumSizeHint() const
{
    follow(currentState());
    if (!m_minimumHint.isValid()) {
        m_minimumHint = QLabel::minimumSizeHint();
        ++m_layouts;
    }
    return m_minimumHint;
}

int WrapLabel::heightForWidth(int width) const
{
    follow(currentState());
    for (int i = 0; i < m_filled; ++i)
        if (m_heights[i].first == width)
            return m_heights[i].second;
    const int height = QLabel::heightForWidth(width);
    ++m_layouts;
    m_heights[m_next] = { width, height };
    m_next = (m_next + 1) % kWidths;
    m_filled = std::min(m_filled + 1, kWidths);
    return height;
}

void WrapLabel::changeEvent(QEvent *event)
{
    // A style sheet or a style can change what the compared state does not show (padding drawn by
    // the style, the frame).
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ContentsRectChange:
        forget();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
