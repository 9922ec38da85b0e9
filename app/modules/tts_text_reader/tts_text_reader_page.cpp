/*
 * Lays out the reader screen and keeps it in step with its controller. A stack holds the input
 * view at index 0 and the reading view at index 1, and a glass panel floats over both. Edits run
 * from an editor into a TextInputController, and text cut back there returns to the editor; signal
 * blockers keep this from looping. The mode, the reading state and the counters each arrive
 * through bindView and end in one of the _sync methods. These also run once at the end of the
 * constructor, after the widgets they touch exist.
 */
#include "modules/tts_text_reader/tts_text_reader_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "modules/tts_text_reader/tts_text_reader_controller.h"
#include "modules/tts_text_reader/tts_text_reader_palette.h"
#include "modules/tts_text_reader/widgets/tts_control_panel.h"
#include "utils/screen_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kTtsEditorPixelSize = 15;
constexpr qreal kTtsLineHeight = 1.6;

QLabel *ttsLabel(const QString &text, qreal size, int weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, size, weight);
    label->setWordWrap(true);
    return label;
}

void ttsSetColour(QWidget *widget, const QColor &colour)
{
    // Works on a copy of the widget's palette, so its other roles stay as they are. Labels draw
    // with WindowText and editors with Text, so both are set.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    widget->setPalette(pal);
}

/// Gives every paragraph of `edit` the 1.6 line height. A new paragraph takes the format of the
/// one it was split from, but a replaced text starts plain: only then is the format merged in,
/// quietly (no change signal, so no loop through the binding) and without an undo step of its own.
void ttsKeepLineHeight(QTextEdit *edit)
{
    QTextDocument *doc = edit->document();
    bool missing = false;
    // The scan stops at the first paragraph lacking the format. In the usual case of plain typing
    // none lacks it, and the function leaves without touching the document.
    for (QTextBlock block = doc->begin(); block.isValid() && !missing; block = block.next())
        missing = block.blockFormat().lineHeightType() != QTextBlockFormat::ProportionalHeight;
    if (!missing)
        return;
    // Blocks the editor's signals, not those of its document, so the layout still updates.
    QSignalBlocker quiet(edit);
    QTextBlockFormat format;
    // Proportional height is given in percent: 1.6 becomes 160.
    format.setLineHeight(kTtsLineHeight * 100, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(doc);
    // Switching undo off clears the undo stack, so that way is taken only when there is nothing to
    // lose. With steps present, the format change joins the last one instead, and a single undo
    // takes back both.
    const bool freshHistory = doc->availableUndoSteps() == 0;
    if (freshHistory)
        doc->setUndoRedoEnabled(false);
    else
        all.joinPreviousEditBlock();
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    if (freshHistory)
        doc->setUndoRedoEnabled(true);
    else
        all.endEditBlock();
}

/// Keeps `edit` and `input` in step both ways; a rewrite by the controller (a cut back at the
/// limit) leaves the cursor at the end of the new text.
void ttsBindEditor(QTextEdit *edit, TextInputController *input)
{
    // Filled before the connections are made, so the first text does not travel back into the
    // input.
    edit->setPlainText(input->text());
    ttsKeepLineHeight(edit);
    // The other side of the pair is the context object, here and in the second connection, so
    // destroying either one ends both connections and the captured pointers are not used
    // afterwards.
    QObject::connect(edit, &QTextEdit::textChanged, input, [edit, input] {
        const QString text = edit->toPlainText();
        if (text != input->text())
            input->setText(text);
        // The controller may have cut the text back while handling the change.
        if (edit->toPlainText() != input->text()) {
            QSignalBlocker quiet(edit);
            edit->setPlainText(input->text());
            edit->moveCursor(QTextCursor::End);
        }
        ttsKeepLineHeight(edit);
    });
    QObject::connect(input, &TextInputController::textChanged, edit, [edit](const QString &text) {
        if (edit->toPlainText() == text)
            return;
        {
            // setPlainText() would otherwise emit textChanged and send the text back to the input
            // it came from.
            QSignalBlocker quiet(edit);
            edit->setPlainText(text);
            edit->moveCursor(QTextCursor::End);
        }
        ttsKeepLineHeight(edit);
    });
}

} // namespace

TtsModeSwitcher::TtsModeSwitcher(TtsTextReaderController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("TtsModeSwitcher"));
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    // m_split is the pill's position, from 0 (mixed) to 1 (split). Starting it at the current mode
    // opens the page without a slide.
    m_split = controller && controller->isSplitMode() ? 1 : 0;
    if (controller)
        fw::bindView(this, { controller->isSplitMode.notifier() }, [this] { _slide(); });
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

