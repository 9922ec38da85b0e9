/*
 * Shows a guided tour over a page: a dimmed layer with an opening around the current target, and a
 * tip card that slides up from the bottom. _currentStep drives both: placeTip fills and positions
 * the card, and _updateHighlightPosition finds the widget to open up. A tap slides the card out;
 * the end of that slide advances the step, slides the card in again and starts a delayed
 * measurement. One animation serves both directions, so slide replaces the finish callback on each
 * call. The last step and the skip button both end in _completeGuide.
 */
#include "modules/vocabulary/widgets/vocabulary_guide_overlay.h"

#include "base/model/learning_mode.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/vocabulary/widgets/add_more_books_card.h"
#include "modules/vocabulary/widgets/learning_mode_tabs.h"
#include "utils/sp_service.h"
#include "widgets/glyph_icon.h"
#include "widgets/image_blur.h"
#include "widgets/learning/vocabulary_palette.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cstdio>

namespace {
void guideConsole(const QString &line)
{
    // Diagnostics of the positioning go to the console only, never to the log files.
    std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("引导定位 - ") + line));
}

QString guideRectText(const QRect &r)
{
    return QStringLiteral("(%1, %2) %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

/// The frosted tip card: a blurred grab of the page behind it under a translucent surface.
class VocabularyGuideTip : public QWidget {
public:
    explicit VocabularyGuideTip(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("guideTip")); }
    void setBackdrop(QImage blurred)
    {
        m_backdrop = std::move(blurred);
        update();
    }

    // These pointers are null until _buildFloatingTip fills them. The widgets sit in the card's
    // own layouts and are deleted with it, so nothing here frees them.
    QLabel *title = nullptr;
    QLabel *description = nullptr;
    QLabel *counter = nullptr;
    GlyphIcon *icon = nullptr;
    VocabularyPanel *next = nullptr;
    VocabularyPanel *skip = nullptr;
    QWidget *bar = nullptr;
    // Share of the tour reached with the current step counted in: 1/7 on the first of seven steps,
    // 1 on the last. The bar reads it while painting, so a change needs an update of the bar.
    double progress = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        p.setClipPath(shape);
        // The image is stretched over the whole card and moves with it during a slide. The clip
        // keeps its corners inside the rounded shape.
        if (!m_backdrop.isNull())
            p.drawImage(rect(), m_backdrop);
        const bool dark = DesignTokens::isDark();
        p.fillPath(shape, vocabularyAlpha(DesignTokens::cardColor(dark), 0.82));
        // The border is drawn unclipped, since the clip runs along the middle of the line and
        // would cut off its outer half.
        p.setClipping(false);
        p.setPen(QPen(vocabularyAlpha(VocabularyPalette::white(), dark ? 0.12 : 0.6), 1));
        p.drawPath(shape);
    }

private:
    QImage m_backdrop;
};

namespace {
// The thin progress bar of the tip card.
class VocabularyGuideBar : public QWidget {
public:
    explicit VocabularyGuideBar(VocabularyGuideTip *tip) : m_tip(tip) { setFixedHeight(4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VocabularyPalette::track(DesignTokens::isDark()));
        p.drawRoundedRect(rect(), 2, 2);
        p.setBrush(DesignTokens::primary());
        // A bar 280 wide on step 2 of 7 is filled to 80.
        p.drawRoundedRect(QRectF(0, 0, width() * m_tip->progress, height()), 2, 2);
    }

private:
    // Not owned. The bar lives inside this card, so the card exists whenever the bar paints.
    VocabularyGuideTip *m_tip;
};
} // namespace

