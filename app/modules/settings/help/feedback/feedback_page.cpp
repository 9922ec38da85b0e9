/*
 * Builds the feedback form and keeps it in step with the shared controller in both directions. The
 * constructor lays out the widgets and then, if a controller is registered, copies its text into
 * the fields and connects the signals; without one the form appears but stores and sends nothing.
 * Typing goes from the text box to contentController and a chip click sets selectedCategory, while
 * changes of the observables come back through syncChips and syncSubmit. Label colours and style
 * sheets are set at build time, so a theme callback sets them again.
 */
#include "modules/settings/help/feedback/feedback_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/styled_label.h"

#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/settings/help/feedback/feedback_controller.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/account/auth_field_box.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/progress_spinner.h"
#include "widgets/settings/profile_card.h"
#include "widgets/wrap_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *feedbackPageLabel(const QString &text, int px, bool bold, const QColor &colour)
{
    return styledLabel(text, px, bold, colour);
}

/// The full-width submit button: send icon and "提交反馈", or greyed with a small ring while busy.
class SubmitButton : public QAbstractButton {
public:
    // The ring is a child widget, hidden until setBusy(true) and placed by resizeEvent, because no
    // layout manages it.
    SubmitButton()
    {
        setObjectName(QStringLiteral("submitFeedbackButton"));
        setText(QStringLiteral("提交反馈"));
        setFixedHeight(50);
        setCursor(Qt::PointingHandCursor);
        m_ring = new ProgressSpinner(20, 2, Qt::white, this);
        m_ring->hide();
    }
    // Changes the look only: the button stays enabled and still emits clicked, so a receiver has
    // to ask isBusy() before it acts.
    void setBusy(bool busy)
    {
        m_busy = busy;
        m_ring->setVisible(busy);
        update();
    }
    bool isBusy() const { return m_busy; }

protected:
    // Centres the 20 pixel ring: in a button of 300 by 50 it lands at x 140, y 15.
    void resizeEvent(QResizeEvent *) override { m_ring->move((width() - 20) / 2, (height() - 20) / 2); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(shape, m_busy ? QColor(Palette::slate400) : DesignTokens::primary());
        // While busy the ring stands where icon and text would be, so only the background is
        // painted.
        if (m_busy)
            return;
        QFont f = font();
        f.setPixelSize(AppFont::scaledPixels(16));
        f.setBold(true);
        p.setFont(f);
        const int textWidth = QFontMetrics(f).horizontalAdvance(text());
        // Centres icon and text as one group: 20 for the icon and 8 for the gap make the 28. With
        // a width of 300 and a text of 64, x is 104, the icon ends at 124 and the text runs from
        // 132 to 196, leaving 104 on the right as well.
        const qreal x = (width() - textWidth - 28) / 2.0;
        AppIcon::paint(p, Icons::send, QRectF(x, (height() - 20) / 2.0, 20, 20), Qt::white);
        p.setPen(Qt::white);
        TextPaint::draw(p, QRectF(x + 28, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    ProgressSpinner *m_ring = nullptr;
    bool m_busy = false;
};

// The chips' and the field's text sizes are set with AppFont, not in their style sheets, so the
// text scale reaches them.
constexpr int kFeedbackChipPx = 14;
constexpr int kFeedbackFieldPx = 14;

// The numbered placeholders differ between the two styles: in the selected one %2 is the shape and
// %3 the text colour, in the other %2 is the border colour and %3 the shape. Keep the order of the
// arguments in line with them. The selected style uses %1 twice, so its border has the colour of
// the fill.
QString chipStyle(bool on)
{
    const bool dark = DesignTokens::isDark();
    const QString shape = QStringLiteral("border-radius: 18px; padding: 0 16px; min-height: 36px; max-height: 36px;");
    if (on)
        return QStringLiteral("QPushButton { background: %1; color: %3; border: 1px solid %1; %2 }")
            .arg(DesignTokens::primary().name(), shape, Palette::css(Qt::white));
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; %3 }")
        .arg(DesignTokens::mainText(dark).name(), DividerLine::css(dark), shape);
}

// The border colour is written with HexArgb to keep its alpha, which a plain name() would drop. In
// the dark theme the background is white at 5 percent, so the page shows through.
QString feedbackFieldStyle(bool dark)
{
    return QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 14px;"
                          " padding: 8px 10px; }")
        .arg(DesignTokens::mainText(dark).name(), Palette::css(dark ? withOpacity(Qt::white, 0.05) : QColor(Qt::white)),
            DesignTokens::getThemeBorderColor(dark).name(QColor::HexArgb));
}

// Works on a copy of the label's palette and changes WindowText alone, so its other colours stay
// as they were.
void feedbackSetLabelColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

FeedbackPage::FeedbackPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FeedbackPage"));
    // tryFind allows the page to be built without a registered controller, so m_controller can be
    // null from here on and is tested before use.
    m_controller = fw::Container::instance().tryFind<FeedbackController>();
    const bool dark = DesignTokens::isDark();
    auto *host = new QWidget;
    auto *page = new QVBoxLayout(host);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(AppBarFactory::standard(QStringLiteral("意见反馈")));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 24);
    column->setSpacing(16);
    // Texts in the theme's main and secondary colours, coloured again on a theme change.
    QList<QPointer<QLabel>> mainTexts;
    // The QPointers let the theme callback skip a label that has been deleted in the meantime.
    QList<QPointer<QLabel>> secondaryTexts;
    mainTexts << feedbackPageLabel(QStringLiteral("您的声音很重要"), 22, true, DesignTokens::mainText(dark));
    column->addWidget(mainTexts.last());
    secondaryTexts << feedbackPageLabel(
        QStringLiteral("无论是建议还是问题，我们都期待您的反馈，\n帮助我们打造更好的产品。"), 14, false,
        DesignTokens::secondaryText(dark));
    column->addWidget(secondaryTexts.last());

    auto *card = new ProfileCard;
    QVBoxLayout *form = card->body();
    mainTexts << feedbackPageLabel(QStringLiteral("反馈类型"), 15, true, DesignTokens::mainText(dark));
    form->addWidget(mainTexts.last());
    auto *chips = new WrapRow(10, 10);
    for (FeedbackCategory category : allFeedbackCategories()) {
        auto *chip = new QPushButton(feedbackCategoryLabel(category));
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        AppFont::setScaledFont(chip, kFeedbackChipPx);
        // Styled before it joins the row, so the row lays it out at its final size.
        chip->setStyleSheet(chipStyle(false));
        // The category is captured by value, as the loop variable no longer exists when a click
        // arrives.
        connect(chip, &QPushButton::clicked, this, [this, category] {
            if (m_controller)
                m_controller->setSelectedCategory(category);
        });
        chips->addWidget(chip);
        // A chip's position in m_chips equals its category's index in allFeedbackCategories();
        // syncChips relies on this.
        m_chips << chip;
    }
    form->addWidget(chips);
    m_chipRow = chips;
    // eventFilter watches the row's resizes and reserves the height its wrapped chips need.
    chips->installEventFilter(this);
    auto *detailLabel = feedbackPageLabel(
        QStringLiteral("反馈详情<span style=\"color:%1\"> *</span>").arg(DesignTokens::error().name()), 15, true,
        DesignTokens::mainText(dark));
    // The heading contains a span that colours the star, so this label has to be read as markup
    // and not as plain text.
    OutsideText::useAppMarkup(detailLabel);
    mainTexts << detailLabel;
    form->addWidget(detailLabel);
    m_content = new QPlainTextEdit;
    m_content->setObjectName(QStringLiteral("feedbackContent"));
    m_content->setPlaceholderText(QStringLiteral("请详细描述您遇到的问题、复现步骤或功能建议..."));
    AppFont::setScaledFont(m_content, kFeedbackFieldPx);
    // Six lines of text at the current scale.
    const auto fitSixLines
        = [field = m_content] { field->setFixedHeight(6 * QFontMetrics(field->font()).lineSpacing() + 28); };
    // The font has to be set before this, since the height comes from its line spacing: 20 pixels
    // of spacing give 6 * 20 + 28 = 148, where the 28 leaves room around the text.
    fitSixLines();
    // A fixed height does not grow with the font, so it is worked out again when the text scale
    // changes.
    ThemeWatch::onTextScaleChanged(m_content, fitSixLines);
    m_content->setStyleSheet(feedbackFieldStyle(dark));
    form->addWidget(m_content);
    auto *counter = feedbackPageLabel(QStringLiteral("0/1000"), 12, false, DesignTokens::secondaryText(dark));
    counter->setObjectName(QStringLiteral("contentCounter"));
    counter->setAlignment(Qt::AlignRight);
    secondaryTexts << counter;
    form->addWidget(counter);
    mainTexts << feedbackPageLabel(QStringLiteral("联系方式 (可选)"), 15, true, DesignTokens::mainText(dark));
    form->addWidget(mainTexts.last());
    m_contact = AuthFieldBox::makeInput(QStringLiteral("邮箱或手机号，方便我们回复"));
    m_contact->setObjectName(QStringLiteral("contactInput"));
    auto *contactBox = new AuthFieldBox(QString(), m_contact, 52);
    // The heading above already names this field, so the box's own label, created empty, is
    // hidden.
    contactBox->label()->hide();
    contactBox->setLeading(new GlyphIcon(Icons::contacts, 20, DesignTokens::secondaryText(dark)));
    form->addWidget(contactBox);
    auto *submit = new SubmitButton;
    m_submit = submit;
    form->addWidget(submit);
    column->addWidget(card);
    column->addStretch(1);
    page->addWidget(new AccountScrollArea(content), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));
    // Both label lists are captured as copies, because the locals end with the constructor. The
    // callback is registered before the early return below, so a page without a controller follows
    // the theme too. syncChips is part of it because the chips' style sheets contain theme
    // colours.
    ThemeWatch::onThemeChanged(this, [this, mainTexts, secondaryTexts] {
        const bool dark = DesignTokens::isDark();
        for (const QPointer<QLabel> &label : mainTexts) {
            if (label)
                feedbackSetLabelColour(label, DesignTokens::mainText(dark));
        }
        for (const QPointer<QLabel> &label : secondaryTexts) {
            if (label)
                feedbackSetLabelColour(label, DesignTokens::secondaryText(dark));
        }
        m_content->setStyleSheet(feedbackFieldStyle(dark));
        syncChips();
    });

    if (!m_controller)
        return;
    QPointer<FeedbackController> c(m_controller);
    m_controller->contactController.bind(m_contact);
    // Filled before textChanged is connected, so restoring the text does not write it back to the
    // controller. For the same reason the counter has to be set by hand on the next line.
    m_content->setPlainText(m_controller->contentController.text());
    counter->setText(QStringLiteral("%1/%2").arg(m_content->toPlainText().size()).arg(maxContentLength));
    connect(m_content, &QPlainTextEdit::textChanged, this, [this, c, counter] {
        QString text = m_content->toPlainText();
        // A paste that brings the text to 1003 characters is cut to 1000. setPlainText then emits
        // textChanged again; that nested call finds 1000, skips this branch and stores the text,
        // and the outer call repeats the same values. The cursor is moved to the end because
        // setPlainText puts it at the start.
        if (text.size() > maxContentLength) {
            text.truncate(maxContentLength);
            m_content->setPlainText(text);
            m_content->moveCursor(QTextCursor::End);
        }
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(maxContentLength));
        if (c)
            c->contentController.setText(text);
    });
    // The way back, used for example when the controller clears the form after a submission. The
    // comparison ends the loop between the two connections: text that was just typed is already in
    // the box, so it is not set again and the cursor keeps its place.
    connect(&m_controller->contentController, &TextInputController::textChanged, m_content, [this](const QString &text) {
        if (m_content->toPlainText() != text)
            m_content->setPlainText(text);
    });
    // The button can be clicked while busy, so the click is dropped here. The QPointer covers a
    // controller that goes away before the page does.
    connect(submit, &QAbstractButton::clicked, this, [c, submit] {
        if (c && !submit->isBusy())
            fw::fireAndForget(c->submitFeedback(), QStringLiteral("FeedbackPage.submitFeedback"));
    });
    fw::bindView(this, {m_controller->selectedCategory.notifier()}, [this] { syncChips(); });
    fw::bindView(this, {m_controller->isSubmitting.notifier()}, [this] { syncSubmit(); });
    // The controller can outlast a page, so a category may already be chosen or a submission may
    // be running when the page opens; both calls show that state at once.
    syncChips();
    syncSubmit();
}