QPoint TtsModeSwitcher::tabCentre(int tab) const
{
    // The centres lie at a quarter and three quarters of the width: a switcher 400 wide and 48
    // high gives (100, 24) and (300, 24).
    return QPoint(width() / 4 + tab * width() / 2, height() / 2);
}

void TtsModeSwitcher::_slide()
{
    const qreal target = m_controller && m_controller->isSplitMode() ? 1 : 0;
    // A slide still under way is dropped, and the new one starts from the m_split it had reached,
    // so switching back halfway turns the pill round without a jump.
    delete m_animation;
    if (target == m_split) {
        update();
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(slideMs);
    m_animation->setStartValue(m_split);
    m_animation->setEndValue(target);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    // The widget is the context, and each step stores the position before asking for a repaint,
    // since paintEvent() reads nothing but m_split for it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_split = v.toReal();
        update();
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TtsModeSwitcher::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QColor bar = DesignTokens::cardColor(dark);
    bar.setAlphaF(dark ? 0.6f : 0.7f);
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.setBrush(bar);
    // Half a pixel inwards puts the 1-pixel border on pixel centres, which keeps it sharp and
    // inside the widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(outer, 16, 16);
    const QRectF inner = outer.adjusted(4, 4, -4, -4);
    const qreal half = inner.width() / 2;
    // The accent pill slides between the tabs; each label blends towards white as it arrives.
    p.setPen(Qt::NoPen);
    p.setBrush(DesignTokens::primary());
    // At a width of 400 the inner area starts at 4.5 and is 391 wide, so half is 195.5; midway
    // through a slide, at m_split 0.5, the pill starts at 4.5 + 97.75 = 102.25.
    p.drawRoundedRect(QRectF(inner.left() + half * m_split, inner.top(), half, inner.height()), 12, 12);
    const QString labels[2] = { QStringLiteral("混合模式"), QStringLiteral("分段模式") };
    const QColor idle = DesignTokens::secondaryText(dark);
    const QColor on = TtsTextReaderPalette::onAccent();
    for (int i = 0; i < 2; ++i) {
        // The two shares add up to 1, so one label fades out exactly as the other fades in; the
        // weight changes to bold at the halfway mark.
        const qreal selected = i == 1 ? m_split : 1 - m_split;
        const QRectF tab(inner.left() + i * half, inner.top(), half, inner.height());
        p.setFont(AppFont::font(14, selected >= 0.5 ? QFont::Bold : QFont::Normal));
        p.setPen(QColor::fromRgbF(idle.redF() + (on.redF() - idle.redF()) * selected,
            idle.greenF() + (on.greenF() - idle.greenF()) * selected,
            idle.blueF() + (on.blueF() - idle.blueF()) * selected));
        TextPaint::draw(p, tab, Qt::AlignCenter, labels[i]);
    }
}

void TtsModeSwitcher::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the widget before release does not count as a tap.
    if (!m_controller || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Only the mode is set here. The pill moves when the change comes back through bindView, so a
    // switch made elsewhere slides it in the same way.
    m_controller->isSplitMode.set(event->position().x() >= width() / 2.0);
}

TtsTextReaderPage::TtsTextReaderPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TtsTextReaderPage"));
    // May be null. The page is still built then, with unbound editors and zero counters, so later
    // uses of m_controller have to check it.
    m_controller = fw::Container::instance().tryFind<TtsTextReaderController>();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    auto *background = new AppBackground(m_body);
    outer->addWidget(background);

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = AppBarFactory::standard(QStringLiteral("智能语音朗读"));
    column->addWidget(m_appBar);
    m_stack = new QStackedWidget;
    // The order fixes the indices that _syncReading() and showsReadingView() rely on: 0 for input,
    // 1 for reading.
    m_stack->addWidget(_buildInputView());
    m_stack->addWidget(_buildReadingView());
    column->addWidget(m_stack, 1);
    column->addSpacing(100); // the floating bar's strip

    m_panel = new TtsControlPanel(m_controller);
    m_panelGlass = new OptimizedFrostedGlass(m_panel, std::nullopt, 38);
    // A direct child of m_body outside its layout, so it can overlap the content. Nothing
    // positions it but _placePanel(), which the event filter calls when m_body is resized.
    m_panelGlass->setParent(m_body);
    m_panelGlass->raise();
    m_body->installEventFilter(this);

    if (m_controller) {
        fw::bindView(this, { m_controller->isSplitMode.notifier() }, [this] { _syncMode(); });
        fw::bindView(this, { m_controller->isReading.notifier() }, [this] { _syncReading(true); });
        fw::bindView(this,
            { m_controller->currentIndex.notifier(), m_controller->totalSegments.notifier(),
                m_controller->charCount.notifier() },
            [this] { _syncCounters(); });
    }
    // The counters come along because _syncLayout() skips their colour and leaves it to
    // _syncCounters().
    ThemeWatch::onThemeChanged(this, [this] {
        _syncCounters();
        _syncLayout();
    });
    ScreenUtils &screen = ScreenUtils::instance();
    fw::bindView(this, { screen.isTablet.notifier(), screen.isDesktop.notifier() }, [this] { _syncLayout(); });
    _syncMode();
    // Without animation, so a page opened during a reading shows the reading view straight away.
    _syncReading(false);
    _syncCounters();
    _syncLayout();
}

