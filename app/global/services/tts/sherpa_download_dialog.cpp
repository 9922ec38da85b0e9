/*
 * Runs the modal offer to download offline voices, either the missing default voices or one
 * alternative voice. show() first asks the service which defaults are missing, while
 * showVariantPrompt() takes its key as given; both build the dialog, connect its buttons and hand
 * it to the window's modal layer. The widget downloads nothing itself: it emits downloadRequested,
 * and free coroutines then run the service and close the dialog. They hold QPointers, because
 * layer, dialog and service may each disappear during an await. Progress comes back through the
 * service's observables, which trigger refresh().
 */
#include "global/services/tts/sherpa_download_dialog.h"

#include "design/app_icon.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/dialog_palette.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kSherpaDownloadDialogTag = QStringLiteral("SherpaDownloadDialog");
constexpr int kSherpaDownloadDialogPadding = 24;
constexpr qreal kCardRadius = 20;
constexpr int kSherpaDownloadDialogIconSize = 22;
constexpr int kTitlePx = 18;
constexpr int kBodyPx = 15;
constexpr int kProgressPx = 12;
constexpr int kBarHeight = 6;
constexpr int kButtonRadius = 12;

const QString kAdvantages = QStringLiteral("离线语音具备以下优势：\n"
                                           "• 更快：本地合成，无需网络等待\n"
                                           "• 真人质感：更自然的语音表现\n");

QFont fontOf(int px, bool bold = false)
{
    return AppFont::font(px, bold ? QFont::Bold : QFont::Normal);
}

/// The title's download icon.
class DownloadIcon : public QWidget {
public:
    DownloadIcon(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour)
    {
        setFixedSize(kSherpaDownloadDialogIconSize, kSherpaDownloadDialogIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        AppIcon::paint(p, Icons::download, rect(), m_colour);
    }

private:
    QColor m_colour;
};

// Lets a tap outside close the dialog. No button handler runs then, so anything that has to happen
// on closing belongs after the await in presentDefaults().
fw::ModalOptions sherpaDownloadDialogDialogOptions()
{
    fw::ModalOptions options;
    options.barrierDismissible = true;
    return options;
}

// Only informs: the confirm callback is empty, so confirming does not restart the app. The strings
// are named locals because a coroutine's locals live in its frame until the awaited dialog has
// ended.
QCoro::Task<> showRestartNotice()
{
    const QString title = QStringLiteral("需要重启应用");
    const QString message = QStringLiteral("离线语音包已安装完成，为确保生效，请重启应用。");
    const QString confirm = QStringLiteral("我知道了");
    const QString later = QStringLiteral("稍后");
    std::function<void()> nothing = [] {};
    co_await DialogUtils::showConfirmDialog(confirm, message, nothing, title, later);
}

// Runs after the dialog closed too: the downloads go on and the notice still follows.
QCoro::Task<> downloadDefaults(QPointer<fw::ModalLayer> layer, QPointer<SherpaDownloadDialog> dialog,
                               QStringList missing, fw::Observable<bool> *flag, std::function<void(bool)> setShown,
                               QPointer<SherpaOnnxTtsService> service)
{
    // One failed voice does not stop the others, but it withholds the restart notice. With "ru"
    // and "zh" missing, a false for "ru" still leads to the download of "zh", and the dialog then
    // closes without the notice.
    bool anyFailed = false;
    std::exception_ptr error;
    try {
        flag->set(true);
        for (const QString &key : missing) {
            // Checked before each voice, as the service may be destroyed while the previous one
            // downloads; the voices left over then count as failed.
            if (!service) {
                anyFailed = true;
                break;
            }
            const bool ok = co_await service->downloadModel(key);
            if (!ok)
                anyFailed = true;
        }
    } catch (...) {
        // Held back rather than thrown here, so that the flag, the shown state and the dialog are
        // dealt with on this path too; it is rethrown after that.
        error = std::current_exception();
    }
    flag->set(false);
    setShown(false);
    // Both may be gone by now, for instance when the user tapped outside while the voices were
    // loading.
    if (layer && dialog)
        layer->close(dialog);
    if (error)
        std::rethrow_exception(error);
    if (!anyFailed && fw::AppWindow::current())
        fw::fireAndForget(showRestartNotice(), QStringLiteral("SherpaDownloadDialog.restartNotice"));
}

QCoro::Task<> presentDefaults(QPointer<fw::ModalLayer> layer, SherpaDownloadDialog *dialog, fw::Observable<bool> *flag,
                              std::function<void(bool)> setShown)
{
    // Kept in the coroutine frame, so it lasts for the whole presentation. The raw dialog pointer
    // is not used after the await, when the dialog may already have been deleted.
    const fw::ModalOptions options = sherpaDownloadDialogDialogOptions();
    co_await layer->present(dialog, options);
    // However it closed (a button, a tap outside), it may be offered again.
    setShown(false);
    flag->set(false);
}

QCoro::Task<> downloadVariant(QPointer<fw::ModalLayer> layer, QPointer<SherpaDownloadDialog> dialog, QString key,
                              QPointer<SherpaOnnxTtsService> service)
{
    // The result is ignored: the dialog closes whether or not the voice was installed, and
    // downloadModel() logs its own failures. Unlike the default voices, this form has no shared
    // flag to lower and no restart notice.
    if (service)
        co_await service->downloadModel(key);
    if (layer && dialog)
        layer->close(dialog);
}

QCoro::Task<> presentVariant(QPointer<fw::ModalLayer> layer, SherpaDownloadDialog *dialog)
{
    const fw::ModalOptions options = sherpaDownloadDialogDialogOptions();
    co_await layer->present(dialog, options);
}

} // namespace