void FeedbackPage::syncChips()
{
    const QList<FeedbackCategory> categories = allFeedbackCategories();
    // An index rather than the optional itself: g++ 12 misreads the optional's state here.
    qsizetype selectedIndex = -1;
    if (m_controller) {
        if (const auto selected = m_controller->selectedCategory.value())
            selectedIndex = categories.indexOf(*selected);
    }
    for (int i = 0; i < m_chips.size(); ++i) {
        // An index of -1 matches no chip, so without a selection or a controller all chips are
        // off. If the second category is chosen, the index is 1 and only m_chips[1] becomes bold
        // and filled.
        const bool on = i == selectedIndex;
        QAbstractButton *chip = m_chips.at(i);
        chip->setChecked(on);
        QFont font = chip->font();
        font.setBold(on);
        chip->setFont(font);
        chip->setStyleSheet(chipStyle(on));
    }
    // Bold text is wider, so a new selection can change where the chips wrap; the row has to be
    // measured again.
    m_chipRow->updateGeometry();
}

void FeedbackPage::syncSubmit()
{
    // The member is a plain QAbstractButton because SubmitButton is known only in this source
    // file. The cast holds as long as the constructor puts a SubmitButton there.
    static_cast<SubmitButton *>(m_submit)->setBusy(m_controller && m_controller->isSubmitting.value());
}

bool FeedbackPage::eventFilter(QObject *watched, QEvent *event)
{
    // The column's layout does not ask for height-for-width: the chip rows reserve their own.
    if (watched == m_chipRow && event->type() == QEvent::Resize) {
        const int needed = m_chipRow->heightForWidth(m_chipRow->width());
        // Set only when the value differs, because a new minimum height starts another layout
        // pass, which can resize the row again.
        if (m_chipRow->minimumHeight() != needed)
            m_chipRow->setMinimumHeight(needed);
    }
    // The event is not consumed, so the row still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Qt passes a press up to the parent when the child under it does not accept it, which is how
// presses on labels and empty space arrive here.
void FeedbackPage::mousePressEvent(QMouseEvent *event)
{
    // A tap outside the inputs takes the keyboard focus away from them.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
