/*
 * Builds the handwriting practice screen and keeps its floating parts in place. The constructor
 * looks up the controller and puts the canvas card, example card, toolbar and, outside tablets,
 * the capsule on one stage widget. No layout manages that stage: _place sets the geometry, and
 * eventFilter calls it again when the stage or the example card's needs change. Button callbacks
 * hold the controller in a QPointer and do nothing once it is gone, while its observables drive
 * the example label and the settings dialog. Dialogs are built anew at each opening and handed to
 * the window's modal layer.
 */
#include "modules/handwriting/handwriting_practice_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/handwriting_fonts.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_carry.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/handwriting/handwriting_palette.h"
#include "modules/handwriting/handwriting_practice_controller.h"
#include "modules/handwriting/widgets/drawing_canvas.h"
#include "modules/handwriting/widgets/practice_toolbar.h"
#include "utils/screen_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/ink_ripple.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/outside_text.h"
#include "widgets/shadow_under.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <functional>

namespace {

/// The rounded card the canvas sits in (its deep shadow is a `ShadowUnder`); the canvas is
/// clipped to its corners.
class PracticeCanvasCard : public QWidget {
public:
    static constexpr qreal radius = 24;
    explicit PracticeCanvasCard(QWidget *canvas)
    {
        setObjectName(QStringLiteral("practiceCanvasCard"));
        auto *layout = new QVBoxLayout(this);
        // Without margins the canvas has the same size and origin as the card, which lets
        // resizeEvent use the card's outline directly as the canvas mask.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(canvas);
        // The card colour is read in paintEvent, so a repaint is enough to follow the theme.
        ThemeWatch::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(HandwritingPalette::card(DesignTokens::isDark()));
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        // A child widget is not clipped by what its parent paints, so the square canvas would
        // cover the rounded corners. The mask has a fixed shape and must be rebuilt at each new
        // size. It also keeps pointer presses in the cut corners from reaching the canvas.
        if (QWidget *canvas = layout()->itemAt(0)->widget())
            canvas->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

/// One capsule button: a white icon over a white bold label, with a rounded ink ripple.
class PracticeCapsuleButton : public QAbstractButton {
public:
    PracticeCapsuleButton(IconName glyph, const QString &label) : m_glyph(glyph), m_ink(new InkRipple(this))
    {
        setText(label);
        // HandwritingPracticePage::capsuleButton finds the button by this name, so the prefix must
        // match there and labels must differ within one capsule.
        setObjectName(QStringLiteral("capsule_") + label);
        setCursor(Qt::PointingHandCursor);
        // Fills the capsule exactly: its height of 64 less the 4 pixel margins above and below.
        setFixedHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    InkRipple *ink() const { return m_ink; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QAbstractButton::mousePressEvent(event);
        if (event->button() == Qt::LeftButton)
            m_ink->press(event->position());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The ripple ends before the base class runs, because that call emits clicked, and the
        // slot may open a dialog or start an export.
        m_ink->release();
        QAbstractButton::mouseReleaseEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath inkShape;
        // The ripple shape is inset, by 4 at the sides and 2 above and below, so neighbouring
        // ripples do not touch.
        inkShape.addRoundedRect(r.adjusted(4, 2, -4, -2), 14, 14);
        m_ink->paint(p, inkShape, HandwritingPalette::white(0.25));
        // The icon takes 22 pixels from 8 below the top, so it ends at 30; the label's band runs
        // from 33 to 49, inside the height of 56.
        AppIcon::paint(p, m_glyph, QRectF(r.center().x() - 11, r.top() + 8, 22, 22), HandwritingPalette::white());
        p.setFont(AppFont::font(10, QFont::Bold));
        p.setPen(HandwritingPalette::white());
        TextPaint::draw(p, QRectF(r.left(), r.top() + 33, r.width(), 16), Qt::AlignCenter, text());
    }

private:
    IconName m_glyph;
    InkRipple *m_ink;
};

/// The capsule's ground: the primary colour with fully rounded ends (its emphasis shadow is a
/// `ShadowUnder`).
class PracticeCapsule : public QWidget {
public:
    // Half of the fixed height of 64, which makes the ends full half circles. A change to one
    // needs the same change to the other.
    static constexpr qreal radius = 32;
    PracticeCapsule()
    {
        setObjectName(QStringLiteral("practiceCapsule"));
        setFixedHeight(64);
        ThemeWatch::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::primary());
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

QWidget *practiceDivider()
{
    auto *line = new QWidget;
    line->setFixedSize(1, 24);
    // A plain QWidget paints its palette's Window colour only when this is on; without it the line
    // would be invisible.
    line->setAutoFillBackground(true);
    // White on the primary capsule in either theme.
    ThemeCarry::keepColours(line);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, HandwritingPalette::white(0.2));
    line->setPalette(pal);
    return line;
}

/// A modal dialog card: rounded corners of 28 on the dialog colour.
class PracticeDialogCard : public QWidget {
public:
    PracticeDialogCard()
    {
        setObjectName(QStringLiteral("practiceDialog"));
        // Only the width is fixed. The height follows the content, so wrapped labels and larger
        // fonts make the card taller.
        setFixedWidth(340);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(HandwritingPalette::dialog(DesignTokens::isDark()));
        p.drawRoundedRect(QRectF(rect()), 28, 28);
    }
};

// Makes a wrapping label for the dialogs. The text colour is registered with ThemeWatch rather
// than set once, and the label has no parent until a layout adopts it.
QLabel *practiceLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, size, weight);
    label->setWordWrap(true);
    ThemeWatch::followColour(label, QPalette::WindowText, ThemeWatch::textColourOf(colour));
    return label;
}

/// A text button of a dialog; `filled` puts white text on the primary colour.
QAbstractButton *practiceDialogButton(const QString &text, bool filled)
{
    // A local class is enough without Q_OBJECT, since callers use only the clicked signal that
    // QAbstractButton already declares.
    class Button : public QAbstractButton {
    public:
        Button(const QString &t, bool f) : m_filled(f)
        {
            setText(t);
            setCursor(Qt::PointingHandCursor);
            setFixedHeight(44);
            setMinimumWidth(96);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            if (m_filled) {
                p.setPen(Qt::NoPen);
                p.setBrush(DesignTokens::primary());
                p.drawRoundedRect(QRectF(rect()), 12, 12);
            }
            p.setFont(AppFont::font(15, QFont::Bold));
            p.setPen(m_filled ? HandwritingPalette::white() : DesignTokens::primary());
            TextPaint::draw(p, rect(), Qt::AlignCenter, text());
        }

    private:
        bool m_filled;
    };
    // Returned without a parent; the caller's layout takes it into the dialog card, which then
    // owns it.
    return new Button(text, filled);
}

// Takes over the card: it goes to the current window's modal layer, or is deleted at once when
// there is no window. Callers must therefore make this their last step and not touch the card
// afterwards.
void practicePresentDialog(QWidget *card, const QString &where)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window) {
        delete card;
        return;
    }
    // Presenting is a coroutine that nobody here waits for; `where` names the place it was started
    // from.
    fw::fireAndForget(window->modalLayer()->present(card), where);
}