// The list order is the order of the tour. A targetKey must match one of the names compared in
// _updateHighlightPosition, otherwise no target is found and the opening stays where it was. A
// tabIndex picks the entry in both allLearningModes and the provider's tabKeys, so those orders
// have to agree with the texts here.
const QList<GuideStep> &VocabularyGuideOverlay::steps()
{
    static const QList<GuideStep> all{
        { QStringLiteral("四种学习模式"), QStringLiteral("点击下方按钮切换不同学习模式，每种模式都有独特的学习方式"),
            QStringLiteral("learningModeTabs"), std::nullopt },
        { QStringLiteral("传统学习模式"),
            QStringLiteral("点击切换到此模式。经典四选一测试，通过选择题巩固词汇记忆，适合需要反复练习的学习者"),
            QStringLiteral("learningModeTabs"), 0 },
        { QStringLiteral("单词闪卡模式"),
            QStringLiteral("点击切换到此模式。快速翻看单词卡片，高效记忆，适合碎片时间学习和快速复习"),
            QStringLiteral("learningModeTabs"), 1 },
        { QStringLiteral("句子闪卡模式"),
            QStringLiteral("点击切换到此模式。通过完整句子学习单词，在真实语境中理解词汇用法，提升实际应用能力"),
            QStringLiteral("learningModeTabs"), 2 },
        { QStringLiteral("渐进式学习模式"),
            QStringLiteral("点击切换到此模式。智能系统规划学习，先学后答再复习，循序渐进提升俄语水平"),
            QStringLiteral("learningModeTabs"), 3 },
        { QStringLiteral("添加更多词书"),
            QStringLiteral("点击右上角 + 号按钮，可以前往词书商店浏览并添加感兴趣的词书到学习计划"),
            QStringLiteral("addBookButton"), std::nullopt },
        { QStringLiteral("学习设置"),
            QStringLiteral(
                "点击设置按钮可以调整每日学习目标数量和单词发音设置。如果发音不准确或语速过快，可以在这里调整"),
            QStringLiteral("settingsButton"), std::nullopt },
    };
    return all;
}

IconName VocabularyGuideOverlay::tipIcon(const GuideStep &step)
{
    // Steps for a single tab show that mode's icon. The opening step has no tabIndex and shares
    // the plus icon with the step about adding books.
    if (step.tabIndex && *step.tabIndex >= 0 && *step.tabIndex < 4)
        return LearningModeTabs::iconFor(allLearningModes().at(*step.tabIndex));
    return step.targetKey == QStringLiteral("settingsButton") ? Icons::settings : Icons::add_circle_outline;
}

int VocabularyGuideOverlay::_getHighlightPadding(int width)
{
    return _isDesktop(width) ? 8 : _isTablet(width) ? 6 : 4;
}

// Zero means no cap, which placeTip tests before it applies the limit.
int VocabularyGuideOverlay::tipMaxWidth(int width)
{
    return _isDesktop(width) ? 600 : _isTablet(width) ? 500 : 0;
}

int VocabularyGuideOverlay::tipSideMargin(int width)
{
    return _isDesktop(width) ? 40 : _isTablet(width) ? 30 : 20;
}

// Estimates a tab's place inside the tabs card from fixed insets, for when the tab itself cannot
// be measured. With a card 392 wide at (0, 0), each quarter is (392 - 32) / 4 = 90, so tab 2
// starts at 16 + 180 + 4 = 200, is 82 wide and lies 64 below the top. The insets must follow the
// layout of the tabs card.
QRect VocabularyGuideOverlay::computedTabRect(const QRect &card, int tabIndex)
{
    const double w = (card.width() - 32) / 4.0;
    return QRect(int(card.left() + 16 + tabIndex * w + 4), card.top() + 16 + 48, int(w - 8), 75);
}

VocabularyGuideOverlay::VocabularyGuideOverlay(KeysProvider keys, std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent), m_keys(std::move(keys)), m_onComplete(std::move(onComplete))
{
    setObjectName(QStringLiteral("VocabularyGuideOverlay"));
    _slideController = new QVariantAnimation(this);
    _slideController->setDuration(slideMs);
    _slideController->setEasingCurve(QEasingCurve::OutCubic);
    _slideController->setStartValue(0.0);
    _slideController->setEndValue(1.0);
    // Every animation frame places the card anew, which makes placeTip the single spot that turns
    // the slide value into a position.
    connect(_slideController, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _slideAnimation = v.toDouble();
        placeTip();
    });
    // The card must exist before the first slide, because placeTip returns early without it.
    _buildFloatingTip();
    _slideAnimation = 0;
    slide(true, {});
    measureSoon();
}

VocabularyGuideOverlay::~VocabularyGuideOverlay() = default;

// The conversion to QWidget needs the complete class, so this body has to stay below the
// definition of VocabularyGuideTip.
QWidget *VocabularyGuideOverlay::tipCard() const
{
    return m_tip;
}

