/*
 * Builds the scrolling handwriting page and the four sheets that change its look. The controller
 * holds the state: the editor writes to its text controller, the sheets call its change methods,
 * and `_syncPaper` rereads it for the paper whenever one of the bound observables notifies. The
 * constructor finds the controller first, because the panels, rows and sheets all hang their
 * handlers on it. Without a controller the page is still laid out, but its sheets do not open and
 * the paper is not filled. Handlers hold the controller through a QPointer and check it on each
 * use.
 */
#include "modules/handwriting/handwriting_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/handwriting_fonts.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/handwriting/handwriting_controller.h"
#include "modules/handwriting/handwriting_palette.h"
#include "modules/handwriting/widgets/handwriting_paper.h"
#include "modules/handwriting/widgets/handwriting_sheet.h"
#include "modules/handwriting/widgets/handwriting_text_view.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/wrap_row.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <functional>

namespace {

// The label comes back without a parent; the caller has to put it into a layout, which gives it an
// owner.
QLabel *handwritingLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, size, weight);
    ThemeWatch::followColour(label, QPalette::WindowText, ThemeWatch::textColourOf(colour));
    return label;
}

/// A clickable box that paints itself through `paint`.
class HandwritingTapBox : public QAbstractButton {
public:
    // The size is fixed in both directions. Callers that want a stretching box pass a token width
    // of 10 and then lift the maximum width. `paint` is kept as long as the box lives, so its
    // captures must be copies or guarded pointers, not references to locals.
    HandwritingTapBox(
        QSize size, std::function<void(QPainter &, const QRectF &, bool)> paint, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_paint(std::move(paint))
    {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The last argument tells the callback whether the box is pressed, so it can draw a
        // pressed look without state of its own.
        m_paint(p, QRectF(rect()), isDown());
    }

private:
    std::function<void(QPainter &, const QRectF &, bool)> m_paint;
};

// Works on its own copy, and replaces the alpha of the colour instead of multiplying it.
QColor handwritingTint(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

/// A small square chip: an icon on a 10 % tint of its colour.
HandwritingTapBox *handwritingChip(IconName glyph, QColor colour)
{
    return new HandwritingTapBox(QSize(32, 32), [glyph, colour](QPainter &p, const QRectF &r, bool) {
        p.setPen(Qt::NoPen);
        p.setBrush(handwritingTint(colour, 0.1));
        p.drawRoundedRect(r, 8, 8);
        // The inset of 7 on each side leaves an 18 pixel icon in the 32 pixel chip.
        AppIcon::paint(p, glyph, r.adjusted(7, 7, -7, -7), colour);
    });
}

/// A wide button: icon and label, filled with the primary colour or outlined in it.
HandwritingTapBox *handwritingWideButton(IconName glyph, const QString &text, bool filled)
{
    auto *button = new HandwritingTapBox(QSize(10, 52), [glyph, text, filled](QPainter &p, const QRectF &r, bool down) {
        const QColor primary = DesignTokens::primary();
        const QColor content = filled ? HandwritingPalette::white() : primary;
        // Half of the 1.5 pixel outline falls outside the box, so the inset of 1 keeps it from
        // being cut off at the widget's edge.
        const QRectF box = r.adjusted(1, 1, -1, -1);
        p.setPen(filled ? Qt::NoPen : QPen(primary, 1.5));
        p.setBrush(filled ? (down ? primary.darker(110) : primary) : HandwritingPalette::white());
        p.drawRoundedRect(box, 16, 16);
        const QFont font = AppFont::font(15, QFont::Bold);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
        // Icon (20), gap (8) and label are centred as one block. With a label 92 wide the block is
        // 120; around a centre of 150 the icon starts at 90 and the label at 118.
        const qreal total = 20 + 8 + textWidth;
        const qreal x = box.center().x() - total / 2;
        AppIcon::paint(p, glyph, QRectF(x, box.center().y() - 10, 20, 20), content);
        p.setFont(font);
        p.setPen(content);
        TextPaint::draw(
            p, QRectF(x + 28, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    });
    // The box's constructor pinned the width to 10; both limits have to be lifted before the
    // Expanding policy can stretch the button in its row.
    button->setMinimumWidth(0);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(text);
    return button;
}

/// One of the four tool buttons over the paper: an icon over a small label.
HandwritingTapBox *handwritingToolButton(IconName glyph, const QString &text)
{
    auto *button = new HandwritingTapBox(QSize(10, 64), [glyph, text](QPainter &p, const QRectF &r, bool down) {
        const bool dark = DesignTokens::isDark();
        QColor fill = DesignTokens::cardColor(dark);
        fill.setAlphaF(down ? 0.95f : 0.75f);
        p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
        p.setBrush(fill);
        // The half pixel inset puts the 1 pixel border on pixel centres, so it is drawn sharp and
        // stays inside the widget.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        // Within the height of 64 the icon takes 10 to 32 and the label 36 to 56; a change to one
        // offset has to respect the other.
        AppIcon::paint(p, glyph, QRectF(r.center().x() - 11, r.top() + 10, 22, 22), DesignTokens::primary());
        p.setFont(AppFont::font(12, QFont::Medium));
        p.setPen(DesignTokens::mainText(dark));
        TextPaint::draw(p, QRectF(r.left(), r.top() + 36, r.width(), 20), Qt::AlignCenter, text);
    });
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(text);
    return button;
}

} // namespace

HandwritingPage::HandwritingPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HandwritingPage"));
    // The result may be null, which is why the later uses in this class test it first.
    m_controller = fw::Container::instance().tryFind<HandwritingController>();
    // Comes before the text view is made: Qt silently substitutes another font for a family it
    // does not know.
    HandwritingFonts::ensureRegistered();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    outer->addWidget(new AppBackground(body));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = AppBarFactory::standard(QStringLiteral("手写体转换"));
    column->addWidget(m_appBar);

    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 12, 16, 12);
    list->setSpacing(0);
    list->addWidget(_inputPanel());
    list->addSpacing(24);
    list->addWidget(_toolRow());
    list->addSpacing(16);

    m_paper = new HandwritingPaper;
    auto *paperColumn = new QVBoxLayout(m_paper);
    const int padding = m_controller ? qRound(m_controller->paperPadding()) : 20;
    // The padding is read once, while the page is built. A padding of 20 gives margins of 22 left
    // and right, 21 above and 24 below.
    paperColumn->setContentsMargins(padding + 2, padding + 1, padding + 2, padding + 4);
    m_textView = new HandwritingTextView;
    m_paper->setTextView(m_textView);
    paperColumn->addWidget(m_textView);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("handwritingEmpty"));
    // With the text view hidden this fixed height is what keeps the empty paper from collapsing.
    m_empty->setFixedHeight(200);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        new GlyphIcon(Icons::auto_fix_high, 48, HandwritingPalette::emptyHint(0.3)), 0, Qt::AlignHCenter);
    QLabel *hint = handwritingLabel(
        QStringLiteral("输入文本即刻预览手写效果"), 14, QFont::Normal, HandwritingPalette::emptyHint(0.5));
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    emptyColumn->addWidget(hint, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    paperColumn->addWidget(m_empty);
    paperColumn->addStretch(1);
    list->addWidget(m_paper);
    list->addSpacing(24);
    list->addWidget(_actionRow());
    list->addSpacing(32);
    list->addStretch(1);
    column->addWidget(makeTransparentScrollArea(content), 1);

    if (m_controller) {
        // The text view is the capture region, not the paper. A capture draws a widget with its
        // children but not its parent, so what the paper itself paints stays out of the picture.
        // The pointer turns null when the view is destroyed.
        m_controller->previewKey = m_textView;
        const HandwritingController &c = *m_controller;
        // One callback serves all eight observables, since `_syncPaper` pushes the complete state
        // each time. Another property that is to affect the paper must be added to this list as
        // well as to `_syncPaper`.
        fw::bindView(this,
            { c.inputText.notifier(), c.backgroundColor.notifier(), c.paperStyle.notifier(), c.selectedFont.notifier(),
                c.fontSize.notifier(), c.fontColor.notifier(), c.letterSpacing.notifier(), c.lineHeight.notifier() },
            [this] { _syncPaper(); });
    }
    // Sets the first state without waiting for a change. `m_paper`, `m_textView` and `m_empty`
    // must exist by now, because `_syncPaper` uses them unchecked.
    _syncPaper();
}