QString SherpaDownloadDialog::bodyText(const QStringList &missingKeys)
{
    // With nothing missing the dialog still opens, and its download button then merely closes it,
    // as wired in show().
    if (missingKeys.isEmpty())
        return QStringLiteral("所有离线语音包均已就绪。\n\n") + kAdvantages + QStringLiteral("• 免费：下载后可永久免费使用,");
    return kAdvantages + QStringLiteral("• 免费：下载后可永久免费使用，下载好仅约 2 分钟左右\n\n需要下载以下离线语音包：")
        + missingKeys.join(QStringLiteral(", ")) + QStringLiteral("。\n是否现在开始下载？\n")
        + QStringLiteral("（可在 设置 → 离线TTS 中查看进度，下载过程中，请勿退出app，）");
}

QString SherpaDownloadDialog::variantBodyText(const QString &key)
{
    // The language comes from the key's prefix: "zh_alt" gives 中文, and every other key gives 俄语.
    // languageLabel() applies the same test in this form.
    const QString label = key.startsWith(QLatin1String("zh")) ? QStringLiteral("中文") : QStringLiteral("俄语");
    return QStringLiteral("需要下载备用模型（") + key + QStringLiteral("）后才能使用：") + label
        + QStringLiteral("\n\n离线语音优势：\n• 更快：本地合成，无需网络等待\n• 真人质感：更自然的语音表现\n"
                         "• 免费：下载后可永久免费使用\n\n提示：此为非必要备用模型，下载约 2 分钟左右，可稍后在 设置 → "
                         "离线TTS 中下载。");
}

QString SherpaDownloadDialog::progressText(const SherpaOnnxTtsService &service, const QString &languageLabel)
{
    const bool extracting = service.extracting.value();
    if (!service.downloading.value() && !extracting)
        return {};
    // Unpacking takes precedence if both flags are set. The clamp keeps the figure between 0 and
    // 100, and rounding means that 0.996 already reads 100%.
    const double value = std::clamp(extracting ? service.extractionProgress.value() : service.downloadProgress.value(), 0.0, 1.0);
    return (extracting ? QStringLiteral("正在解压") : QStringLiteral("正在下载")) + QStringLiteral("（") + languageLabel
        + QStringLiteral("）") + QString::number(std::lround(value * 100)) + QStringLiteral("%");
}

