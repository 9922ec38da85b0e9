/*
 * Draws and drives the bottom bar from which a book file is downloaded, cancelled and opened. The
 * constructor builds the widgets of each state once, then binds the controller's notifiers and the
 * theme watch to refresh(), which reads the controller and picks one state from it. Clicks travel
 * the other way: they call the controller and leave the bar's own state alone, so what is shown
 * changes only when a notifier fires. The bar and button classes are plain painters that hold a
 * value or a colour and repaint when it changes.
 */
#include "modules/book_resources/widgets/book_resource_download_button.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "modules/book_resources/controllers/book_resource_detail_controller.h"
#include "modules/book_resources/widgets/book_resources_palette.h"
#include "modules/book_resources/widgets/book_resources_text.h"
#include "widgets/progress_spinner.h"

#include <QPainter>
#include <QPainterPath>

#include <QVBoxLayout>
#include <algorithm>

namespace P = BookResourcesPalette;

/// A thin rounded bar filled to its value.
class BookResourceProgressBar : public QWidget {
public:
    explicit BookResourceProgressBar(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("downloadProgressBar"));
        setFixedHeight(8);
    }

    void setValue(double value)
    {
        // The raw value is compared and stored here, and the limit to 0..1 is applied only when
        // painting. A repeated value causes no repaint.
        if (value == m_value)
            return;
        m_value = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(track, DesignTokens::divider(dark));
        // A value outside the range is clamped so that the fill cannot leave the track; at zero
        // only the track is drawn. With a width of 200 and a value of 0.25 the fill is 50 pixels
        // wide.
        const double value = std::clamp(m_value, 0.0, 1.0);
        if (value <= 0)
            return;
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 0, width() * value, height()), 4, 4);
        p.fillPath(fill, DesignTokens::primary());
    }

private:
    double m_value = 0;
};