// Builds the input panel and ties the editor to the text controller in both directions. Each
// direction compares the texts first, so a change runs across once and does not bounce back.
QWidget *HandwritingPage::_inputPanel()
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(Icons::edit_note, 22, DesignTokens::primary()));
    head->addWidget(handwritingLabel(QStringLiteral("输入创作文本"), 16, QFont::Bold, DesignTokens::mainText(dark)), 1);
    HandwritingTapBox *sample = handwritingChip(Icons::auto_awesome, DesignTokens::primary());
    sample->setObjectName(QStringLiteral("handwritingSampleChip"));
    sample->setToolTip(QStringLiteral("示例文本"));
    HandwritingTapBox *clear = handwritingChip(Icons::delete_outline, HandwritingPalette::clearChip());
    clear->setObjectName(QStringLiteral("handwritingClearChip"));
    clear->setToolTip(QStringLiteral("清空"));
    head->addWidget(sample);
    head->addSpacing(0);
    head->addWidget(clear);
    column->addLayout(head);

    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("handwritingEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setPlaceholderText(QStringLiteral("在这里输入或粘贴你想转换成手写体的俄语内容..."));
    const QFont font = AppFont::font(15);
    m_editor->setFont(font);
    // The editor grows between three and five lines of 1.6 times the font height. A font height of
    // 18 gives 28.8, rounded up to 29, so the editor is 95 to 153 pixels high.
    const int line = qCeil(QFontMetricsF(font).height() * 1.6);
    m_editor->setMinimumHeight(line * 3 + 8);
    m_editor->setMaximumHeight(line * 5 + 8);
    // Tab moves on to the next control instead of putting a tab character into the text.
    m_editor->setTabChangesFocus(true);
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, DesignTokens::mainText(dark));
    QColor hint = DesignTokens::secondaryText(dark);
    hint.setAlphaF(0.6f);
    pal.setColor(QPalette::PlaceholderText, hint);
    m_editor->setPalette(pal);
    // The viewport paints the editor's background; together with the transparent Base colour this
    // lets the panel behind show through.
    m_editor->viewport()->setAutoFillBackground(false);
    column->addWidget(m_editor);

    // The lambdas copy this guarded pointer rather than reading `m_controller`, and a click after
    // the controller is gone does nothing.
    QPointer<HandwritingController> c(m_controller);
    connect(sample, &QAbstractButton::clicked, this, [c] {
        if (c)
            c->setDefaultText();
    });
    connect(clear, &QAbstractButton::clicked, this, [c] {
        if (c)
            c->clearText();
    });
    // The text controller exists only after the controller's `onInit`. A page built before that
    // gets an editor that is not connected to anything.
    if (m_controller && m_controller->textController) {
        TextInputController *input = m_controller->textController.get();
        // Filled before the signals are connected, so loading the existing text is not reported
        // back as an edit.
        m_editor->setPlainText(input->text());
        // `input` is the context object, so the connection ends with it and the lambda does not
        // run with a dangling pointer.
        connect(m_editor, &QPlainTextEdit::textChanged, input, [this, input] {
            if (m_editor->toPlainText() != input->text())
                input->setText(m_editor->toPlainText());
        });
        connect(input, &TextInputController::textChanged, m_editor, [this](const QString &text) {
            // While the user types, the change comes back here with the text the editor already
            // shows. Setting it again would reset the cursor and the undo history on every key.
            if (m_editor->toPlainText() == text)
                return;
            // Text that came from elsewhere, such as the sample, is put in with the editor's
            // signals blocked, so it is not sent back to `input`. The cursor then goes to the end,
            // because `setPlainText` leaves it at the start.
            QSignalBlocker quiet(m_editor);
            m_editor->setPlainText(text);
            m_editor->moveCursor(QTextCursor::End);
        });
    }
    return new OptimizedFrostedGlass(inner, std::nullopt, 24, std::nullopt, QMargins(20, 20, 20, 20));
}

