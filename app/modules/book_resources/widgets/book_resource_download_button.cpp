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

namespace {

/// A thin rounded bar filled to `value`.
class DownloadProgressBar : public QWidget {
public:
    explicit DownloadProgressBar(double value, QWidget *parent = nullptr) : QWidget(parent), m_value(value)
    {
        setObjectName(QStringLiteral("downloadProgressBar"));
        setFixedHeight(8);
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
        const double value = std::clamp(m_value, 0.0, 1.0);
        if (value <= 0)
            return;
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 0, width() * value, height()), 4, 4);
        p.fillPath(fill, DesignTokens::primary());
    }

private:
    double m_value;
};

} // namespace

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
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    const QColor colour = isEnabled() ? m_colour : P::withAlpha(m_colour, 0.45);
    QColor ink = P::white();
    if (m_outlined) {
        p.setPen(QPen(colour, 1.5));
        p.drawPath(shape);
        ink = colour;
    } else {
        p.fillPath(shape, colour);
    }
    if (text().isEmpty())
        return;
    const QFont font = AppFont::font(16, QFont::Bold);
    const QFontMetricsF metrics(font);
    const qreal iconSide = m_icon.isNull() ? 0 : 20;
    const qreal gap = m_icon.isNull() ? 0 : 8;
    const qreal width = iconSide + gap + metrics.horizontalAdvance(text());
    const qreal left = box.center().x() - width / 2;
    if (!m_icon.isNull())
        AppIcon::paint(p, m_icon, QRectF(left, box.center().y() - iconSide / 2, iconSide, iconSide), ink);
    p.setFont(font);
    p.setPen(ink);
    TextPaint::draw(
        p, QRectF(left + iconSide + gap, box.top(), width, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

BookResourceDownloadButton::BookResourceDownloadButton(BookResourceDetailController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("bookResourceDownloadButton"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(8);
    if (m_controller) {
        fw::bindView(this,
            { m_controller->isDownloading.notifier(), m_controller->downloadProgress.notifier(),
                m_controller->downloadStatus.notifier(), m_controller->isCheckingFile.notifier(),
                m_controller->localFilePath.notifier() },
            [this] { rebuild(); });
    }
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
    rebuild();
}

void BookResourceDownloadButton::clear()
{
    while (QLayoutItem *item = layout()->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_action = nullptr;
    m_status = nullptr;
}

void BookResourceDownloadButton::rebuild()
{
    clear();
    auto *column = static_cast<QVBoxLayout *>(layout());
    BookResourceDetailController *c = m_controller;
    if (!c)
        return;
    const bool dark = DesignTokens::isDark();
    QPointer<BookResourceDetailController> controller(c);
    if (c->isDownloading()) {
        m_state = State::downloading;
        m_progress = c->downloadProgress();
        column->addWidget(new DownloadProgressBar(m_progress));
        if (!c->downloadStatus().isEmpty()) {
            QLabel *status
                = BookResourcesText::label(c->downloadStatus(), 13, QFont::Normal, DesignTokens::secondaryText(dark));
            status->setObjectName(QStringLiteral("downloadStatus"));
            status->setAlignment(Qt::AlignCenter);
            m_status = status;
            column->addWidget(status);
        }
        auto *cancel = new BookResourceBarButton(Icons::close, QStringLiteral("取消下载"), P::warningRed(), true);
        connect(cancel, &QAbstractButton::clicked, this, [controller] {
            if (controller)
                controller->cancelDownload();
        });
        m_action = cancel;
        column->addWidget(cancel);
        return;
    }
    m_progress = 0;
    if (c->isCheckingFile()) {
        m_state = State::checking;
        auto *waiting = new BookResourceBarButton(IconName(), QString(), DesignTokens::primary(), false);
        waiting->setEnabled(false);
        auto *inner = new QVBoxLayout(waiting);
        inner->addWidget(new ProgressSpinner(20, 2, P::white()), 0, Qt::AlignCenter);
        column->addWidget(waiting);
        return;
    }
    if (!c->localFilePath()) {
        m_state = State::download;
        auto *download
            = new BookResourceBarButton(Icons::download, QStringLiteral("阅读资源"), DesignTokens::primary(), false);
        connect(download, &QAbstractButton::clicked, this, [controller] {
            if (controller)
                fw::fireAndForget(controller->downloadFile(), QStringLiteral("BookResourceDownloadButton.download"));
        });
        m_action = download;
        column->addWidget(download);
        return;
    }
    m_state = State::open;
    auto *open = new BookResourceBarButton(Icons::open_in_new, QStringLiteral("打开文件"), P::openGreen(), false);
    connect(open, &QAbstractButton::clicked, this, [controller] {
        if (controller && controller->localFilePath())
            fw::fireAndForget(
                controller->openFile(*controller->localFilePath()), QStringLiteral("BookResourceDownloadButton.open"));
    });
    m_action = open;
    column->addWidget(open);
}
