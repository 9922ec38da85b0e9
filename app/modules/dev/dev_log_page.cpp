/*
 * Shows one log file as read-only text with two floating scroll buttons. The constructor builds
 * the widgets with the text hidden behind a loading indicator and then starts a coroutine, which
 * reads and decodes the file on a worker thread and fills the page back on return. Until that
 * moment m_reading stays true, which keeps content() empty and makes the scroll buttons do
 * nothing. The indicator and the buttons belong to no layout, so they are placed by hand on each
 * resize and once more when the text arrives.
 */
#include "modules/dev/dev_log_page.h"

#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/worker.h"
#include "modules/dev/views/scroll_fab.h"
#include "widgets/app_bar_factory.h"
#include "widgets/custom_loading.h"

#include <QCoroFuture>
#include <QEasingCurve>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// Pixels: the gap between the two buttons, then their distance from the page's bottom and right
// edges.
constexpr int fabGap = 12;
constexpr int fabBottom = 16;
constexpr int fabEnd = 16;
} // namespace

DevLogPage::DevLogPage(QString filePath, QWidget *parent) : QWidget(parent), m_filePath(std::move(filePath))
{
    setObjectName(QStringLiteral("DevLogPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DesignTokens::pageBackground(DesignTokens::isDark()));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = AppBarFactory::simple(QStringLiteral("日志数据"));
    layout->addWidget(bar);

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(m_body);
    m_text->setObjectName(QStringLiteral("DevLogText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->document()->setDocumentMargin(10);
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    m_text->setFont(mono);
    m_text->hide();
    bodyLayout->addWidget(m_text);
    layout->addWidget(m_body, 1);

    // Created after the text view and without a layout, so it floats over the body;
    // placeOverlays() centres it.
    m_loading = new CustomLoading(true, m_body);
    m_top = new ScrollFab(ScrollFab::Direction::up, QStringLiteral("滚动到顶部"), this);
    m_top->setObjectName(QStringLiteral("scrollToTop"));
    m_bottom = new ScrollFab(ScrollFab::Direction::down, QStringLiteral("滚动到底部"), this);
    m_bottom->setObjectName(QStringLiteral("scrollToBottom"));
    connect(m_top, &QAbstractButton::clicked, this, [this] { _scrollToTop(); });
    connect(m_bottom, &QAbstractButton::clicked, this, [this] { _scrollToBottom(); });

    // One animation object serves both buttons and drives the scroll bar's value directly, so a
    // new target replaces the running one instead of competing with it.
    m_animation = new QPropertyAnimation(m_text->verticalScrollBar(), "value", this);
    m_animation->setDuration(scrollMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);

    // Started last: the coroutine begins to run inside this call and later uses m_loading, m_text
    // and the buttons, so all of them must exist by now.
    fw::fireAndForget(read(QPointer<DevLogPage>(this), m_filePath), QStringLiteral("DevLogPage.read"));
}

DevLogPage::~DevLogPage() = default;

// Static and free of widget access because it runs on a worker thread. An empty file gives an
// empty text, which differs from none, the result for a failed open, a read error or invalid
// bytes.
std::optional<QString> DevLogPage::readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what performs the decoding, so hasError() has an answer only
    // after this assignment.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Static, with its arguments taken by value: they live in the coroutine's frame, while a reference
// or `this` could dangle once the page is closed during the read.
QCoro::Task<> DevLogPage::read(QPointer<DevLogPage> self, QString path)
{
    auto reading = QtConcurrent::run(&DevLogPage::readUtf8, path);
    const std::optional<QString> text = co_await fw::afterWork(std::move(reading));
    // The page may have been destroyed while the worker ran; nothing of it may be touched before
    // this test.
    if (!self)
        co_return;
    self->m_reading = false;
    self->m_loading->setLoadingVisible(false);
    self->m_text->setPlainText(text.value_or(QStringLiteral("null")));
    self->m_text->show();
    self->placeOverlays();
    // Emitted last, so a listener that calls content() already gets the text.
    Q_EMIT self->contentLoaded();
}

QString DevLogPage::content() const
{
    return m_reading ? QString() : m_text->toPlainText();
}

void DevLogPage::_scrollToTop()
{
    scrollTo(0);
}

void DevLogPage::_scrollToBottom()
{
    // The maximum is taken at the click and becomes the fixed end of this animation.
    scrollTo(m_text->verticalScrollBar()->maximum());
}

void DevLogPage::scrollTo(int value)
{
    // Before the text is laid out there is nothing to scroll.
    if (m_reading)
        return;
    QScrollBar *bar = m_text->verticalScrollBar();
    // Stopped even when the target is already reached, otherwise a scroll still running in the
    // other direction would carry the view away again.
    m_animation->stop();
    if (bar->value() == value)
        return;
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(value);
    m_animation->start();
}

void DevLogPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

// Needs the current sizes of the page and m_body. On a 400 × 800 page with buttons of 56 pixels, x
// is 400 - 16 - 56 = 328, the lower button sits at y = 800 - 16 - 56 = 728 and the upper one at
// 728 - 12 - 56 = 660.
void DevLogPage::placeOverlays()
{
    if (m_loading->loadingVisible()) {
        const QSize box = m_loading->sizeHint();
        m_loading->move((m_body->width() - box.width()) / 2, (m_body->height() - box.height()) / 2);
    }
    const QSize fab = m_bottom->size();
    const int x = width() - fabEnd - fab.width();
    const int bottomY = height() - fabBottom - fab.height();
    m_bottom->move(x, bottomY);
    m_top->move(x, bottomY - fabGap - fab.height());
    m_top->raise();
    m_bottom->raise();
}
