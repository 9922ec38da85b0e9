/*
 * Builds the two cards of the walkman page, one showing the current word and one showing the play
 * position, and keeps both in step with the shared WalkmanController. Each card looks the
 * controller up once, binds a callback to the observables it depends on, and also calls that
 * callback itself at the end of its constructor. The word card throws its contents away and lays
 * them out again on each callback, since its parts vary with the word. The progress card builds
 * its widgets once and afterwards only changes their text, value and visibility. Both still
 * construct without a controller, the word card then collapsing to zero height.
 */
#include "modules/walkman/views/walkman_cards.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/handwriting_fonts.h"
#include "design/icons.h"
#include "framework/container.h"
#include "modules/walkman/views/walkman_style.h"
#include "modules/walkman/views/walkman_text.h"
#include "modules/walkman/walkman_controller.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRawFont>
#include <QVBoxLayout>

namespace {

// The handwriting face has no IPA letters (ʲ, ə, ˈ …); a face that lacks one would draw it from a
// fallback with other metrics, and the letters run into each other. Such a text takes the app's
// text face, which has them all.
QStringList pronunciationFamilies(const QFont &base, const QString &text)
{
    // Works on a copy of the base font, so size and weight are kept and only the family is swapped
    // for the test.
    QFont handwriting = base;
    handwriting.setFamilies({ HandwritingFonts::family(QStringLiteral("MarckScript")) });
    // QRawFont stands for one physical face without font merging, so a missing letter shows up
    // here instead of being covered by a fallback. An invalid raw font counts as not covered and
    // leads to the app's families.
    const QRawFont raw = QRawFont::fromFont(handwriting);
    bool covered = raw.isValid();
    // Goes through whole code points, so a character stored as a surrogate pair is tested once as
    // a unit. One missing letter decides for the whole text, which keeps a pronunciation from
    // mixing two faces.
    for (const uint c : text.toUcs4()) {
        if (!covered)
            break;
        covered = QChar::isSpace(c) || raw.supportsCharacter(c);
    }
    return covered ? handwriting.families() : AppFont::families();
}

// Returns a label without a parent; the layout it is added to gives it one. Scaled contents fit
// the pixmap into the px square whatever its own pixel size is.
QLabel *cardIcon(IconName name, int px, const QColor &colour)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcon::pixmap(name, px, colour, 2.0));
    label->setFixedSize(px, px);
    label->setScaledContents(true);
    return label;
}

// The look shared by both cards, which differ only in corner radius: 32 for the word, 24 for the
// progress.
RoundedPanel::Style cardStyle(bool dark, qreal radius)
{
    RoundedPanel::Style s;
    s.fill = WalkmanStyle::withAlpha(DesignTokens::cardColor(dark), dark ? 0.85 : 0.92);
    s.border = DesignTokens::getThemeBorderColor(dark);
    s.borderWidth = 1;
    s.radius = radius;
    s.shadows = DesignTokens::getDynamicShadow(dark);
    return s;
}

// A rounded bar whose filled share is set from outside.
class ProgressTrack : public QWidget {
public:
    ProgressTrack(int height, bool dark) : m_dark(dark) { setFixedHeight(height); }
    void setValue(qreal v)
    {
        // Clamping here lets paintEvent rely on a share between 0 and 1.
        m_value = qBound(0.0, v, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(WalkmanStyle::withAlpha(DesignTokens::primary(), m_dark ? 0.18 : 0.12));
        p.drawRoundedRect(rect(), r, r);
        // Needed before the minimum width below, which would otherwise paint a dot at zero
        // progress.
        if (m_value <= 0)
            return;
        // The gradient spans the whole track, not the filled part, so the second colour is reached
        // only as the bar nears its full width.
        QLinearGradient fill(0, 0, width(), 0);
        fill.setColorAt(0, DesignTokens::primary());
        fill.setColorAt(1, DesignTokens::secondary());
        p.setBrush(fill);
        // The fill is at least as wide as it is high, so its round ends keep their shape. On a
        // track 200 wide and 8 high, a share of 0.01 gives 2 and is widened to 8, while 0.15 gives
        // 30.
        p.drawRoundedRect(QRectF(0, 0, qMax<qreal>(height(), width() * m_value), height()), r, r);
    }

private:
    bool m_dark;
    qreal m_value = 0;
};

} // namespace