QCoro::Task<> SherpaDownloadDialog::show(fw::Observable<bool> *downloadInProgress, std::function<void(bool)> setDialogShown,
                                         SherpaOnnxTtsService *service)
{
    QPointer<SherpaOnnxTtsService> guard(service);
    QStringList missing;
    // This order is also the download order, since downloadDefaults() walks the list as it is
    // built here.
    for (const QString &key : {QStringLiteral("ru"), QStringLiteral("zh")}) {
        if (!guard)
            break;
        const bool ready = co_await guard->isModelReady(key);
        if (!ready)
            missing << key;
    }
    fw::AppWindow *window = fw::AppWindow::current();
    // Tested after the awaits, as the window or the service may have gone in the meantime. No
    // dialog will close to report it, so the callback is told here.
    if (!guard || !window || !window->modalLayer()) {
        LogUtils::printLog(kSherpaDownloadDialogTag, QStringLiteral("无法显示离线语音下载对话框：没有窗口"));
        setDialogShown(false);
        co_return;
    }
    QPointer<fw::ModalLayer> layer(window->modalLayer());
    auto *dialog = new SherpaDownloadDialog(Mode::defaults, bodyText(missing), QString(), guard, downloadInProgress,
                                            DesignTokens::isDark());
    QPointer<SherpaDownloadDialog> weak(dialog);
    // The callback runs here and again when presentDefaults() resumes after the close, so it has
    // to tolerate repeated calls.
    connect(dialog->laterButton(), &QPushButton::clicked, dialog, [layer, weak, setDialogShown] {
        setDialogShown(false);
        if (layer && weak)
            layer->close(weak);
    });
    connect(dialog, &SherpaDownloadDialog::downloadRequested, dialog,
            [layer, weak, missing, downloadInProgress, setDialogShown, guard] {
                if (missing.isEmpty()) {
                    setDialogShown(false);
                    if (layer && weak)
                        layer->close(weak);
                    return;
                }
                // The captures die with the dialog's connection, while the download may outlast
                // both. The coroutine takes its arguments by value, so it keeps its own copies in
                // its frame.
                fw::fireAndForget(downloadDefaults(layer, weak, missing, downloadInProgress, setDialogShown, guard),
                                  QStringLiteral("SherpaDownloadDialog.download"));
            });
    fw::fireAndForget(presentDefaults(layer, dialog, downloadInProgress, setDialogShown),
                      QStringLiteral("SherpaDownloadDialog.show"));
}

void SherpaDownloadDialog::showVariantPrompt(const QString &key, SherpaOnnxTtsService *service)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!service || !window || !window->modalLayer()) {
        LogUtils::printLog(kSherpaDownloadDialogTag, QStringLiteral("无法显示备用模型下载提示：没有窗口"));
        return;
    }
    QPointer<fw::ModalLayer> layer(window->modalLayer());
    QPointer<SherpaOnnxTtsService> guard(service);
    // The flag is null in this form: busy() reads the service's own observables instead.
    auto *dialog = new SherpaDownloadDialog(Mode::variant, variantBodyText(key), key, service, nullptr,
                                            DesignTokens::isDark());
    QPointer<SherpaDownloadDialog> weak(dialog);
    connect(dialog->laterButton(), &QPushButton::clicked, dialog, [layer, weak] {
        if (layer && weak)
            layer->close(weak);
    });
    connect(dialog, &SherpaDownloadDialog::downloadRequested, dialog, [layer, weak, key, guard] {
        fw::fireAndForget(downloadVariant(layer, weak, key, guard), QStringLiteral("SherpaDownloadDialog.variant"));
    });
    fw::fireAndForget(presentVariant(layer, dialog), QStringLiteral("SherpaDownloadDialog.showVariantPrompt"));
}

