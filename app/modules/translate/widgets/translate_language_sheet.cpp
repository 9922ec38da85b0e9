/*
 * Shows a bottom sheet from which the user picks the source or the target language. present()
 * builds a new sheet for one side, hands it to the current window's modal layer and returns
 * without waiting for a choice. A click on a row writes the language code to the controller and
 * then emits closeRequested, which present() has tied to closing the sheet in that layer. The
 * marks and blocked rows are worked out once, in the constructor, from the languages the
 * controller holds at that moment.
 */
#include "modules/translate/widgets/translate_language_sheet.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/text_check/widgets/text_tool_parts.h"
#include "modules/translate/models/supported_language.h"
#include "modules/translate/translate_controller.h"
#include "widgets/glyph_icon.h"
#include "widgets/image_blur.h"
#include "widgets/transparent_scroll_area.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

namespace Parts = TextToolParts;

// Applied to the halved image of the page in present(), not to the full-sized one, so it reaches
// further on screen than the same value would at full size.
constexpr qreal backdropBlurSigma = 20;

/// One language row: radio mark, Chinese name and the English name under it.
class TranslateLanguageRow : public QAbstractButton {
public:
    TranslateLanguageRow(const SupportedLanguage &language, bool current, bool blocked)
    {
        setObjectName(QStringLiteral("translateLanguageRow_") + language.code);
        // The button's text is not drawn by paintEvent(); the labels show the name. It still names
        // the row for assistive tools.
        setText(language.name);
        // A disabled button emits no clicked signal, so a blocked language cannot be chosen, and
        // paintEvent() gives it no hover tint.
        setEnabled(!blocked);
        setCursor(blocked ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
        setMinimumHeight(56);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 6, 20, 6);
        row->setSpacing(14);
        auto *icon = new GlyphIcon(
            current ? Icons::radio_button_checked : Icons::radio_button_unchecked, 22, DesignTokens::primary());
        // Mark and labels pass mouse events through, so the whole row acts as one button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *nameLabel
            = Parts::label(language.name, 16, current ? QFont::Bold : QFont::Normal, DesignTokens::primary(), false);
        QLabel *englishLabel = Parts::label(language.englishName, 12, QFont::Normal, DesignTokens::primary(), false);
        nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        englishLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(nameLabel);
        texts->addWidget(englishLabel);
        row->addLayout(texts, 1);
        // A blocked row dims its colours, which no token pair holds: laid again on a switch.
        ThemeWatch::styled(this, [icon, nameLabel, englishLabel, current, blocked] {
            // The theme is read inside the callback, not captured, so that each run uses the
            // colours of the theme then in force.
            const bool dark = DesignTokens::isDark();
            QColor mark = current ? DesignTokens::primary() : DesignTokens::secondaryText(dark);
            QColor name = current ? DesignTokens::primary() : DesignTokens::mainText(dark);
            QColor english = DesignTokens::secondaryText(dark);
            // Applied after the choice of colours, so a row that is both current and blocked, as
            // when both sides hold the same language, keeps its checked mark but dimmed.
            if (blocked) {
                mark.setAlphaF(0.35);
                name.setAlphaF(0.35);
                english.setAlphaF(0.35);
            }
            icon->setColour(mark);
            // A style sheet, not the palette: the button's style repaints its children's text roles.
            nameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Parts::css(name)));
            englishLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Parts::css(english)));
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Paints only the hover tint, under the child widgets that show the mark and names.
        // QAbstractButton leaves paintEvent() pure virtual, so a row needs its own even when it
        // draws nothing.
        if (!underMouse() || !isEnabled())
            return;
        QPainter p(this);
        QColor hover = DesignTokens::primary();
        hover.setAlphaF(0.06);
        p.fillRect(rect(), hover);
    }
};

} // namespace