// Empty until a first measurement succeeds; paintEvent then dims the whole page without an
// opening.
std::optional<QRect> VocabularyGuideOverlay::highlight() const
{
    if (!_highlightPosition || !_highlightSize)
        return std::nullopt;
    return QRect(*_highlightPosition, *_highlightSize);
}

// Waits one turn of the event loop and then 100 on the framework clock, so that pending layout
// work can settle before positions are read. The overlay may be destroyed during either wait,
// hence the guarded pointer.
void VocabularyGuideOverlay::measureSoon()
{
    QPointer<VocabularyGuideOverlay> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            fw::Clock::instance().singleShot(100, self, [self] {
                if (self)
                    self->_updateHighlightPosition();
            });
    });
}

void VocabularyGuideOverlay::_updateHighlightPosition()
{
    const GuideStep &step = steps().at(_currentStep);
    // The provider is asked at each measurement, so widgets that the page has rebuilt since the
    // last step are picked up.
    const Keys keys = m_keys ? m_keys() : Keys{};
    QWidget *target = nullptr;
    if (step.targetKey == QStringLiteral("learningModeTabs"))
        target = keys.learningModeTabsKey;
    else if (step.targetKey == QStringLiteral("bookCard"))
        target = keys.bookCardKey;
    else if (step.targetKey == QStringLiteral("addBookButton"))
        target = keys.addBookButtonKey;
    else if (step.targetKey == QStringLiteral("settingsButton"))
        target = keys.settingsButtonKey;
    QWidget *host = parentWidget();
    // An unusable target leaves the previous opening in place instead of clearing it.
    if (!target || !host || !target->isVisible() || target->width() <= 0) {
        guideConsole(QStringLiteral("步骤 %1 目标不可见，保持上一个位置").arg(_currentStep + 1));
        return;
    }
    // The rectangle is in the parent's coordinates, and paintEvent uses it unchanged. The overlay
    // must therefore sit at the parent's origin, and mapTo requires the parent to be an ancestor
    // of the target.
    QRect rect(target->mapTo(host, QPoint(0, 0)), target->size());
    const QRect card = rect;
    if (step.tabIndex && step.targetKey == QStringLiteral("learningModeTabs")) {
        const int i = *step.tabIndex;
        if (i < keys.tabKeys.size() && keys.tabKeys[i] && keys.tabKeys[i]->isVisible() && keys.tabKeys[i]->width() > 0)
            rect = QRect(keys.tabKeys[i]->mapTo(host, QPoint(0, 0)), keys.tabKeys[i]->size());
        // Still equal to the card means that the tab gave no rectangle of its own, so the estimate
        // takes over. Otherwise the whole row of tabs would be opened up.
        if (rect == card)
            rect = computedTabRect(card, i);
    }
    _highlightPosition = rect.topLeft();
    _highlightSize = rect.size();
    const int w = window() ? window()->width() : width();
    guideConsole(QStringLiteral("%1: %2, desktop=%3, tablet=%4, width=%5")
                     .arg(step.targetKey, guideRectText(rect))
                     .arg(_isDesktop(w))
                     .arg(_isTablet(w))
                     .arg(w));
    update();
}