QWidget *TtsTextReaderPage::_buildInputView()
{
    auto *content = new QWidget;
    m_inputColumn = new QVBoxLayout(content);
    m_inputColumn->setContentsMargins(16, 16, 16, 16);
    m_inputColumn->setSpacing(20);

    auto *hero = new QVBoxLayout;
    hero->setSpacing(8);
    hero->addWidget(new GlyphIcon(Icons::record_voice_over, 64, DesignTokens::primary()), 0, Qt::AlignHCenter);
    QLabel *title = ttsLabel(QStringLiteral("开启智能语音体验"), 24, QFont::Bold);
    title->setObjectName(QStringLiteral("ttsHeroTitle"));
    title->setAlignment(Qt::AlignCenter);
    hero->addWidget(title);
    QLabel *subtitle = ttsLabel(QStringLiteral("支持中俄混合输入，自然流畅的语音转换"), 14);
    subtitle->setObjectName(QStringLiteral("ttsHeroSubtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    hero->addWidget(subtitle);
    m_inputColumn->addLayout(hero);

    m_switcher = new TtsModeSwitcher(m_controller);
    m_inputColumn->addWidget(m_switcher);

    // All three cards are built once and bound for good; a mode switch merely shows or hides them,
    // so the text in the hidden boxes is kept.
    m_mixedCard = _inputCard(QString(), QStringLiteral("在此粘贴或输入您想朗读的中俄文段落..."), &m_mixedEdit);
    m_zhCard = _inputCard(QStringLiteral("中文"), QStringLiteral("输入中文文本..."), &m_zhEdit);
    m_ruCard = _inputCard(QStringLiteral("俄语"), QStringLiteral("Введите русский текст..."), &m_ruEdit);
    m_inputColumn->addWidget(m_mixedCard);
    m_inputColumn->addWidget(m_zhCard);
    m_inputColumn->addWidget(m_ruCard);
    if (m_controller) {
        ttsBindEditor(m_mixedEdit, &m_controller->mixedController);
        ttsBindEditor(m_zhEdit, &m_controller->zhController);
        ttsBindEditor(m_ruEdit, &m_controller->ruController);
    }

    auto *features = new QHBoxLayout;
    const std::pair<IconName, QString> badges[] = { { Icons::bolt, QStringLiteral("毫秒级响应") },
        { Icons::waves, QStringLiteral("自然语调") }, { Icons::all_inclusive, QStringLiteral("多语种识别") } };
    for (const auto &[glyph, caption] : badges) {
        auto *badge = new QVBoxLayout;
        badge->setSpacing(6);
        auto *icon = new GlyphIcon(glyph, 24, DesignTokens::primary());
        badge->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel *label = ttsLabel(caption, 12);
        label->setObjectName(QStringLiteral("ttsFeatureCaption"));
        label->setAlignment(Qt::AlignCenter);
        badge->addWidget(label);
        features->addLayout(badge, 1);
    }
    m_inputColumn->addLayout(features);
    // Takes up spare height below the badges, so the content stays at the top on tall windows.
    m_inputColumn->addStretch(1);
    return makeTransparentScrollArea(content);
}

QWidget *TtsTextReaderPage::_inputCard(const QString &title, const QString &hint, QTextEdit **editor)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The mixed card passes an empty title and gets no heading row.
    if (!title.isEmpty()) {
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        // The icon is chosen by comparing the title text, so a changed caption in
        // _buildInputView() has to be changed here as well.
        const IconName glyph = title == QStringLiteral("中文") ? Icons::translate : Icons::abc;
        head->addWidget(new GlyphIcon(glyph, 20, DesignTokens::primary()));
        QLabel *label = ttsLabel(title, 15, QFont::Bold);
        label->setObjectName(QStringLiteral("ttsCardTitle"));
        head->addWidget(label, 1);
        column->addLayout(head);
    }
    auto *edit = new QTextEdit;
    edit->setObjectName(QStringLiteral("ttsEditor"));
    // Pasted text loses its formatting, which matches the plain text passed to the input.
    edit->setAcceptRichText(false);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setPlaceholderText(hint);
    QFont font = AppFont::font(kTtsEditorPixelSize);
    edit->setFont(font);
    // Rounded up so that no line is cut off: a font height of 21 gives 33.6, hence 34, and the
    // editor may be from 34 * 8 + 8 = 280 to 34 * 12 + 8 = 416 pixels high. Longer text scrolls
    // inside it.
    const int line = qCeil(QFontMetricsF(font).height() * kTtsLineHeight);
    edit->setMinimumHeight(line * 8 + 8);
    edit->setMaximumHeight(line * 12 + 8);
    // Tab moves on to the next widget instead of being typed into the text.
    edit->setTabChangesFocus(true);
    ttsKeepLineHeight(edit);
    column->addWidget(edit);
    QLabel *counter = ttsLabel(QString(), 12);
    counter->setObjectName(QStringLiteral("ttsCounter"));
    counter->setAlignment(Qt::AlignRight);
    column->addWidget(counter);
    // Collected for _syncCounters(), which writes the same count to all of them. In split mode
    // both cards therefore show the sum of the two boxes, as the limit applies to the sum.
    m_counters.append(counter);
    *editor = edit;
    return new OptimizedFrostedGlass(inner, std::nullopt, 20, std::nullopt, QMargins(16, 14, 16, 12));
}

QWidget *TtsTextReaderPage::_buildReadingView()
{
    auto *view = new QWidget;
    m_readingColumn = new QVBoxLayout(view);
    m_readingColumn->setContentsMargins(16, 24, 16, 16);
    m_readingColumn->setSpacing(20);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *dot = new GlyphIcon(Icons::graphic_eq, 20, DesignTokens::primary());
    row->addWidget(dot);
    QLabel *reading = ttsLabel(QStringLiteral("正在为您朗读..."), 16, QFont::DemiBold);
    reading->setObjectName(QStringLiteral("ttsReadingTitle"));
    // ttsLabel() turns wrapping on; this title sits between two stretches, where a wrapping label
    // could be squeezed into several lines.
    reading->setWordWrap(false);
    row->addWidget(reading);
    row->addStretch(1);
    m_readingColumn->addLayout(row);

    auto *inner = new QWidget;
    auto *innerColumn = new QVBoxLayout(inner);
    // Left empty here; _syncCounters() writes the text, and _syncLayout() sets the size again to
    // suit the width.
    m_progressLine = ttsLabel(QString(), 24, QFont::Bold);
    m_progressLine->setObjectName(QStringLiteral("ttsProgressLine"));
    m_progressLine->setAlignment(Qt::AlignCenter);
    innerColumn->addStretch(1);
    innerColumn->addWidget(m_progressLine);
    innerColumn->addStretch(1);
    m_readingColumn->addWidget(new OptimizedFrostedGlass(makeTransparentScrollArea(inner), std::nullopt, 24,
                                   std::nullopt, QMargins(20, 20, 20, 20)),
        1);
    return view;
}

bool TtsTextReaderPage::showsReadingView() const
{
    return m_stack->currentIndex() == 1;
}

bool TtsTextReaderPage::isWideLayout() const
{
    return m_wide;
}

void TtsTextReaderPage::_syncMode()
{
    // Without a controller the page stays in mixed mode with its single card.
    const bool split = m_controller && m_controller->isSplitMode();
    m_mixedCard->setVisible(!split);
    m_zhCard->setVisible(split);
    m_ruCard->setVisible(split);
}

void TtsTextReaderPage::_syncReading(bool animate)
{
    const int index = m_controller && m_controller->isReading() ? 1 : 0;
    // Nothing to do if the view is already up, so a repeated notification does not replay the
    // animation.
    if (m_stack->currentIndex() == index)
        return;
    m_stack->setCurrentIndex(index);
    if (!animate)
        return;
    // The new view fades in while sliding up a little.
    QWidget *view = m_stack->currentWidget();
    auto *effect = new QGraphicsOpacityEffect(view);
    // Fully transparent before the animation starts, so the new view does not flash up at full
    // strength.
    effect->setOpacity(0);
    // The view takes ownership of the effect and deletes it when it is replaced or cleared.
    view->setGraphicsEffect(effect);
    auto *group = new QParallelAnimationGroup(view);
    auto *fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(switchMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    auto *slide = new QPropertyAnimation(view, "pos", group);
    slide->setDuration(switchMs);
    // Starts 24 pixels below its place and ends at the position the view has now.
    slide->setStartValue(view->pos() + QPoint(0, 24));
    slide->setEndValue(view->pos());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // An effect makes the widget render through an off-screen image; clearing it afterwards
    // deletes it and returns to direct painting.
    connect(group, &QAbstractAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TtsTextReaderPage::_syncCounters()
{
    const bool dark = DesignTokens::isDark();
    const int count = m_controller ? m_controller->charCount() : 0;
    for (QLabel *counter : m_counters) {
        // Each arg() fills the lowest marker left, so a count of 250 reads "250 / 1000".
        counter->setText(QStringLiteral("%1 / %2").arg(count).arg(TtsTextReaderController::maxChars));
        ttsSetColour(counter, DesignTokens::secondaryText(dark));
    }
    const int index = m_controller ? m_controller->currentIndex() : 0;
    const int total = m_controller ? m_controller->totalSegments() : 0;
    m_progressLine->setText(QStringLiteral("第 %1 / %2 段文本正在播放").arg(index).arg(total));
}

void TtsTextReaderPage::_syncLayout()
{
    const bool dark = DesignTokens::isDark();
    // The search goes through the whole tree below the page, and the object names decide the
    // colour. A new label gets the main text colour unless its name is added here.
    for (QLabel *label : findChildren<QLabel *>()) {
        const QString name = label->objectName();
        if (name == QStringLiteral("ttsReadingTitle"))
            ttsSetColour(label, DesignTokens::primary());
        else if (name == QStringLiteral("ttsHeroSubtitle") || name == QStringLiteral("ttsFeatureCaption"))
            ttsSetColour(label, DesignTokens::secondaryText(dark));
        else if (name != QStringLiteral("ttsCounter"))
            ttsSetColour(label, DesignTokens::mainText(dark));
    }
    QColor hint = DesignTokens::secondaryText(dark);
    hint.setAlphaF(0.5f);
    for (QTextEdit *edit : { m_mixedEdit, m_zhEdit, m_ruEdit }) {
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, DesignTokens::mainText(dark));
        pal.setColor(QPalette::PlaceholderText, hint);
        // The base is made transparent, and the viewport's own fill is turned off below, so the
        // glass card shows through the editor.
        pal.setColor(QPalette::Base, Qt::transparent);
        edit->setPalette(pal);
        edit->viewport()->setAutoFillBackground(false);
    }
    // Needs both a large screen and a landscape shape: on a large screen, 1200 x 800 is wide and
    // 800 x 1200 is not. The result widens the side margins from 16 to 64 and enlarges the
    // progress line.
    m_wide = ScreenUtils::instance().isLargeScreen() && width() > height();
    const int side = m_wide ? 64 : 16;
    m_inputColumn->setContentsMargins(side, 16, side, 16);
    m_readingColumn->setContentsMargins(side, 24, side, 16);
    AppFont::setScaledFont(m_progressLine, m_wide ? 34 : 24, QFont::Bold);
}

void TtsTextReaderPage::_placePanel()
{
    if (!m_panelGlass || !m_body)
        return;
    const int inset = 16;
    const int height = m_panel->height();
    // With a body of 400 x 800 and a panel 80 high, the glass goes to x 16, y 800 - 80 - 16 - 8 =
    // 696 and is 368 wide, which leaves 24 pixels below it. The strip reserved at the foot of the
    // column has to cover the panel's height plus these 24.
    m_panelGlass->setGeometry(inset, m_body->height() - height - inset - 8, m_body->width() - 2 * inset, height);
    m_panelGlass->raise();
}

void TtsTextReaderPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The wide layout depends on the page's proportions, so it is worked out anew at each new
    // size.
    _syncLayout();
}

bool TtsTextReaderPage::eventFilter(QObject *watched, QEvent *event)
{
    // Watches m_body and not the page, because the panel is placed in m_body's coordinates and
    // needs its final size. The event is passed on, so m_body still handles its own resize.
    if (watched == m_body && event->type() == QEvent::Resize)
        _placePanel();
    return QWidget::eventFilter(watched, event);
}