QWidget *HandwritingPage::_toolRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Icon, label and the method to open, in the order of the row. A further tool needs only
    // another entry here.
    const std::tuple<IconName, QString, void (HandwritingPage::*)()> tools[] = {
        { Icons::font_download, QStringLiteral("字体"), &HandwritingPage::openFontSheet },
        { Icons::format_size, QStringLiteral("字号"), &HandwritingPage::openSizeSheet },
        { Icons::palette, QStringLiteral("颜色"), &HandwritingPage::openColorSheet },
        { Icons::description, QStringLiteral("纸张"), &HandwritingPage::openPaperSheet },
    };
    for (const auto &[glyph, text, open] : tools) {
        HandwritingTapBox *button = handwritingToolButton(glyph, text);
        // `open = open` makes a copy of the method pointer: a structured binding cannot be
        // captured by name before C++20, and the array is gone when the button is clicked.
        connect(button, &QAbstractButton::clicked, this, [this, open = open] { (this->*open)(); });
        layout->addWidget(button, 1);
    }
    return row;
}

// Both buttons start asynchronous work from a plain click handler. `fireAndForget` takes the task,
// as the handler cannot await it, and the name passed along tells which action it belongs to.
QWidget *HandwritingPage::_actionRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    HandwritingTapBox *practice = handwritingWideButton(Icons::edit, QStringLiteral("开始临摹练习"), true);
    practice->setObjectName(QStringLiteral("handwritingPracticeButton"));
    HandwritingTapBox *share = handwritingWideButton(Icons::share, QStringLiteral("导出分享"), false);
    share->setObjectName(QStringLiteral("handwritingShareButton"));
    layout->addWidget(practice, 1);
    layout->addWidget(share, 1);
    connect(practice, &QAbstractButton::clicked, this, [] {
        fw::fireAndForget(
            fw::Navigator::instance().toNamed(Routes::handwritingPractice), QStringLiteral("HandwritingPage.practice"));
    });
    QPointer<HandwritingController> c(m_controller);
    connect(share, &QAbstractButton::clicked, this, [c] {
        if (c)
            fw::fireAndForget(c->shareAsImage(), QStringLiteral("HandwritingPage.shareAsImage"));
    });
    return row;
}