TranslateLanguageSheet::TranslateLanguageSheet(TranslateController &controller, bool isSource, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("TranslateLanguageSheet"));
    // Leaves the area outside the rounded shape from paintEvent() unpainted, so the page shows at
    // the top corners.
    setAttribute(Qt::WA_TranslucentBackground);
    const bool dark = DesignTokens::isDark();
    m_title
        = QStringLiteral("选择") + (isSource ? QStringLiteral("源") : QStringLiteral("目标")) + QStringLiteral("语言");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 12);
    column->setSpacing(8);
    auto *handle = new QWidget;
    handle->setFixedSize(40, 4);
    // A plain QWidget paints no ground of its own; with this on it fills itself with the Window
    // colour set below.
    handle->setAutoFillBackground(true);
    QPalette hp = handle->palette();
    hp.setColor(QPalette::Window, DesignTokens::divider(dark));
    handle->setPalette(hp);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    QLabel *title = Parts::label(m_title, 18, QFont::Bold, DesignTokens::mainText(dark), false);
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("translateLanguageSheetTitle"));
    column->addWidget(title);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The two roles swap with the side. With source "zh" and target "en", the source sheet checks
    // "zh" and blocks "en", and the target sheet does the reverse, so a pick here cannot make both
    // sides equal.
    const QString current = isSource ? controller.sourceLanguage() : controller.targetLanguage();
    const QString other = isSource ? controller.targetLanguage() : controller.sourceLanguage();
    for (const SupportedLanguage &language : SupportedLanguage::getAllLanguages()) {
        auto *row = new TranslateLanguageRow(language, language.code == current, language.code == other);
        // Copied for the slot, because the loop's reference must not be used once the loop has
        // moved on.
        const QString code = language.code;
        connect(row, &QAbstractButton::clicked, this, [this, code, isSource] {
            if (m_controller) {
                if (isSource)
                    m_controller->setSourceLanguage(code);
                else
                    m_controller->setTargetLanguage(code);
            }
            // Emitted after the language is set, and also when the controller is gone or the
            // current language is picked again, so a click on an open row asks to close in each
            // case.
            Q_EMIT closeRequested();
        });
        rows->addWidget(row);
        m_rows << row;
    }
    // Takes up spare height below the last row; otherwise a short list would be spread over the
    // whole sheet.
    rows->addStretch(1);
    column->addWidget(makeTransparentScrollArea(list), 1);
}

void TranslateLanguageSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The shape reaches 24 below the widget, where it is clipped, so only the top corners look
    // round. On a sheet 500 high it ends at 524 and its lower curves start at 500.
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 24, 24);
    // Translucent over the dimmed page, as a frosted panel would be.
    QColor fill = DesignTokens::cardColor(DesignTokens::isDark());
    fill.setAlphaF(0.96);
    p.fillPath(shape, fill);
}

TranslateLanguageSheet *TranslateLanguageSheet::present(TranslateController &controller, bool isSource)
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a window there is no layer to show the sheet in, so nothing is built and callers
    // must be ready for null.
    if (!window)
        return nullptr;
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    auto *sheet = new TranslateLanguageSheet(controller, isSource);
    // The same share as maxHeightRatio below, so the two should be changed together. A window 800
    // high gives a sheet of 560; fractions are cut off.
    sheet->setFixedHeight(int(window->height() * 0.7));
    // The sheet is also the connection's context, so the slot cannot run with a deleted sheet. The
    // layer may go first and is checked through its QPointer.
    connect(sheet, &TranslateLanguageSheet::closeRequested, sheet, [layer, sheet] {
        if (layer)
            layer->close(sheet);
    });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.7;
    // The panel is translucent as frosted glass is: what lies under it is blurred. Without the
    // blur the page's edges, buttons and texts showed through it sharp.
    options.backdrop = [](const QImage &under) {
        // Half the width and height leaves a quarter of the pixels, which makes the blur much
        // cheaper, and the lost detail does not show once blurred.
        QImage half = under.scaled(under.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Halving the ratio as well keeps the logical size: 1600 by 1200 at ratio 2 becomes 800 by
        // 600 at ratio 1, both 800 by 600 on the page. Otherwise the backdrop would cover only a
        // quarter of its area.
        half.setDevicePixelRatio(under.devicePixelRatio() / 2);
        return ImageBlur::gaussian(half, backdropBlurSigma);
    };
    fw::fireAndForget(layer->present(sheet, options), QStringLiteral("TranslateLanguageSheet.present"));
    return sheet;
}
