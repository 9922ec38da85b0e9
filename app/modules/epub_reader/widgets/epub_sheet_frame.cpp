/*
 * Builds a bottom sheet for the book reader: a column of drag handle, header, scrolling body and
 * optional button, over a surface it paints itself. The constructor creates the handle and layouts
 * first, because setDark and setLook write to them. Colours hang on m_dark and shape on m_look;
 * both setters store their value, adjust the child widgets and request a repaint, where paintEvent
 * reads the two. present hands a finished sheet to the current window's modal layer, and
 * closeSheet asks that layer to close it.
 */
#include "modules/epub_reader/widgets/epub_sheet_frame.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/theme_carry.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "widgets/transparent_scroll_area.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

EpubSheetFrame::EpubSheetFrame(double heightRatio, const QString &buttonText, QWidget *parent)
    : QWidget(parent), m_ratio(heightRatio), m_dark(DesignTokens::isDark())
{
    // The area outside the rounded top corners is never painted, so it has to stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = m_column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto *handle = m_handle = new QWidget;
    handle->setObjectName(QStringLiteral("dragBar"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    setDark(m_dark);
    setLook(m_look);
    m_header = new QVBoxLayout;
    m_header->setSpacing(8);
    column->addLayout(m_header);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(scroll);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(12);
    scroll->setWidget(content);
    // Must follow setWidget, which turns the content's background fill on and would hide the
    // painted surface.
    content->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // With an empty text m_button stays null, so callers of button() must allow for that.
    if (!buttonText.isEmpty()) {
        m_button = new QPushButton(buttonText);
        m_button->setCursor(Qt::PointingHandCursor);
        m_button->setFixedHeight(46);
        AppFont::setScaledFont(m_button, AppFont::font(15, QFont::DemiBold), 15);
        m_button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; }")
                .arg(DesignTokens::primary().name(), QColor::fromRgba(EpubReaderStyle::white).name()));
        connect(m_button, &QPushButton::clicked, this, &EpubSheetFrame::closeSheet);
        column->addWidget(m_button);
    }
    using Role = ThemeCarry::Role;
    ThemeCarry::usePairs(this,
        { { boxTint(false), boxTint(true), Role::surface }, { quoteTint(false), quoteTint(true), Role::surface },
            { quoteEdge(false), quoteEdge(true), Role::line }, { quoteEdge(false), quoteEdge(true), Role::ink },
            { sourceFill(false), sourceFill(true), Role::surface } });
    // Goes through the virtual followTheme, so a subclass can choose the mode on a switch. The
    // constructor itself starts from the app's mode.
    ThemeWatch::onThemeChanged(this, [this] { followTheme(); });
}

// Depends on the mode passed in, not on m_dark, so the constructor can register the light and dark
// variants together.
QColor EpubSheetFrame::boxTint(bool dark)
{
    return withOpacity(DesignTokens::mainText(dark), 0.04);
}

QColor EpubSheetFrame::quoteTint(bool dark)
{
    return withOpacity(DesignTokens::mainText(dark), 0.05);
}

QColor EpubSheetFrame::quoteEdge(bool dark)
{
    return withOpacity(DesignTokens::secondaryText(dark), 0.5);
}

QColor EpubSheetFrame::sourceFill(bool dark)
{
    return QColor::fromRgba(dark ? EpubReaderPalette::sourceDark : EpubReaderPalette::sourceLight);
}

void EpubSheetFrame::followTheme()
{
    setDark(DesignTokens::isDark());
}

// A mode forced here lasts until the next theme switch, when the base followTheme puts the app's
// mode back.
void EpubSheetFrame::setDark(bool dark)
{
    m_dark = dark;
    m_handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(DividerLine::css(m_dark)));
    update();
}

void EpubSheetFrame::setLook(const Look &look)
{
    m_look = look;
    m_handle->setFixedSize(look.dragBar);
    m_column->setContentsMargins(20, look.dragBarTop, 20, 16);
    update();
}

// A ratio of 0 or less means sized by content. Otherwise a 400 by 900 parent and ratio 0.5 give
// 400 by 450; a sheet that is its own window gets 420 by 600.
QSize EpubSheetFrame::sizeHint() const
{
    if (m_ratio <= 0)
        return QWidget::sizeHint();
    const QWidget *w = window();
    const QWidget *host = parentWidget() ? parentWidget() : w;
    const int height = host && host != this ? int(host->height() * m_ratio) : 600;
    return QSize(host && host != this ? host->width() : 420, height);
}

void EpubSheetFrame::closeSheet()
{
    if (fw::AppWindow *window = fw::AppWindow::current(); window && window->modalLayer())
        window->modalLayer()->close(this);
}

bool EpubSheetFrame::present(EpubSheetFrame *sheet, const QString &where, double barrierOpacity)
{
    return present(sheet, where, barrierOpacity, 0, 0);
}

// Takes over the sheet even on failure: without a modal layer it is deleted, so the caller must
// not touch it after false. True means the presentation was started, not that the sheet has
// closed.
bool EpubSheetFrame::present(
    EpubSheetFrame *sheet, const QString &where, double barrierOpacity, int openMs, int closeMs)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer()) {
        delete sheet;
        return false;
    }
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    // The larger share wins: ratio 0.8 with the default 0.5 allows 0.8, while a content-sized
    // sheet with ratio 0 may grow to 0.5.
    options.maxHeightRatio = qMax(sheet->m_maxRatio, sheet->m_ratio);
    options.barrierColor = EpubReaderStyle::rgba(EpubReaderStyle::black, barrierOpacity);
    options.openDurationMs = openMs;
    options.closeDurationMs = closeMs;
    if (sheet->m_ratio > 0)
        sheet->setMinimumHeight(int(window->height() * sheet->m_ratio));
    fw::fireAndForget(window->modalLayer()->present(sheet, options), where);
    return true;
}

void EpubSheetFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF r = rect();
    const double radius = m_look.cornerRadius;
    // Only the top corners are round: the shape runs on past the bottom edge.
    shape.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
    p.fillPath(shape,
        m_dark ? QColor::fromRgba(EpubReaderStyle::darkSurface) : QColor::fromRgba(EpubReaderStyle::lightSurface));
    if (m_look.topBorder) {
        QPen pen(DesignTokens::getThemeBorderColor(m_dark), 1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath edge;
        // The half-pixel inset keeps the 1-pixel line inside the widget. With height 400 and
        // radius 24 the outline ends at 424, so its bottom edge is clipped away.
        edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, radius), radius, radius);
        p.drawPath(edge);
    }
}