// Copies the controller's whole state to the paper. The text view receives its content even when
// that is empty, so no old text is left in it.
void HandwritingPage::_syncPaper()
{
    if (!m_controller)
        return;
    const HandwritingController &c = *m_controller;
    m_paper->setLook(c.backgroundColor(), c.paperStyle());
    // Only a text of length zero counts as empty; a single space already shows the text view. The
    // two visibility calls below use opposite values, so exactly one of the two widgets takes up
    // the paper.
    const bool empty = c.inputText().isEmpty();
    m_textView->setContent(c.inputText(), c.currentTextStyle());
    m_textView->setVisible(!empty);
    m_empty->setVisible(empty);
}

// Makes a new sheet at each opening, with one row per available font. A row shows a sample in its
// own face above the font's name in the app font.
void HandwritingPage::openFontSheet()
{
    if (!m_controller)
        return;
    auto *sheet = new HandwritingSheet(QStringLiteral("选择手写字体"), 32, true, 18);
    sheet->setObjectName(QStringLiteral("handwritingFontSheet"));
    QPointer<HandwritingController> c(m_controller);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    sheet->content()->addLayout(rows);
    const bool dark = DesignTokens::isDark();
    for (const QString &family : m_controller->availableFonts()) {
        // `dark` is fixed when the sheet opens, while the selected font is asked for at each
        // painting, so the tick follows the controller's current value.
        auto *row = new HandwritingTapBox(QSize(10, 64), [family, c, dark](QPainter &p, const QRectF &r, bool) {
            QFont sampleFont(HandwritingFonts::family(family));
            sampleFont.setPixelSize(20);
            p.setFont(sampleFont);
            p.setPen(DesignTokens::mainText(dark));
            // The 56 pixels taken off the width keep the text clear of the tick. In a row 300 wide
            // the text runs from 8 to 252 and the tick from 264 to 288.
            TextPaint::draw(p, QRectF(r.left() + 8, r.top() + 4, r.width() - 56, 32), Qt::AlignVCenter,
                QStringLiteral("Русский текст"));
            p.setFont(AppFont::font(12));
            p.setPen(DesignTokens::secondaryText(dark));
            TextPaint::draw(p, QRectF(r.left() + 8, r.top() + 38, r.width() - 56, 20), Qt::AlignVCenter, family);
            if (c && c->selectedFont() == family)
                AppIcon::paint(p, Icons::check_circle, QRectF(r.right() - 36, r.center().y() - 12, 24, 24),
                    DesignTokens::primary());
        });
        row->setObjectName(QStringLiteral("fontRow_") + family);
        row->setMaximumWidth(QWIDGETSIZE_MAX);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The font is applied before the sheet is told to close. The row itself is the context
        // object, so the handler goes away with it.
        connect(row, &QAbstractButton::clicked, row, [c, family, row] {
            if (c)
                c->changeFont(family);
            HandwritingSheet::closeFor(row);
        });
        rows->addWidget(row);
    }
    HandwritingSheet::present(sheet, QStringLiteral("HandwritingPage.openFontSheet"));
}