void BookResourceBarButton::setColour(QColor colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

BookResourceBarButton::BookResourceBarButton(
    IconName icon, const QString &text, QColor colour, bool outlined, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_colour(colour), m_outlined(outlined)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BookResourceBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel leaves room for the outline: a 1.5 pixel pen reaches 0.75 beyond the
    // path and would otherwise be cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    // A disabled button keeps its hue at 45% opacity. An outlined button uses this colour for its
    // border, icon and text alike, while a filled one keeps white ink.
    const QColor colour = isEnabled() ? m_colour : P::withAlpha(m_colour, 0.45);
    QColor ink = P::white();
    if (m_outlined) {
        p.setPen(QPen(colour, 1.5));
        p.drawPath(shape);
        ink = colour;
    } else {
        p.fillPath(shape, colour);
    }
    // The checking button has no text, so painting ends after the shape and its spinner child
    // supplies the content.
    if (text().isEmpty())
        return;
    const QFont font = AppFont::font(16, QFont::Bold);
    const QFontMetricsF metrics(font);
    const qreal iconSide = m_icon.isNull() ? 0 : 20;
    const qreal gap = m_icon.isNull() ? 0 : 8;
    // Icon, gap and text are centred as one group. For a button 240 wide and a text of 64 the
    // group is 20 + 8 + 64 = 92, so it starts at 120 - 46 = 74 and the text at 102. Without an
    // icon both the icon side and the gap are zero and the text alone is centred.
    const qreal width = iconSide + gap + metrics.horizontalAdvance(text());
    const qreal left = box.center().x() - width / 2;
    if (!m_icon.isNull())
        AppIcon::paint(p, m_icon, QRectF(left, box.center().y() - iconSide / 2, iconSide, iconSide), ink);
    p.setFont(font);
    p.setPen(ink);
    // The rectangle has the width of the whole group, more than the text needs; left alignment
    // keeps the surplus from moving the text.
    TextPaint::draw(
        p, QRectF(left + iconSide + gap, box.top(), width, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

BookResourceDownloadButton::BookResourceDownloadButton(BookResourceDetailController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("bookResourceDownloadButton"));
    // The layout has to be installed before buildWidgets(), which fetches it back through layout()
    // and casts it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(8);
    buildWidgets();
    // Without a controller nothing is bound, and refresh() then hides all the actions.
    if (m_controller) {
        fw::bindView(this,
            { m_controller->isDownloading.notifier(), m_controller->downloadProgress.notifier(),
                m_controller->downloadStatus.notifier(), m_controller->isCheckingFile.notifier(),
                m_controller->localFilePath.notifier() },
            [this] { refresh(); });
    }
    ThemeWatch::onThemeChanged(this, [this] {
        applyTheme();
        refresh();
    });
    // Colours and visibility are set once by hand here, so the first display does not depend on a
    // notifier or a theme change.
    applyTheme();
    refresh();
}

void BookResourceDownloadButton::buildWidgets()
{
    // Every state's widgets live as long as the bar: a progress step only changes their values,
    // so a press on "取消下载" is never lost to a replaced button.
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The click handlers capture this guarded pointer by value, so a click after the controller
    // has been destroyed does nothing.
    QPointer<BookResourceDetailController> controller(m_controller);
    m_bar = new BookResourceProgressBar(this);
    column->addWidget(m_bar);
    m_statusLine = BookResourcesText::label(QString(), 13, QFont::Normal, DesignTokens::secondaryText(false));
    m_statusLine->setObjectName(QStringLiteral("downloadStatus"));
    m_statusLine->setAlignment(Qt::AlignCenter);
    column->addWidget(m_statusLine);

    m_cancel = new BookResourceBarButton(Icons::close, QStringLiteral("取消下载"), P::warningRed(), true, this);
    connect(m_cancel, &QAbstractButton::clicked, this, [controller] {
        if (controller)
            controller->cancelDownload();
    });
    column->addWidget(m_cancel);

    m_checking = new BookResourceBarButton(IconName(), QString(), DesignTokens::primary(), false, this);
    // Being disabled both blocks clicks and gives the faded fill that paintEvent() uses for
    // disabled buttons.
    m_checking->setEnabled(false);
    auto *inner = new QVBoxLayout(m_checking);
    inner->addWidget(new ProgressSpinner(20, 2, P::white()), 0, Qt::AlignCenter);
    column->addWidget(m_checking);

    m_download
        = new BookResourceBarButton(Icons::download, QStringLiteral("阅读资源"), DesignTokens::primary(), false, this);
    connect(m_download, &QAbstractButton::clicked, this, [controller] {
        if (controller)
            fw::fireAndForget(controller->downloadFile(), QStringLiteral("BookResourceDownloadButton.download"));
    });
    column->addWidget(m_download);

    m_open = new BookResourceBarButton(Icons::open_in_new, QStringLiteral("打开文件"), P::openGreen(), false, this);
    connect(m_open, &QAbstractButton::clicked, this, [controller] {
        // The path is read again at the moment of the click, because the controller may have
        // cleared or changed it since the button was shown.
        if (controller && controller->localFilePath())
            fw::fireAndForget(
                controller->openFile(*controller->localFilePath()), QStringLiteral("BookResourceDownloadButton.open"));
    });
    column->addWidget(m_open);
}

void BookResourceDownloadButton::applyTheme()
{
    const bool dark = DesignTokens::isDark();
    // The HexArgb form keeps the alpha of the colour, which QColor's default name() would drop.
    m_statusLine->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                    .arg(DesignTokens::secondaryText(dark).name(QColor::HexArgb)));
    m_checking->setColour(DesignTokens::primary());
    m_download->setColour(DesignTokens::primary());
    // The progress bar looks up its colours while painting, so a repaint is enough to bring it
    // into the new theme.
    m_bar->update();
}

void BookResourceDownloadButton::refresh()
{
    // The order of the tests is the priority of the states: a running download wins over a file
    // check, and a check wins over a known local path. With a path known and a new download
    // running, the bar therefore shows the progress and not the open button.
    BookResourceDetailController *c = m_controller;
    if (c && c->isDownloading())
        m_state = State::downloading;
    else if (c && c->isCheckingFile())
        m_state = State::checking;
    else if (c && c->localFilePath())
        m_state = State::open;
    else
        m_state = State::download;
    const bool downloading = m_state == State::downloading;
    // The downloading state can only be chosen with a non-null controller, which is why it is
    // dereferenced here without a test. In the other states the progress goes back to 0, so no old
    // fill remains for the next download.
    m_progress = downloading ? c->downloadProgress() : 0;
    m_bar->setValue(m_progress);
    const QString status = downloading ? c->downloadStatus() : QString();
    if (m_statusLine->text() != status)
        m_statusLine->setText(status);
    m_bar->setVisible(downloading);
    // An empty status hides the label altogether, so it takes no space between the bar and the
    // cancel button.
    m_statusLine->setVisible(downloading && !status.isEmpty());
    m_cancel->setVisible(downloading);
    m_checking->setVisible(m_state == State::checking);
    // The download state is also the fallback when there is no controller; the extra test keeps a
    // button without a target off the screen, and actionButton() returns null in the same case.
    m_download->setVisible(c && m_state == State::download);
    m_open->setVisible(m_state == State::open);
}

QAbstractButton *BookResourceDownloadButton::actionButton() const
{
    switch (m_state) {
    case State::downloading:
        return m_cancel;
    case State::checking:
        return nullptr;
    case State::download:
        return m_controller ? m_download : nullptr;
    case State::open:
        return m_open;
    }
    return nullptr;
}

QLabel *BookResourceDownloadButton::statusLabel() const
{
    // isVisibleTo() asks whether the label would show if the bar did, so the answer is right even
    // while the bar or its window is still hidden.
    return m_statusLine->isVisibleTo(this) ? m_statusLine : nullptr;
}
