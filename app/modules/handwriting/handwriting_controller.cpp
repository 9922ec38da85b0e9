/*
 * Keeps the text, font, colours and paper of a handwriting page and shares its preview as a PNG.
 * Typing arrives through a text input controller that lives from onInit to onClose and is mirrored
 * into inputText, which the export reads. The change methods store single settings, and
 * currentTextStyle gathers the text ones into one value. Sharing is a coroutine that may outlive
 * the controller, so it checks for that after each wait.
 */
#include "modules/handwriting/handwriting_controller.h"

#include "design/handwriting_fonts.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "modules/handwriting/handwriting_export.h"
#include "modules/handwriting/handwriting_palette.h"
#include "utils/log_utils.h"
#include "utils/share_utils.h"
#include "utils/toast_utils.h"

QFont HandwritingTextStyle::font() const
{
    QFont f(HandwritingFonts::family(family));
    // QFont needs a whole pixel size above zero, so 0.3 rounds to 0 and is raised to 1. Line
    // height is not applied here, as QFont has no setting for it.
    f.setPixelSize(qMax(1, qRound(fontSize)));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

HandwritingController::HandwritingController(QObject *parent)
    : fw::Controller(parent), availableFonts({ QStringLiteral("MarckScript"), QStringLiteral("GreatVibes") }),
      fontColor(HandwritingPalette::defaultInk()), backgroundColor(HandwritingPalette::paperWhite()),
      backgroundColors(HandwritingPalette::paperColors()), fontColors(HandwritingPalette::generatorInks())
{
}

HandwritingController::~HandwritingController() = default;

QString HandwritingController::sampleText()
{
    return QStringLiteral("Привет! Меня зовут Анна.\nЯ изучаю русский язык.\nСегодня прекрасная погода.\n"
                          "Давайте изучать русский вместе!");
}

void HandwritingController::onInit()
{
    fw::Controller::onInit();
    HandwritingFonts::ensureRegistered();
    textController = std::make_unique<TextInputController>();
    // Edits flow one way, from the input to inputText; setting inputText alone does not change the
    // input field's text here.
    connect(textController.get(), &TextInputController::textChanged, this,
        [this](const QString &text) { inputText.set(text); });
}

void HandwritingController::onClose()
{
    textController.reset();
    fw::Controller::onClose();
}

void HandwritingController::changePaperStyle(PaperStyle style)
{
    paperStyle.set(style);
}

void HandwritingController::changeBackgroundColor(const QColor &colour)
{
    backgroundColor.set(colour);
}

void HandwritingController::changeFontColor(const QColor &colour)
{
    fontColor.set(colour);
}

void HandwritingController::changeFont(const QString &family)
{
    selectedFont.set(family);
}

// Sizes outside the limits are pulled to the nearer one rather than refused.
void HandwritingController::changeFontSize(qreal size)
{
    fontSize.set(qBound(minFontSize, size, maxFontSize));
}

void HandwritingController::clearText()
{
    if (textController)
        textController->clear();
    // Set directly as well, so the text is cleared even before onInit or after onClose, when there
    // is no input controller to report it.
    inputText.set(QString());
}

void HandwritingController::setDefaultText()
{
    if (textController)
        textController->setText(sampleText());
    inputText.set(sampleText());
}

HandwritingTextStyle HandwritingController::currentTextStyle() const
{
    return { selectedFont(), fontSize(), fontColor(), letterSpacing(), lineHeight() };
}

QCoro::Task<> HandwritingController::shareAsImage()
{
    if (inputText().isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("请先输入要分享的文本"));
        co_return;
    }
    // A second tap while one export runs would only make a second file and sheet.
    if (m_exporting)
        co_return;
    // Raised before the first wait, so a tap during the delay already finds it set. Each later
    // exit with the controller still alive lowers it again, or sharing would stay blocked.
    m_exporting = true;
    // The page can close during a wait and destroy this object; the QPointer then reads null and
    // no member is touched.
    QPointer<HandwritingController> self(this);
    co_await fw::Clock::instance().sleep(exportDelayMs);
    if (!self)
        co_return;

    const HandwritingExport::Written written
        = HandwritingExport::exportPng(previewKey, true, HandwritingExport::generatorPrefix);
    if (!written.ok()) {
        // The file system's or the image writer's words go to the log; the learner reads the app's.
        LogUtils::printLog(tag, QStringLiteral("手写体导出失败: ") + written.failure, {}, LogLevel::error);
        ToastUtils::showError(QStringLiteral("分享时出现错误: 图片保存失败，请稍后重试"));
        m_exporting = false;
        co_return;
    }

    // Read after the delay, so the caption uses the text as it stands now. "Привет!\nЯ учусь"
    // gives "Привет!", and text without a line break is used whole.
    const QString text = inputText();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString firstLine = lineEnd < 0 ? text : text.left(lineEnd);
    auto sharing = HandwritingExport::sharePng(
        written.path, QStringLiteral("手写体"), QStringLiteral("我的俄语手写体练习 - ") + firstLine, tag);
    co_await std::move(sharing);
    // The controller may have gone while the share was open, so the flag is touched only if it
    // still exists.
    if (self)
        m_exporting = false;
}