// Slider and controller are linked both ways: a move calls `changeFontSize`, and a notified size
// updates the label and, if it differs, the slider.
void HandwritingPage::openSizeSheet()
{
    if (!m_controller)
        return;
    auto *sheet = new HandwritingSheet(QStringLiteral("调节字体大小"), 32, true, 18);
    sheet->setObjectName(QStringLiteral("handwritingSizeSheet"));
    QPointer<HandwritingController> c(m_controller);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("handwritingSizeSlider"));
    slider->setRange(int(HandwritingController::minFontSize), int(HandwritingController::maxFontSize));
    slider->setSingleStep(1);
    // The range and the starting value are set before `valueChanged` is connected, so merely
    // opening the sheet does not write a rounded size back to the controller.
    slider->setValue(qRound(m_controller->fontSize()));
    QLabel *value = handwritingLabel(QString(), 16, QFont::Bold, DesignTokens::mainText(DesignTokens::isDark()));
    value->setObjectName(QStringLiteral("handwritingSizeValue"));
    value->setAlignment(Qt::AlignCenter);
    auto sync = [c, value, slider] {
        if (!c)
            return;
        value->setText(QStringLiteral("%1 px").arg(int(c->fontSize())));
        // The slider holds whole numbers, so it is compared with the rounded size. When they
        // already agree it is left alone, which ends the round trip of a change that began at the
        // slider.
        if (slider->value() != qRound(c->fontSize()))
            slider->setValue(qRound(c->fontSize()));
    };
    connect(slider, &QSlider::valueChanged, slider, [c](int v) {
        if (c)
            c->changeFontSize(v);
    });
    // Bound to the sheet rather than the page, because `sync` holds plain pointers to the slider
    // and the label, which live inside the sheet.
    fw::bindView(sheet, { m_controller->fontSize.notifier() }, sync);
    // The label was made with an empty text; this call gives it its first value.
    sync();
    sheet->content()->addWidget(slider);
    sheet->content()->addSpacing(8);
    sheet->content()->addWidget(value);
    sheet->content()->addSpacing(20);
    HandwritingSheet::present(sheet, QStringLiteral("HandwritingPage.openSizeSheet"));
}

void HandwritingPage::openColorSheet()
{
    if (!m_controller)
        return;
    auto *sheet = new HandwritingSheet(QStringLiteral("选择墨水颜色"), 32, true, 18);
    sheet->setObjectName(QStringLiteral("handwritingColorSheet"));
    QPointer<HandwritingController> c(m_controller);
    auto *wrap = new WrapRow(16, 16);
    for (const QColor &colour : m_controller->fontColors()) {
        // The disc of 50 pixels sits in a box of 58. The margin of 4 on each side holds the
        // shadow, which is shifted down by 2, and the ring of the chosen ink.
        auto *disc = new HandwritingTapBox(QSize(58, 58), [colour, c](QPainter &p, const QRectF &r, bool) {
            const QRectF circle = r.adjusted(4, 4, -4, -4);
            p.setPen(Qt::NoPen);
            p.setBrush(handwritingTint(colour, 0.3));
            p.drawEllipse(circle.translated(0, 2));
            p.setBrush(colour);
            p.drawEllipse(circle);
            if (c && c->fontColor() == colour) {
                p.setPen(QPen(DesignTokens::primary(), 3));
                p.setBrush(Qt::NoBrush);
                // The ring's centre line lies 1.5 outside the disc and its pen is 3 wide, so it
                // starts at the disc's edge and ends 3 pixels out, one short of the box's edge.
                p.drawEllipse(circle.adjusted(-1.5, -1.5, 1.5, 1.5));
            }
        });
        disc->setObjectName(QStringLiteral("inkDisc_") + colour.name());
        // Picking an ink also closes the sheet, so the ring is mainly seen when the sheet is
        // opened again.
        connect(disc, &QAbstractButton::clicked, disc, [c, colour, disc] {
            if (c)
                c->changeFontColor(colour);
            HandwritingSheet::closeFor(disc);
        });
        wrap->addWidget(disc);
    }
    sheet->content()->addWidget(wrap, 0, Qt::AlignHCenter);
    HandwritingSheet::present(sheet, QStringLiteral("HandwritingPage.openColorSheet"));
}

