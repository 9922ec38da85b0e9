/*
 * Builds the common shell of a feedback sheet: drag handle, title row and a scrolling body that
 * ends in the submit button. The constructor sets up the fixed parts, then addHeading and
 * addBodyWidget fill the body from top to bottom, moving the button behind each new widget. Labels
 * follow a theme switch through ThemeWatch, while the painted parts read the theme in each paint.
 * closeSheet takes the sheet off the current window's modal layer.
 */
#include "widgets/feedback/feedback_sheet_frame.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_carry.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "widgets/feedback/feedback_palette.h"
#include "widgets/feedback/feedback_submit_button.h"
#include "widgets/outside_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

/// The tile behind the title icon: the accent at 15%, radius 8.
class FeedbackIconTile : public QWidget {
public:
    FeedbackIconTile(QColor accent, IconName icon, QWidget *parent) : QWidget(parent), m_accent(accent), m_icon(icon)
    {
        // The 22 px icon with 8 px on each side: 8 + 22 + 8 = 38.
        setFixedSize(38, 38);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(FeedbackPalette::alpha(m_accent, 0.15));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        AppIcon::paint(p, m_icon, QRectF(8, 8, 22, 22), m_accent);
    }

private:
    QColor m_accent;
    IconName m_icon;
};

/// The 40 × 4 drag handle, 12 above and 8 below.
class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget *parent) : QWidget(parent) { setFixedHeight(24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::isDark() ? FeedbackPalette::alpha(Qt::white, 0.2) : FeedbackPalette::grey(300));
        // Centred on the current width: on a 420 px sheet the bar starts at (420 - 40) / 2 = 190.
        p.drawRoundedRect(QRectF((width() - 40) / 2.0, 12, 40, 4), 2, 2);
    }
};

/// The sheet palette's colour `colour` is, as that colour of each theme.
ThemeWatch::TokenColour feedbackInk(const QColor &colour)
{
    // The colour is matched against the palette of the current mode, so callers must pass a colour
    // taken for that mode. In light mode the midnight blue heading matches heading() and turns
    // white in dark mode.
    const bool dark = DesignTokens::isDark();
    if (colour == FeedbackPalette::heading(dark))
        return &FeedbackPalette::heading;
    if (colour == FeedbackPalette::subtle(dark))
        return &FeedbackPalette::subtle;
    // A colour that is neither heading nor subtle is left to ThemeWatch to resolve.
    return ThemeWatch::textColourOf(colour);
}

QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    l->setFont(f);
    // The lambda keeps the function that yields the colour, not the colour itself, so the sheet
    // can be written again for the other mode. HexArgb keeps the alpha in the text.
    ThemeWatch::followStyleSheet(l, [colour = feedbackInk(colour)](bool dark) {
        return QStringLiteral("color: %1; background: transparent;").arg(colour(dark).name(QColor::HexArgb));
    });
    return l;
}

} // namespace