void practiceCloseDialog(QWidget *card)
{
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->modalLayer()->close(card);
}

} // namespace

HandwritingPracticePage::HandwritingPracticePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HandwritingPracticePage"));
    // The lookup may find nothing. The page is then still built, with callbacks that do nothing
    // and without a settings dialog.
    m_controller = fw::Container::instance().tryFind<HandwritingPracticeController>();
    // Has to come before _exampleCard, which asks for the handwriting family by name.
    HandwritingFonts::ensureRegistered();
    // Read once and kept. The capsule exists only when this is false, and _place relies on that
    // when it uses m_capsule without a null check.
    m_tablet = ScreenUtils::instance().isTablet();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    outer->addWidget(new AppBackground(body));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *help = new UnifiedAppBarButton(
        Icons::help_outline, [this] { openHelpDialog(); }, QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("practiceHelp"));
    m_appBar = AppBarFactory::standard(QStringLiteral("手写体临摹"), { help });
    column->addWidget(m_appBar);
    m_stage = new QWidget;
    m_stage->setObjectName(QStringLiteral("practiceStage"));
    // The stretch of 1 gives the stage all the height left under the app bar.
    column->addWidget(m_stage, 1);

    m_canvas = new DrawingCanvas(m_controller);
    m_card = new PracticeCanvasCard(m_canvas);
    m_card->setParent(m_stage);
    new ShadowUnder(m_card, PracticeCanvasCard::radius,
        [] { return DesignTokens::getDynamicShadow(DesignTokens::isDark(), BoxShadowType::deep); });
    // The controller keeps the canvas in a QPointer, so its reference turns null by itself when
    // the page is destroyed.
    if (m_controller)
        m_controller->canvasKey = m_canvas;

    m_exampleCard = _exampleCard();
    m_exampleCard->setParent(m_stage);
    // Placed by hand: a new font step asks for another height.
    m_exampleCard->installEventFilter(this);

    m_toolbar = new PracticeToolbar(m_controller, m_tablet);
    if (m_tablet) {
        m_toolGlass = new OptimizedFrostedGlass(m_toolbar, std::nullopt, 24, std::nullopt, QMargins(0, 20, 0, 20));
        m_toolGlass->setParent(m_stage);
    } else {
        m_toolGlass = new OptimizedFrostedGlass(m_toolbar, std::nullopt, 20, std::nullopt, QMargins(0, 8, 0, 8));
        m_toolGlass->setParent(m_stage);
        m_capsule = _capsule();
        m_capsule->setParent(m_stage);
        new ShadowUnder(m_capsule, PracticeCapsule::radius,
            [] { return DesignTokens::getDynamicShadow(DesignTokens::isDark(), BoxShadowType::emphasis); });
    }
    // Installed once all the parts exist, because a resize of the stage leads straight to _place,
    // which uses them. The direct call below gives the first placement without waiting for an
    // event.
    m_stage->installEventFilter(this);
    _place();
}