// Offers the paper colour and the ruling in one sheet. A colour leaves the sheet open, so several
// can be tried and a ruling chosen after them; choosing a ruling closes it.
void HandwritingPage::openPaperSheet()
{
    if (!m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    auto *sheet = new HandwritingSheet(QStringLiteral("更换底色与底纹"), 32, true, 18);
    sheet->setObjectName(QStringLiteral("handwritingPaperSheet"));
    QPointer<HandwritingController> c(m_controller);
    sheet->content()->addWidget(
        handwritingLabel(QStringLiteral("纸张底色"), 14, QFont::Bold, DesignTokens::mainText(dark)));
    sheet->content()->addSpacing(12);
    auto *strip = new QWidget;
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(12);
    for (const QColor &colour : m_controller->backgroundColors()) {
        auto *square = new HandwritingTapBox(QSize(40, 40), [colour, c](QPainter &p, const QRectF &r, bool) {
            const bool chosen = c && c->backgroundColor() == colour;
            p.setPen(QPen(chosen ? DesignTokens::primary() : HandwritingPalette::emptyHint(0.4), chosen ? 2 : 1));
            p.setBrush(colour);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
        });
        square->setObjectName(QStringLiteral("paperColour_") + colour.name());
        connect(square, &QAbstractButton::clicked, square, [c, colour] {
            if (c)
                c->changeBackgroundColor(colour);
        });
        // As the sheet stays open, every square repaints when the colour changes: the one chosen
        // before has to lose its thick border as the new one gains it.
        fw::bindView(square, { m_controller->backgroundColor.notifier() }, [square] { square->update(); });
        stripRow->addWidget(square);
    }
    stripRow->addStretch(1);
    // The strip scrolls on its own, so a long list of colours does not widen the sheet. The height
    // of 44 leaves 4 pixels beyond the 40 pixel squares.
    QScrollArea *scroller = makeTransparentScrollArea(strip, true);
    scroller->setFixedHeight(44);
    sheet->content()->addWidget(scroller);
    sheet->content()->addSpacing(24);
    sheet->content()->addWidget(
        handwritingLabel(QStringLiteral("纸张底纹"), 14, QFont::Bold, DesignTokens::mainText(dark)));
    sheet->content()->addSpacing(12);
    // Indexed by the numeric value of `PaperStyle`, so the order here must follow the enum. A new
    // style needs its icon at the matching place before `PaperStyles::all()` lists it.
    const IconName icons[] = { Icons::crop_portrait, Icons::format_align_justify, Icons::grid_on, Icons::more_horiz };
    for (PaperStyle style : PaperStyles::all()) {
        const IconName glyph = icons[int(style)];
        auto *row = new HandwritingTapBox(QSize(10, 48), [style, glyph, c, dark](QPainter &p, const QRectF &r, bool) {
            AppIcon::paint(
                p, glyph, QRectF(r.left() + 4, r.center().y() - 11, 22, 22), DesignTokens::secondaryText(dark));
            p.setFont(AppFont::font(15));
            p.setPen(DesignTokens::mainText(dark));
            // The label starts at 42, right of the icon, and stops 48 before the right edge. In a
            // row 300 wide it runs from 42 to 252, and the tick from 268 to 290.
            TextPaint::draw(p, QRectF(r.left() + 42, r.top(), r.width() - 90, r.height()), Qt::AlignVCenter,
                PaperStyles::label(style));
            if (c && c->paperStyle() == style)
                AppIcon::paint(
                    p, Icons::check, QRectF(r.right() - 32, r.center().y() - 11, 22, 22), DesignTokens::primary());
        });
        row->setObjectName(QStringLiteral("paperStyle_") + PaperStyles::label(style));
        row->setMaximumWidth(QWIDGETSIZE_MAX);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(row, &QAbstractButton::clicked, row, [c, style, row] {
            if (c)
                c->changePaperStyle(style);
            HandwritingSheet::closeFor(row);
        });
        sheet->content()->addWidget(row);
    }
    HandwritingSheet::present(sheet, QStringLiteral("HandwritingPage.openPaperSheet"));
}