FeedbackSheetFrame::FeedbackSheetFrame(QColor accent, IconName icon, const QString &title, const QString &subtitle,
    const QString &submitLabel, QWidget *parent)
    : QWidget(parent), m_accent(accent)
{
    const bool dark = DesignTokens::isDark();
    // What the sheet and its fields take from its own palette follows a switch like the tokens.
    using Role = ThemeCarry::Role;
    ThemeCarry::usePairs(this,
        { { FeedbackPalette::heading(false), FeedbackPalette::heading(true), Role::ink },
            { FeedbackPalette::subtle(false), FeedbackPalette::subtle(true), Role::ink },
            { FeedbackPalette::grey(50), FeedbackPalette::alpha(Qt::white, 0.05), Role::surface },
            { FeedbackPalette::grey(200), FeedbackPalette::alpha(Qt::white, 0.1), Role::line } });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new DragHandle(this));

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(24, 4, 24, 12);
    titleRow->setSpacing(12);
    titleRow->addWidget(new FeedbackIconTile(accent, icon, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *titleLabel = label(title, 20, QFont::Bold, FeedbackPalette::heading(dark), this);
    titleLabel->setObjectName(QStringLiteral("feedbackSheetTitle"));
    titles->addWidget(titleLabel);
    // An empty subtitle gets no label, so the 2 px gap below the title is not added either.
    if (!subtitle.isEmpty())
        titles->addWidget(label(subtitle, 12, QFont::Normal, FeedbackPalette::subtle(dark), this));
    titleRow->addLayout(titles, 1);
    outer->addLayout(titleRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("feedbackSheetBody"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    // The selector names this widget alone, so the transparent background does not spread to the
    // fields placed in the body.
    content->setStyleSheet(QStringLiteral("#feedbackSheetBody { background: transparent; }"));
    m_body = new QVBoxLayout(content);
    // No on-screen keyboard on the desktop: the bottom margin is always 24.
    m_body->setContentsMargins(24, 0, 24, 24);
    m_body->setSpacing(0);
    // The layout is already installed on the content at this point, as QScrollArea requires of a
    // widget handed to setWidget.
    m_scroll->setWidget(content);
    // Leaves the sheet background painted by paintEvent visible behind the body.
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    // Created without a parent; the first addBodyWidget call puts it into the body, and the layout
    // then gives it one.
    m_submit = new FeedbackSubmitButton(submitLabel, accent);
    m_submit->setObjectName(QStringLiteral("feedbackSubmit"));
}

QLabel *FeedbackSheetFrame::addHeading(const QString &text, bool required)
{
    const bool dark = DesignTokens::isDark();
    // A required heading is shown as markup for its red star, so the caller's text is escaped
    // first: "A & B" has to go in as "A &amp; B".
    QString shown = text.toHtmlEscaped();
    if (required)
        shown += QStringLiteral(" <span style=\"color:%1\">*</span>").arg(QColor(Palette::red500).name());
    QLabel *heading = label(shown, 16, QFont::Bold, FeedbackPalette::heading(dark), nullptr);
    if (required)
        OutsideText::useAppMarkup(heading);
    else
        heading->setTextFormat(Qt::PlainText);
    // Plain text would show the entities literally, so the unescaped text replaces the escaped
    // one.
    if (!required)
        heading->setText(text);
    // The first heading sits 8 px below the title row, later ones 20 px below the widget before
    // them.
    addBodyWidget(heading, m_body->count() == 0 ? 8 : 20);
    return heading;
}

// Takes the button and the 24 px spacer before it off the end, appends the widget, then puts both
// back. A body of 8, heading, 24, button becomes 8, heading, 10, widget, 24, button for a
// spacingBefore of 10. This relies on nothing else being appended to m_body directly.
void FeedbackSheetFrame::addBodyWidget(QWidget *widget, int spacingBefore)
{
    // The submit button stays last.
    const int submitIndex = m_body->indexOf(m_submit);
    // On the first call the button is not in the layout yet, so there is no spacer to remove.
    if (submitIndex >= 0) {
        m_body->removeWidget(m_submit);
        // Its spacer goes too.
        QLayoutItem *spacer = m_body->takeAt(m_body->count() - 1);
        // takeAt hands the item over to the caller, so it has to be deleted here.
        delete spacer;
    }
    m_body->addSpacing(spacingBefore);
    m_body->addWidget(widget);
    m_body->addSpacing(24);
    m_body->addWidget(m_submit);
}

QSize FeedbackSheetFrame::sizeHint() const
{
    // The 90 covers what stands above the scroll area: 24 for the handle and at least 4 + 38 + 12
    // = 54 for the title row. The width never goes below 420.
    const QSize content = m_scroll->widget() ? m_scroll->widget()->sizeHint() : QSize(400, 300);
    return { std::max(420, content.width()), content.height() + 90 };
}

// Does nothing without a current window or modal layer.
void FeedbackSheetFrame::closeSheet()
{
    if (fw::AppWindow *window = fw::AppWindow::current()) {
        if (window->modalLayer())
            window->modalLayer()->close(this);
    }
}

void FeedbackSheetFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Only the top corners are rounded, with radius 24. Each arc uses a 48 px square and sweeps
    // -90 degrees, which is clockwise in Qt, so the outline runs up the left side, along the top
    // and down the right.
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + 24);
    path.arcTo(QRectF(r.left(), r.top(), 48, 48), 180, -90);
    path.lineTo(r.right() - 24, r.top());
    path.arcTo(QRectF(r.right() - 48, r.top(), 48, 48), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.fillPath(path, FeedbackPalette::sheetBackground(DesignTokens::isDark()));
}

FeedbackAccentCard::FeedbackAccentCard(QColor accent, QWidget *parent) : QWidget(parent), m_accent(accent)
{
}

// The border is 1.5 px wide, so the rectangle is inset by 0.75 to keep the whole stroke inside the
// widget. The accent tints the fill in light mode only.
void FeedbackAccentCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(FeedbackPalette::alpha(m_accent, 0.2), 1.5));
    p.setBrush(
        DesignTokens::isDark() ? FeedbackPalette::alpha(Qt::white, 0.05) : FeedbackPalette::alpha(m_accent, 0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
}