QWidget *HandwritingPracticePage::_exampleCard()
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *eye = new QWidget;
    // A circle of 36 with margins of 8 leaves exactly the 20 pixels of the icon; the corner radius
    // of 18 is half the side.
    eye->setFixedSize(36, 36);
    auto *eyeLayout = new QVBoxLayout(eye);
    eyeLayout->setContentsMargins(8, 8, 8, 8);
    eyeLayout->addWidget(new GlyphIcon(Icons::visibility, 20, DesignTokens::primary()));
    QColor tint = DesignTokens::primary();
    tint.setAlphaF(0.1f);
    // HexArgb keeps the alpha of 0.1 in the colour name. The default form of name() drops it, and
    // the circle would come out in the solid primary colour.
    eye->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(tint.name(QColor::HexArgb)));
    row->addWidget(eye);

    m_example = new QLabel;
    m_example->setObjectName(QStringLiteral("practiceExample"));
    QFont font(HandwritingFonts::family(m_controller ? m_controller->practiceFont : QStringLiteral("MarckScript")));
    font.setWeight(QFont::Medium);
    AppFont::setScaledFont(m_example, font, 24);
    m_example->setMinimumWidth(40);
    // Ignored keeps the text's own length out of the layout. Otherwise a long sentence would ask
    // for more width and push at the refresh button, and each elided text would change the width
    // it was elided for.
    m_example->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ThemeWatch::followColour(
        m_example, QPalette::WindowText, ThemeWatch::textColourOf(HandwritingPalette::exampleText(dark)));
    row->addWidget(m_example, 1);

    auto *refresh = new GlyphButton(Icons::refresh, 22, DesignTokens::primary(), 40);
    refresh->setObjectName(QStringLiteral("practiceNextText"));
    refresh->setToolTip(QStringLiteral("换一个"));
    row->addWidget(refresh);
    QPointer<HandwritingPracticeController> c(m_controller);
    connect(refresh, &GlyphButton::clicked, this, [c] {
        if (c)
            c->nextPracticeText();
    });
    // Shows the controller's current text, cut with an ellipsis to the label's width. The tooltip
    // and the accessible name carry the full text, so nothing is lost when the label is narrow.
    auto sync = [this, c] {
        if (!c)
            return;
        const QString text = c->currentText();
        OutsideText::setToolTip(m_example, text);
        // The floor of 40 equals the label's minimum width and gives a usable result while the
        // label has not been laid out yet.
        m_example->setText(m_example->fontMetrics().elidedText(text, Qt::ElideRight, qMax(40, m_example->width())));
        m_example->setAccessibleName(text);
    };
    if (m_controller)
        fw::bindView(this, { m_controller->currentText.notifier() }, sync);
    // The first text is elided for a provisional width; eventFilter repeats it when the label gets
    // its real one.
    m_example->installEventFilter(this);
    // Fills the label for the first time, since later runs depend on a change of the text.
    sync();
    return new OptimizedFrostedGlass(inner, std::nullopt, 16, std::nullopt, QMargins(20, 12, 20, 12));
}