// Builds the widgets once and leaves later changes to refresh() and the theme hooks. The body is
// measured here, so its text must be final when passed in.
SherpaDownloadDialog::SherpaDownloadDialog(Mode mode, QString body, QString variantKey, SherpaOnnxTtsService *service,
                                           fw::Observable<bool> *downloadInProgress, bool isDark, QWidget *parent)
    : QWidget(parent), m_mode(mode), m_isDark(isDark), m_variantKey(std::move(variantKey)), m_service(service),
      m_downloadInProgress(downloadInProgress)
{
    const DialogPalette palette = DialogPalette::forMode(isDark);
    // Built in a mode, it takes the theme each switch goes to: the carry moves its texts, the
    // card is painted in the mode now shown.
    ThemeCarry::usePairs(this, DialogPalette::carryPairs());
    // After construction m_isDark is read only by paintEvent(), so repainting the card is enough.
    ThemeWatch::onThemeChanged(this, [this] {
        m_isDark = DesignTokens::isDark();
        update();
    });
    const QColor accent = QColor::fromRgba(accentColour);
    // Leaves the area outside the rounded corners see-through; paintEvent() draws the card itself.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(cardWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSherpaDownloadDialogPadding, kSherpaDownloadDialogPadding, kSherpaDownloadDialogPadding,
        kSherpaDownloadDialogPadding - 8);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new DownloadIcon(accent, this));
    auto *title = new QLabel(QStringLiteral("离线语音未就绪"), this);
    title->setFont(fontOf(kTitlePx, true));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::mainText(isDark).name(QColor::HexArgb)));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(16);

    auto *bodyLabel = new QLabel(this);
    // Plain text keeps the line breaks of the body; were it taken for rich text, they would
    // collapse into spaces.
    bodyLabel->setTextFormat(Qt::PlainText);
    bodyLabel->setText(body);
    bodyLabel->setWordWrap(true);
    bodyLabel->setFont(fontOf(kBodyPx));
    bodyLabel->setStyleSheet(QStringLiteral("color: %1;").arg(palette.body.name(QColor::HexArgb)));
    // A wrapped label does not size itself inside a fixed-width card: give it its full height.
    const int bodyWidth = cardWidth - 2 * kSherpaDownloadDialogPadding;
    bodyLabel->setFixedWidth(bodyWidth);
    // The height depends on text, font and wrapping, so those are set before it is asked for. The
    // width is 360 minus two paddings of 24, which is 312.
    bodyLabel->setMinimumHeight(bodyLabel->heightForWidth(bodyWidth));
    column->addWidget(bodyLabel);
    column->addSpacing(10);

    m_progressLabel = new QLabel(this);
    m_progressLabel->setFont(fontOf(kProgressPx));
    m_progressLabel->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::secondaryText(isDark).name(QColor::HexArgb)));
    column->addWidget(m_progressLabel);
    column->addSpacing(6);
    m_bar = new QProgressBar(this);
    // Tenths of a percent: a progress of 0.424 becomes 424, a finer step than the whole percents
    // of the text line.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(kBarHeight);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: %1px; background: %2; }"
                                        "QProgressBar::chunk { border-radius: %1px; background: %3; }")
                             .arg(kBarHeight / 2)
                             .arg(withOpacity(accent, 0.12).name(QColor::HexArgb), accent.name(QColor::HexArgb)));
    column->addWidget(m_bar);
    column->addSpacing(16);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_later = new QPushButton(QStringLiteral("稍后"), this);
    m_later->setFlat(true);
    m_later->setFont(fontOf(kBodyPx));
    m_later->setCursor(Qt::PointingHandCursor);
    m_later->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 8px 14px; color: %1; }"
                                          "QPushButton:disabled { color: %2; }")
                               .arg(accent.name(QColor::HexArgb), withOpacity(accent, 0.38).name(QColor::HexArgb)));
    m_download = new QPushButton(this);
    m_download->setFont(fontOf(kBodyPx, true));
    m_download->setCursor(Qt::PointingHandCursor);
    m_download->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; padding: 9px 18px;"
                                             " background: %2; color: %3; }"
                                             "QPushButton:disabled { background: %4; }")
                                  .arg(kButtonRadius)
                                  .arg(accent.name(QColor::HexArgb), palette.primaryLabel.name(QColor::HexArgb),
                                       withOpacity(accent, 0.5).name(QColor::HexArgb)));
    actions->addWidget(m_later);
    actions->addSpacing(8);
    actions->addWidget(m_download);
    column->addLayout(actions);

    connect(m_download, &QPushButton::clicked, this, [this] { Q_EMIT downloadRequested(); });

    QList<const fw::ObservableNotifier *> sources;
    if (m_service) {
        // In the default form refresh() reads all five values, so a change in any of them has to
        // trigger it. currentKey is among them because it names the language in the progress line.
        fw::bindView(this,
                     {m_service->downloading.notifier(), m_service->downloadProgress.notifier(),
                      m_service->currentKey.notifier(), m_service->extracting.notifier(),
                      m_service->extractionProgress.notifier()},
                     [this] { refresh(); });
    }
    // Needed beside the service's observables, as the buttons of the default form depend on this
    // flag alone.
    if (m_downloadInProgress)
        fw::bindView(this, {m_downloadInProgress->notifier()}, [this] { refresh(); });
    refresh();
}