// ---- WordInfo -------------------------------------------------------------------------------

WordInfo::WordInfo(bool large, std::function<void()> onTap, QWidget *parent)
    : RoundedPanel(parent), m_controller(fw::Container::instance().tryFind<WalkmanController>()), m_large(large),
      m_dark(DesignTokens::isDark()), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("wordInfo"));
    setCursor(Qt::PointingHandCursor);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 22, 24, 22);
    m_column->setSpacing(10);
    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);
    if (m_controller) {
        // The first opacity is set directly, so a card created with details hidden doesn't fade
        // out on opening.
        m_opacity->setOpacity(m_controller->config().showWordInfo ? 1.0 : 0.0);
        // Only a new word list or index rebuilds the contents. A settings change goes through the
        // fade below and leaves the widgets alone.
        fw::bindView(
            this, { m_controller->words.notifier(), m_controller->currentIndex.notifier() }, [this] { _rebuild(); });
        // No start value is given, so the fade begins at the opacity of that moment, and switching
        // back halfway continues without a jump. The animation deletes itself once stopped, so
        // repeated changes don't pile up objects.
        fw::ever(m_controller->configObservable(), this, [this](const WalkmanConfig &c) {
            auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
            fade->setDuration(200);
            fade->setEndValue(c.showWordInfo ? 1.0 : 0.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
    // Also covers the case without a controller, where nothing is bound and this is the only call.
    _rebuild();
}

// Empties the column and fills it again from the controller's current word. Safe to repeat,
// because the layout, the opacity effect and the bindings belong to the card and outlive each
// round.
void WordInfo::_rebuild()
{
    // takeAt hands over the layout item but not its widget, so both are released. The widget goes
    // through deleteLater because a rebuild may run while one of them is still handling an event.
    // Only widgets are added directly to the column; nested layouts sit inside the chip and the
    // example box and go with them.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // These pointers double as presence flags for the accessors and the tap handler, so they must
    // be cleared before the early return below.
    m_word = m_pronunciation = nullptr;
    m_example = nullptr;
    const std::optional<WalkmanWord> word = m_controller ? m_controller->currentWord() : std::nullopt;
    if (!word) {
        setPanelStyle({});
        setFixedHeight(0);
        return;
    }
    // Undoes setFixedHeight(0) from an earlier round without a word, which had pinned both the
    // minimum and the maximum.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setPanelStyle(cardStyle(m_dark, 32));
    const QColor primary = DesignTokens::primary();
    const QColor muted = DesignTokens::secondaryText(m_dark);

    auto *chip = new RoundedPanel;
    RoundedPanel::Style chipStyle;
    chipStyle.fill = WalkmanStyle::withAlpha(primary, 0.12);
    chipStyle.radius = 12;
    chip->setPanelStyle(chipStyle);
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 4, 12, 4);
    chipRow->setSpacing(4);
    chipRow->addWidget(cardIcon(Icons::touch_app, 14, primary));
    chipRow->addWidget(
        walkmanText(QStringLiteral("点击查看详情"), 12, QFont::DemiBold, primary, Qt::AlignCenter, true));
    m_column->addWidget(chip, 0, Qt::AlignHCenter);

    m_word = walkmanText(word->word, m_large ? 48 : 40, QFont::Bold, primary, Qt::AlignCenter, true);
    m_word->setObjectName(QStringLiteral("wordText"));
    QFont wf = m_word->font();
    wf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_word->setFont(wf);
    m_column->addWidget(m_word);

    // A missing pronunciation and an empty one are treated alike: no label is made and the pointer
    // stays null. The example and its translation follow the same rule.
    const QString pronunciation = word->pronunciation.value_or(QString());
    if (!pronunciation.isEmpty()) {
        // Comes before the family is looked up and tested in pronunciationFamilies.
        HandwritingFonts::ensureRegistered();
        m_pronunciation = walkmanText(QStringLiteral("[") + pronunciation + QStringLiteral("]"), m_large ? 18 : 16,
            QFont::Normal, muted, Qt::AlignCenter, true);
        QFont pf = m_pronunciation->font();
        pf.setFamilies(pronunciationFamilies(pf, pronunciation));
        m_pronunciation->setFont(pf);
        m_pronunciation->setObjectName(QStringLiteral("pronunciationText"));
        m_column->addWidget(m_pronunciation);
    }
    m_column->addWidget(walkmanText(
        word->translation, m_large ? 24 : 20, QFont::DemiBold, DesignTokens::mainText(m_dark), Qt::AlignCenter, true));

    const QString example = word->examples.value_or(QString());
    if (!example.isEmpty()) {
        auto *box = new RoundedPanel;
        box->setObjectName(QStringLiteral("exampleBox"));
        RoundedPanel::Style boxStyle;
        boxStyle.fill = WalkmanStyle::withAlpha(DesignTokens::secondary(), m_dark ? 0.14 : 0.08);
        boxStyle.radius = 18;
        box->setPanelStyle(boxStyle);
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(16, 12, 16, 12);
        col->setSpacing(6);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(cardIcon(Icons::format_quote, 18, DesignTokens::secondary()));
        head->addWidget(walkmanText(QStringLiteral("例句"), 14, QFont::Bold, DesignTokens::secondary(),
            Qt::AlignLeft | Qt::AlignVCenter, true));
        head->addStretch(1);
        col->addLayout(head);
        col->addWidget(walkmanText(
            example, m_large ? 18 : 16, QFont::Normal, DesignTokens::mainText(m_dark), Qt::AlignLeft, true));
        // Shown only inside the example box, so a translation without an example doesn't appear.
        const QString translation = word->exampleTranslation.value_or(QString());
        if (!translation.isEmpty())
            col->addWidget(walkmanText(translation, m_large ? 15 : 14, QFont::Normal, muted, Qt::AlignLeft, true));
        m_column->addWidget(box);
        m_example = box;
    }
}

QString WordInfo::shownWord() const
{
    return m_word ? m_word->text() : QString();
}

bool WordInfo::hasExample() const
{
    return m_example != nullptr;
}

bool WordInfo::hasPronunciation() const
{
    return m_pronunciation != nullptr;
}

// The value a fade ends at, not the one on screen while it is running.
qreal WordInfo::targetOpacity() const
{
    return m_controller && m_controller->config().showWordInfo ? 1.0 : 0.0;
}

void WordInfo::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the card and released outside doesn't count as a tap. The check on
    // m_word ignores taps without a current word, and the one on m_onTap avoids calling an empty
    // std::function, which would throw.
    if (event->button() == Qt::LeftButton && m_word && m_onTap && rect().contains(event->position().toPoint()))
        m_onTap();
}

// ---- WalkmanProgress ------------------------------------------------------------------------

WalkmanProgress::WalkmanProgress(bool large, QWidget *parent)
    : RoundedPanel(parent), m_controller(fw::Container::instance().tryFind<WalkmanController>()), m_large(large),
      m_dark(DesignTokens::isDark())
{
    setObjectName(QStringLiteral("walkmanProgress"));
    setPanelStyle(cardStyle(m_dark, 24));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    const QColor primary = DesignTokens::primary();
    const QColor secondary = DesignTokens::secondary();

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(cardIcon(Icons::featured_play_list, 20, primary));
    header->addWidget(walkmanText(QStringLiteral("播放进度"), 15, QFont::DemiBold, DesignTokens::mainText(m_dark),
        Qt::AlignLeft | Qt::AlignVCenter, true));
    header->addStretch(1);
    auto *badge = new RoundedPanel;
    RoundedPanel::Style badgeStyle;
    badgeStyle.fill = WalkmanStyle::withAlpha(primary, 0.12);
    badgeStyle.radius = 12;
    badge->setPanelStyle(badgeStyle);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(12, 4, 12, 4);
    // Created empty, like the repeat text further down; _refresh fills both.
    m_position = walkmanText(QString(), 14, QFont::Bold, primary, Qt::AlignCenter, true);
    m_position->setObjectName(QStringLiteral("positionText"));
    badgeRow->addWidget(m_position);
    header->addWidget(badge);
    column->addLayout(header);

    m_bar = new ProgressTrack(m_large ? 10 : 8, m_dark);
    column->addWidget(m_bar);

    auto *repeatRow = new RoundedPanel;
    RoundedPanel::Style repeatStyle;
    repeatStyle.fill = WalkmanStyle::withAlpha(secondary, 0.10);
    repeatStyle.radius = 14;
    repeatRow->setPanelStyle(repeatStyle);
    auto *row = new QHBoxLayout(repeatRow);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(cardIcon(Icons::repeat, 18, secondary));
    row->addWidget(walkmanText(QStringLiteral("单词重复"), 13, QFont::Medium, DesignTokens::mainText(m_dark),
        Qt::AlignLeft | Qt::AlignVCenter, true));
    row->addStretch(1);
    m_repeat = walkmanText(QString(), 14, QFont::Bold, secondary, Qt::AlignCenter, true);
    row->addWidget(m_repeat);
    column->addWidget(repeatRow);
    m_repeatRow = repeatRow;

    // Everything _refresh reads can change on its own, the repeat count through the settings, so
    // each source is bound. The widgets above must exist by now, since _refresh uses them
    // unchecked.
    if (m_controller)
        fw::bindView(this,
            { m_controller->words.notifier(), m_controller->currentIndex.notifier(),
                m_controller->currentRepeat.notifier(), m_controller->playbackState.notifier(),
                m_controller->configObservable().notifier() },
            [this] { _refresh(); });
    _refresh();
}

void WalkmanProgress::_refresh()
{
    const int index = m_controller ? m_controller->currentPlayOrderIndex() : 0;
    const int total = m_controller ? m_controller->currentPlayOrderTotal() : 0;
    // The index counts from 0 and the text from 1: index 2 of 20 reads "3 / 20" and fills 3 / 20 =
    // 0.15 of the bar.
    m_position->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(total));
    // An empty list gives 0 instead of a division by zero, and qMin holds the share at 1 should
    // the index lie past the total.
    m_value = total > 0 ? qMin(1.0, qreal(index + 1) / total) : 0.0;
    // The header knows the bar only as a QWidget, because its class is local to this source. The
    // cast holds as long as the constructor stores a ProgressTrack there.
    static_cast<ProgressTrack *>(m_bar)->setValue(m_value);
    const int repeatCount = m_controller ? m_controller->config().repeatCount : 1;
    m_repeatRow->setVisible(repeatCount > 1);
    // Also counted from 0: with three repetitions the first pass reads "1 / 3". With a count of 1
    // the text is still set, but its row is hidden.
    m_repeat->setText(
        QStringLiteral("%1 / %2").arg((m_controller ? m_controller->currentRepeat.value() : 0) + 1).arg(repeatCount));
}

QString WalkmanProgress::positionText() const
{
    return m_position->text();
}

QString WalkmanProgress::repeatText() const
{
    // isVisibleTo asks whether the row would show if this card did, so the answer is right even
    // before the window is shown, when isVisible would be false.
    return m_repeatRow->isVisibleTo(this) ? m_repeat->text() : QString();
}