QWidget *HandwritingPracticePage::_capsule()
{
    auto *capsule = new PracticeCapsule;
    auto *row = new QHBoxLayout(capsule);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(0);
    QPointer<HandwritingPracticeController> c(m_controller);
    // Adds one button and wires it to its action. The equal stretch of 1 shares the row's width
    // evenly among the buttons, while the dividers keep their single pixel. Capturing by reference
    // is fine because the helper is used only within this method.
    auto add = [&](IconName glyph, const QString &label, std::function<void()> action) {
        auto *button = new PracticeCapsuleButton(glyph, label);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        row->addWidget(button, 1);
    };
    add(Icons::delete_sweep, QStringLiteral("重置"), [c] {
        if (c)
            c->clearCanvas();
    });
    row->addWidget(practiceDivider(), 0, Qt::AlignVCenter);
    add(Icons::undo, QStringLiteral("撤销"), [c] {
        if (c)
            c->undo();
    });
    add(Icons::redo, QStringLiteral("重做"), [c] {
        if (c)
            c->redo();
    });
    row->addWidget(practiceDivider(), 0, Qt::AlignVCenter);
    add(Icons::share, QStringLiteral("分享"), [c] {
        // A click handler cannot wait for a coroutine, so the export runs on its own; the
        // controller itself ignores further taps until it ends.
        if (c)
            fw::fireAndForget(c->sharePractice(), QStringLiteral("HandwritingPracticePage.sharePractice"));
    });
    add(Icons::settings, QStringLiteral("设置"), [this] { openSettingsDialog(); });
    return capsule;
}

QWidget *HandwritingPracticePage::capsuleButton(const QString &label) const
{
    // The tablet layout builds no capsule, so there is nothing to search.
    if (!m_capsule)
        return nullptr;
    return m_capsule->findChild<QWidget *>(QStringLiteral("capsule_") + label);
}

void HandwritingPracticePage::_place()
{
    const int w = m_stage->width();
    const int h = m_stage->height();
    // The space kept free under the canvas card: a plain margin on tablets, room for the capsule
    // otherwise.
    const int bottom = m_tablet ? 16 : 100;
    // On a phone stage of 360 by 700 the card is 328 wide and runs from y 100 to 600. The qMax
    // calls keep sizes from going negative while the stage is still tiny.
    m_card->setGeometry(16, 100, qMax(0, w - 32), qMax(0, h - 100 - bottom));
    const int exampleHeight = m_exampleCard->sizeHint().height();
    // At least 64 high, so it ends at y 80 or lower. A large font can make it reach over the
    // canvas card, which is why it is raised at the end.
    m_exampleCard->setGeometry(16, 16, qMax(0, w - 32), qMax(64, exampleHeight));
    if (m_tablet) {
        // The column's right edge lies 32 from the stage's edge, thus 16 inside the canvas card.
        // It starts at 120 and ends 120 above the bottom: a stage height of 800 gives 560.
        m_toolGlass->setGeometry(w - 32 - 80, 120, 80, qMax(0, h - 240));
    } else {
        const int barHeight = 64;
        // Placed upwards from the bottom. With a stage height of 700 the capsule starts at 700 -
        // 24 - 64 = 612, and the toolbar at 612 - 12 - 64 = 536, so it ends at 600, level with the
        // card's lower edge and lying over its last 64 pixels.
        const int capsuleTop = h - 24 - m_capsule->height();
        m_capsule->setGeometry(16, capsuleTop, qMax(0, w - 32), m_capsule->height());
        m_toolGlass->setGeometry(16, capsuleTop - 12 - barHeight, qMax(0, w - 32), barHeight);
        m_capsule->raise();
    }
    // Siblings overlap here, so stacking matters: the toolbar and the example card must lie above
    // the canvas card, or it would hide them and take their clicks.
    m_toolGlass->raise();
    m_exampleCard->raise();
}

bool HandwritingPracticePage::eventFilter(QObject *watched, QEvent *event)
{
    // The stage reports a new size, the example card a changed size hint; either one makes all
    // positions stale.
    if ((watched == m_stage && event->type() == QEvent::Resize)
        || (watched == m_exampleCard && event->type() == QEvent::LayoutRequest))
        _place();
    // Elided again for a new width and for a new font step.
    if (watched == m_example && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
        && m_controller) {
        const QString text = m_controller->currentText();
        m_example->setText(m_example->fontMetrics().elidedText(text, Qt::ElideRight, qMax(40, m_example->width())));
    }
    // The events are only observed, never consumed, so the watched widgets still handle them.
    return QWidget::eventFilter(watched, event);
}