// The default form goes by the shared flag, because downloadDefaults() raises it once for the
// whole list, while the service's own flags drop between two voices. A null flag or a vanished
// service counts as idle.
bool SherpaDownloadDialog::busy() const
{
    if (m_mode == Mode::defaults)
        return m_downloadInProgress && m_downloadInProgress->value();
    return m_service && (m_service->downloading.value() || m_service->extracting.value());
}

QString SherpaDownloadDialog::languageLabel() const
{
    if (m_mode == Mode::variant)
        return m_variantKey.startsWith(QLatin1String("zh")) ? QStringLiteral("中文") : QStringLiteral("俄语");
    // Any key but "ru" reads as 中文, including the empty key of an idle service, for which no line
    // is shown.
    return (m_service && m_service->currentKey.value() == QLatin1String("ru")) ? QStringLiteral("俄语")
                                                                              : QStringLiteral("中文");
}

void SherpaDownloadDialog::refresh()
{
    const QString line = m_service ? progressText(*m_service, languageLabel()) : QString();
    m_progressLabel->setText(line);
    m_progressLabel->setVisible(!line.isEmpty());
    m_bar->setVisible(!line.isEmpty());
    if (m_service && !line.isEmpty()) {
        // Must pick the same source as progressText(), or the bar and the percentage would
        // disagree.
        const double value = m_service->extracting.value() ? m_service->extractionProgress.value()
                                                           : m_service->downloadProgress.value();
        m_bar->setValue(int(std::lround(std::clamp(value, 0.0, 1.0) * 1000)));
    }
    const bool isBusy = busy();
    // While busy neither button works, so a second download cannot be started from here; a tap
    // outside still closes the dialog.
    m_later->setEnabled(!isBusy);
    m_download->setEnabled(!isBusy);
    m_download->setText(isBusy ? QStringLiteral("下载中…") : QStringLiteral("开始下载"));
    // Showing or hiding the label and the bar invalidates the layout. Activating it now gives
    // adjustSize() the new height instead of the old one.
    if (QLayout *l = layout())
        l->activate();
    adjustSize();
}

void SherpaDownloadDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DialogPalette palette = DialogPalette::forMode(m_isDark);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.card);
    p.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
}