// Creates the card with empty texts; placeTip fills them for the current step. Theme colours are
// taken here once, and placeTip refreshes just those of the title and description.
void VocabularyGuideOverlay::_buildFloatingTip()
{
    const bool dark = DesignTokens::isDark();
    m_tip = new VocabularyGuideTip(this);
    auto *column = new QVBoxLayout(m_tip);
    column->setContentsMargins(18, 18, 18, 16);
    column->setSpacing(14);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_tip->icon = new GlyphIcon(Icons::add_circle_outline, 24, VocabularyPalette::white());
    VocabularyPanel *tile = vocabularyIconTile(44, m_tip->icon);
    tile->setGradient({ DesignTokens::primary(), DesignTokens::secondary() }, { 0, 0 }, { 1, 1 });
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_tip->title = vocabularyLabel(QString(), 16, DesignTokens::mainText(dark), QFont::Bold);
    m_tip->title->setObjectName(QStringLiteral("guideTitle"));
    m_tip->description = vocabularyLabel(QString(), 13, DesignTokens::secondaryText(dark));
    m_tip->description->setWordWrap(true);
    texts->addWidget(m_tip->title);
    texts->addWidget(m_tip->description);
    row->addLayout(texts, 1);
    column->addLayout(row);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    m_tip->bar = new VocabularyGuideBar(m_tip);
    controls->addWidget(m_tip->bar, 1, Qt::AlignVCenter);
    auto *pill = new VocabularyPanel;
    pill->setFill(vocabularyAlpha(DesignTokens::primary(), 0.12));
    pill->setRadius(10);
    auto *pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(8, 2, 8, 2);
    m_tip->counter = vocabularyLabel(QString(), 12, DesignTokens::primary(), QFont::DemiBold);
    m_tip->counter->setObjectName(QStringLiteral("guideCounter"));
    pillLayout->addWidget(m_tip->counter);
    controls->addWidget(pill);
    m_tip->skip = new VocabularyPanel;
    m_tip->skip->setObjectName(QStringLiteral("guideSkip"));
    auto *skipLayout = new QHBoxLayout(m_tip->skip);
    skipLayout->setContentsMargins(6, 6, 6, 6);
    skipLayout->addWidget(vocabularyLabel(QStringLiteral("跳过引导"), 13, DesignTokens::secondaryText(dark)));
    m_tip->skip->setOnTap([this] { _skipGuide(); });
    controls->addWidget(m_tip->skip);
    m_tip->next = vocabularyButton({}, QString(), true, [this] { _nextStep(); });
    m_tip->next->setObjectName(QStringLiteral("guideNext"));
    m_tip->next->setFixedHeight(36);
    m_tip->next->setMinimumWidth(84);
    controls->addWidget(m_tip->next);
    column->addLayout(controls);
}

// Brings the card in line with _currentStep and _slideAnimation. It runs on each frame and on each
// resize, so it must stay cheap and repeatable; the costly backdrop grab is held back by
// m_refreshBackdrop.
void VocabularyGuideOverlay::placeTip()
{
    if (!m_tip)
        return;
    const GuideStep &step = steps().at(_currentStep);
    const bool dark = DesignTokens::isDark();
    setVocabularyLabelColour(m_tip->title, DesignTokens::mainText(dark));
    setVocabularyLabelColour(m_tip->description, DesignTokens::secondaryText(dark));
    m_tip->title->setText(step.title);
    m_tip->description->setText(step.description);
    m_tip->icon->setGlyph(tipIcon(step));
    m_tip->counter->setText(QStringLiteral("%1/%2").arg(_currentStep + 1).arg(steps().size()));
    // The label is found by its object name, so the button must contain a label named "caption".
    m_tip->next->findChild<QLabel *>(QStringLiteral("caption"))
        ->setText(_currentStep == steps().size() - 1 ? QStringLiteral("开始") : QStringLiteral("下一步"));
    m_tip->progress = double(_currentStep + 1) / steps().size();
    m_tip->bar->update();

    // The window's width selects the margin and cap, while the overlay's own width gives the
    // space. With margin 40 and cap 600, an overlay 1200 wide leaves 1120 and the card becomes
    // 600. With margin 20 and no cap, 360 gives 320.
    const int w = window() ? window()->width() : width();
    const int margin = tipSideMargin(w);
    int tipWidth = width() - 2 * margin;
    if (tipMaxWidth(w) > 0)
        tipWidth = qMin(tipWidth, tipMaxWidth(w));
    m_tip->setFixedWidth(qMax(200, tipWidth));
    m_tip->adjustSize();
    // The wrapped description makes the height depend on the width, so the width is fixed first.
    // sizeHint serves when the layout reports no such dependency.
    const int h = m_tip->heightForWidth(m_tip->width()) > 0 ? m_tip->heightForWidth(m_tip->width())
                                                            : m_tip->sizeHint().height();
    const int restingTop = height() - h - 24;
    // At slide value 0 the card's top is exactly at the bottom edge, and at 1 it rests 24 above
    // it. With height 800 and h 150 it moves from 800 to 626.
    const int top = restingTop + int((1 - _slideAnimation) * (h + 24));
    m_tip->setGeometry((width() - m_tip->width()) / 2, top, m_tip->width(), h);
    // The grab uses the resting place, not the current one, so the blur fits the card once it has
    // arrived.
    if (m_refreshBackdrop)
        grabBackdrop(QRect((width() - m_tip->width()) / 2, restingTop, m_tip->width(), h));
}