void HandwritingPracticePage::openSettingsDialog()
{
    // Every control in this dialog shows or changes controller state, so without a controller
    // there is nothing to open.
    if (!m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    auto *card = new PracticeDialogCard;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new GlyphIcon(Icons::tune, 22, DesignTokens::primary()));
    title->addWidget(practiceLabel(QStringLiteral("画布精细调节"), 18, QFont::Bold, DesignTokens::mainText(dark)), 1);
    column->addLayout(title);
    column->addSpacing(20);
    column->addWidget(practiceLabel(QStringLiteral("网格密度"), 14, QFont::Normal, DesignTokens::mainText(dark)));
    QPointer<HandwritingPracticeController> c(m_controller);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("practiceGridSlider"));
    // Tenths of a pixel: the slider moves without steps over the controller's range.
    slider->setRange(
        int(HandwritingPracticeController::minGridSize * 10), int(HandwritingPracticeController::maxGridSize * 10));
    // Set before the signal is connected, so opening the dialog writes nothing back. The default
    // grid size of 20 becomes 200 in a range from 100 to 500; rounding avoids losing a tenth to
    // floating point.
    slider->setValue(qRound(m_controller->gridSize() * 10));
    connect(slider, &QSlider::valueChanged, slider, [c](int v) {
        if (c)
            c->changeGridSize(v / 10.0);
    });
    column->addWidget(slider);
    column->addSpacing(16);
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(
        practiceLabel(QStringLiteral("显示参考网格"), 14, QFont::Normal, DesignTokens::mainText(dark)), 1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("practiceGridSwitch"));
    toggle->setChecked(m_controller->showGrid());
    // clicked comes only from the user, not from setChecked. That matters because toggleGrid
    // without a value flips the state, so an echo from the code would flip it back.
    connect(toggle, &QCheckBox::clicked, toggle, [c] {
        if (c)
            c->toggleGrid();
    });
    // Carries changes made elsewhere into the open dialog. The card is the binding's owner, as it
    // holds both controls.
    fw::bindView(card, { m_controller->showGrid.notifier(), m_controller->gridSize.notifier() }, [c, toggle, slider] {
        if (!c)
            return;
        // Keeps this update from being announced as a change of the checkbox.
        QSignalBlocker quiet(toggle);
        toggle->setChecked(c->showGrid());
        // Compared in the slider's own tenths. During a drag the two already agree and the slider
        // is left alone; otherwise it is moved with its signal blocked, so the value is not sent
        // back to the controller.
        if (slider->value() != qRound(c->gridSize() * 10)) {
            QSignalBlocker quietSlider(slider);
            slider->setValue(qRound(c->gridSize() * 10));
        }
    });
    gridRow->addWidget(toggle);
    column->addLayout(gridRow);
    column->addSpacing(16);
    QAbstractButton *done = practiceDialogButton(QStringLiteral("完成"), false);
    done->setObjectName(QStringLiteral("practiceSettingsDone"));
    // The card is the context object, so the connection ends with it and the captured pointer is
    // not used after the card is destroyed.
    connect(done, &QAbstractButton::clicked, card, [card] { practiceCloseDialog(card); });
    column->addWidget(done, 0, Qt::AlignRight);
    practicePresentDialog(card, QStringLiteral("HandwritingPracticePage.settings"));
}

// Builds the guide from fixed texts. Unlike the settings it needs no controller, so it opens even
// when none was found.
void HandwritingPracticePage::openHelpDialog()
{
    const bool dark = DesignTokens::isDark();
    auto *card = new PracticeDialogCard;
    // Replaces the name set by the card's constructor, so the two dialogs can be told apart.
    card->setObjectName(QStringLiteral("practiceHelpDialog"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(practiceLabel(QStringLiteral("临摹指南"), 18, QFont::Bold, DesignTokens::mainText(dark)));
    const std::pair<IconName, QString> rows[] = { { Icons::gesture, QStringLiteral("根据上方文字样式进行临摹") },
        { Icons::brush, QStringLiteral("使用画笔工具调节粗细与颜色") },
        { Icons::history, QStringLiteral("支持多级撤销与重做") },
        { Icons::share, QStringLiteral("完成后分享您的书法作品") } };
    for (const auto &[glyph, text] : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new GlyphIcon(glyph, 20, DesignTokens::primary()));
        // The stretch gives the text the width left beside the icon, and it wraps there instead of
        // widening the card.
        row->addWidget(practiceLabel(text, 14, QFont::Normal, DesignTokens::mainText(dark)), 1);
        column->addLayout(row);
    }
    QAbstractButton *start = practiceDialogButton(QStringLiteral("开始创作"), true);
    start->setObjectName(QStringLiteral("practiceHelpStart"));
    connect(start, &QAbstractButton::clicked, card, [card] { practiceCloseDialog(card); });
    column->addSpacing(6);
    column->addWidget(start);
    practicePresentDialog(card, QStringLiteral("HandwritingPracticePage.help"));
}