void VocabularyGuideOverlay::grabBackdrop(const QRect &area)
{
    // Frosted: the page behind the card's resting place, blurred once per step.
    m_refreshBackdrop = false;
    if (QWidget *host = parentWidget()) {
        // Cut to the parent's bounds, so an area wholly outside them is skipped.
        const QRect behind = area & host->rect();
        if (!behind.isEmpty() && isVisible()) {
            // The overlay is a child of the widget being grabbed. It hides itself for the grab, or
            // its own dimming and card would end up in the backdrop.
            setVisible(false);
            const QImage grabbed = host->grab(behind).toImage();
            setVisible(true);
            m_tip->setBackdrop(ImageBlur::gaussian(grabbed, 12));
        }
    }
}

void VocabularyGuideOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The old backdrop no longer matches the new size, so placeTip must grab again.
    m_refreshBackdrop = true;
    placeTip();
}

// Starts the card moving in or out and runs `then` when that movement reaches its end. An empty
// `then` is allowed.
void VocabularyGuideOverlay::slide(bool in, std::function<void()> then)
{
    // stop does not emit finished, and the disconnect drops the callback of an interrupted slide,
    // so that callback will not run. A skip during a step's slide-out thus replaces the advance
    // with the completion.
    _slideController->stop();
    disconnect(_slideController, &QVariantAnimation::finished, this, nullptr);
    _slideController->setDirection(in ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    _slideController->setCurrentTime(in ? int(_slideAnimation * slideMs) : int(_slideAnimation * slideMs));
    if (then)
        connect(
            _slideController, &QVariantAnimation::finished, this, [then] { then(); }, Qt::SingleShotConnection);
    _slideController->start();
}

void VocabularyGuideOverlay::_nextStep()
{
    if (m_completing)
        return;
    if (_currentStep >= steps().size() - 1) {
        _completeGuide();
        return;
    }
    // Only a slide-out that runs to its end advances, so a quick double tap moves one step.
    QPointer<VocabularyGuideOverlay> self(this);
    // A second tap during the slide-out replaces this callback with an equal one, so the index
    // rises once. The index changes while the card is below the edge, which hides the change of
    // text. The old opening stays until measureSoon has run.
    slide(false, [self] {
        if (!self)
            return;
        ++self->_currentStep;
        self->m_refreshBackdrop = true;
        self->placeTip();
        self->slide(true, {});
        self->measureSoon();
    });
}

void VocabularyGuideOverlay::_skipGuide()
{
    _completeGuide();
}

// Ends the tour once. m_completing turns later taps on next or skip into no-ops, so they cannot
// replace the closing callback or store the flag twice.
void VocabularyGuideOverlay::_completeGuide()
{
    if (m_completing)
        return;
    m_completing = true;
    // The flag is sent off before the slide-out, so it does not depend on the overlay surviving
    // until the end. Without a registered SpService it is not stored, and the tour still closes.
    if (auto *prefs = fw::Container::instance().tryFind<SpService>())
        fw::fireAndForget(prefs->setBool(QStringLiteral("vocabulary_guide_completed"), true),
            QStringLiteral("VocabularyGuideOverlay.store"));
    QPointer<VocabularyGuideOverlay> self(this);
    slide(false, [self] {
        if (self && self->m_onComplete) {
            // Runs a local copy because the callback may delete the overlay, which would destroy
            // m_onComplete during its own call.
            std::function<void()> done = self->m_onComplete;
            done();
        }
    });
}

// A left release that reaches the overlay counts as "next", and accepting it keeps it from
// travelling on to the parent.
void VocabularyGuideOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        _nextStep();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void VocabularyGuideOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath mask;
    mask.addRect(rect());
    const std::optional<QRect> hole = highlight();
    QPainterPath holePath;
    if (hole) {
        // The opening is larger than the target by this padding on every side: with 8, a 300 × 100
        // target gets 316 × 116.
        const int m = _getHighlightPadding(window() ? window()->width() : width());
        holePath.addRoundedRect(QRectF(hole->adjusted(-m, -m, m, m)), 12, 12);
        mask = mask.subtracted(holePath);
    }
    p.fillPath(mask, vocabularyAlpha(VocabularyPalette::black(), 0.5));
    // Drawn after the dimming, so the light edge lies on top of it, half inside and half outside
    // the opening.
    if (hole) {
        p.setPen(QPen(vocabularyAlpha(VocabularyPalette::white(), 0.3), 2));
        p.drawPath(holePath);
    }
}
