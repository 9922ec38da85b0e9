/*
 * Shows one evaluation result as either a failure box or a score box with bars, and hides itself
 * when there is none. Both boxes are built once in the constructor; setResult stores a copy of the
 * result, picks the box and fills in the texts. The colours and bar lengths are then derived from
 * that stored copy, so a theme change can redraw them without a new result. The failure text's
 * height is fitted separately, when the text or the panel's width changes.
 */
#include "widgets/learning/follow_reading_result_panel.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/follow_reading_palette.h"
#include "widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

/// A bar 6 high whose filled part is the score out of 100 (never beyond the full width).
class FollowReadingScoreBar : public QWidget {
public:
    explicit FollowReadingScoreBar(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Out-of-range scores are clamped: 72.5 becomes 0.725, 120 becomes 1 and -5 becomes 0.
    void setValue(double score, QColor colour)
    {
        m_fraction = std::clamp(score / 100.0, 0.0, 1.0);
        m_colour = colour;
        update();
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF box = rect();
        const qreal radius = box.height() / 2;
        p.setBrush(FollowReadingPalette::barTrack(DesignTokens::isDark()));
        p.drawRoundedRect(box, radius, radius);
        // Zero has to leave before the fill is drawn, because the minimum width below would
        // otherwise show a dot for an empty score.
        if (m_fraction <= 0)
            return;
        p.setBrush(m_colour);
        // The fill is at least as wide as it is high, so its rounded ends keep their shape. On a
        // bar 200 wide a score of 1 would be 2 px and is drawn 6 px wide.
        p.drawRoundedRect(QRectF(box.left(), box.top(), std::max(box.height(), box.width() * m_fraction), box.height()),
            radius, radius);
    }

private:
    double m_fraction = 0;
    QColor m_colour;
};

namespace {
void followReadingTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

// `bars` decides here, once, which rows exist; later results change the rows' visibility and
// values but add none.
FollowReadingResultPanel::FollowReadingResultPanel(Bars bars, QWidget *parent) : QWidget(parent), m_bars(bars)
{
    setObjectName(QStringLiteral("followReadingResult"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_failure = new RoundedPanel(this);
    m_failure->setObjectName(QStringLiteral("followReadingFailure"));
    auto *failureRow = new QHBoxLayout(m_failure);
    failureRow->setContentsMargins(14, 12, 14, 12);
    failureRow->setSpacing(10);
    m_failureIcon = new GlyphIcon(Icons::error_outline, 20, FollowReadingPalette::failure(), m_failure);
    // Top alignment keeps the icon beside the first line when the failure text wraps.
    failureRow->addWidget(m_failureIcon, 0, Qt::AlignTop);
    m_failureText = new QLabel(m_failure);
    m_failureText->setObjectName(QStringLiteral("followReadingFailureText"));
    m_failureText->setWordWrap(true);
    AppFont::setScaledFont(m_failureText, 14, QFont::Medium);
    failureRow->addWidget(m_failureText, 1);
    column->addWidget(m_failure);

    m_score = new RoundedPanel(this);
    m_score->setObjectName(QStringLiteral("followReadingScore"));
    auto *scoreColumn = new QVBoxLayout(m_score);
    scoreColumn->setContentsMargins(16, 14, 16, 14);
    scoreColumn->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_scoreTitle = new QLabel(QStringLiteral("综合评分"), m_score);
    AppFont::setScaledFont(m_scoreTitle, 15, QFont::DemiBold);
    header->addWidget(m_scoreTitle);
    header->addStretch(1);
    m_badge = new RoundedPanel(m_score);
    auto *badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(12, 4, 12, 4);
    badgeRow->setSpacing(6);
    m_points = new QLabel(m_badge);
    m_points->setObjectName(QStringLiteral("followReadingPoints"));
    AppFont::setScaledFont(m_points, 18, QFont::Bold);
    badgeRow->addWidget(m_points);
    m_grade = new QLabel(m_badge);
    m_grade->setObjectName(QStringLiteral("followReadingGrade"));
    AppFont::setScaledFont(m_grade, 13, QFont::DemiBold);
    badgeRow->addWidget(m_grade);
    header->addWidget(m_badge);
    scoreColumn->addLayout(header);

    struct BarLine {
        QString title;
        // A pointer to member names the score a row stands for, so filling, colouring and listing
        // the rows can each read it from whichever result is stored.
        std::optional<double> FollowReadingResult::*score;
    };
    // Pronunciation comes first in both modes, and the object name given to m_rows[0] after the
    // loop depends on that.
    QList<BarLine> lines{ { QStringLiteral("发音准确度"), &FollowReadingResult::pronunciation } };
    if (m_bars == Bars::allFour) {
        auto *divider = new QWidget(m_score);
        // _restyle finds the divider by this name. In the single-bar mode none is made and the
        // lookup returns null.
        divider->setObjectName(QStringLiteral("followReadingDivider"));
        divider->setFixedHeight(1);
        scoreColumn->addWidget(divider);
        lines << BarLine{ QStringLiteral("流利度"), &FollowReadingResult::fluency }
              << BarLine{ QStringLiteral("完整度"), &FollowReadingResult::completeness }
              << BarLine{ QStringLiteral("韵律度"), &FollowReadingResult::prosody };
    }
    for (const BarLine &line : lines) {
        BarRow r;
        r.score = line.score;
        r.row = new QWidget(m_score);
        auto *barRow = new QHBoxLayout(r.row);
        barRow->setContentsMargins(0, 0, 0, 0);
        barRow->setSpacing(12);
        r.title = new QLabel(line.title, r.row);
        // With four rows a common minimum width lines up the left ends of the bars; a single row
        // has nothing to line up with.
        r.title->setMinimumWidth(m_bars == Bars::allFour ? 72 : 0);
        AppFont::setScaledFont(r.title, 13);
        barRow->addWidget(r.title);
        r.bar = new FollowReadingScoreBar(r.row);
        barRow->addWidget(r.bar, 1, Qt::AlignVCenter);
        r.value = new QLabel(r.row);
        // Reserves room for the number, so the bars end at the same place whether a row shows one
        // digit or two.
        r.value->setMinimumWidth(28);
        r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AppFont::setScaledFont(r.value, 13, QFont::DemiBold);
        barRow->addWidget(r.value);
        scoreColumn->addWidget(r.row);
        // The list copies pointers only; the widgets belong to m_score through their Qt parents.
        m_rows << r;
    }
    m_rows[0].value->setObjectName(QStringLiteral("followReadingPronunciation"));
    column->addWidget(m_score);

    ThemeWatch::onThemeChanged(this, [this] { _restyle(); });
    // Starts the panel hidden. It runs last because it reaches into both boxes and all rows.
    setResult(std::nullopt);
}

// The cases exclude each other: no value hides the panel, a value with hasError shows the failure
// box, any other value shows the score box.
void FollowReadingResultPanel::setResult(const std::optional<FollowReadingResult> &result)
{
    // Stored before anything else, since _restyle at the end reads the member and not the
    // argument.
    m_result = result;
    const bool failed = result && result->hasError;
    const bool scored = result && !result->hasError;
    m_failure->setVisible(failed);
    m_score->setVisible(scored);
    setVisible(result.has_value());
    if (failed) {
        m_failureText->setText(result->failureText());
        // Follows setText because the height needed depends on the new text.
        _fitFailureText();
    }
    if (scored) {
        m_points->setText(result->scoreText());
        m_grade->setText(FollowReadingResult::gradeLabel(result->grade()));
        for (const BarRow &r : m_rows) {
            const std::optional<double> score = (*result).*(r.score);
            // With four bars a row stays even when its score is missing, which keeps the layout
            // steady; the single-bar mode drops its row instead.
            r.row->setVisible(m_bars == Bars::allFour || score.has_value());
            r.value->setText(QString::number(FollowReadingResult::points(score)));
        }
    }
    _restyle();
}

void FollowReadingResultPanel::_restyle()
{
    const bool dark = DesignTokens::isDark();
    const QColor failure = FollowReadingPalette::failure();
    m_failure->setPanelStyle({ withOpacity(failure, dark ? 0.16 : 0.08), withOpacity(failure, 0.35), 1, 12, {} });
    followReadingTextColour(m_failureText, FollowReadingPalette::failureText(dark));

    // Without a result the grade is `unrated`, whose band colour is grey.
    const FollowReadingGrade grade = m_result ? m_result->grade() : FollowReadingGrade::unrated;
    // One band colour, from the overall grade, serves the badge, the panel tint and every bar, so
    // a low single score does not change the colour of its own bar.
    const QColor band = FollowReadingPalette::band(grade);
    const QColor bandText = FollowReadingPalette::bandText(grade, dark);
    m_score->setPanelStyle({ withOpacity(band, dark ? 0.14 : 0.08), withOpacity(band, 0.3), 1, 14, {} });
    m_badge->setPanelStyle({ withOpacity(band, dark ? 0.28 : 0.16), Qt::transparent, 0, 14, {} });
    followReadingTextColour(m_scoreTitle, DesignTokens::mainText(dark));
    followReadingTextColour(m_points, bandText);
    followReadingTextColour(m_grade, bandText);
    // HexArgb writes the alpha into the colour name; the default format would drop it and draw the
    // divider opaque.
    if (auto *divider = m_score->findChild<QWidget *>(QStringLiteral("followReadingDivider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(withOpacity(band, 0.3).name(QColor::HexArgb)));
    for (const BarRow &r : m_rows) {
        followReadingTextColour(r.title, DesignTokens::secondaryText(dark));
        followReadingTextColour(r.value, bandText);
        // The bars get their length here rather than in setResult. A missing score counts as 0 and
        // leaves the bare track.
        const std::optional<double> score = m_result ? (*m_result).*(r.score) : std::nullopt;
        r.bar->setValue(score.value_or(0), band);
    }
}

QList<QPair<QString, int>> FollowReadingResultPanel::shownBars() const
{
    QList<QPair<QString, int>> out;
    // The rows keep their earlier visibility while a failure or no result is stored, so they must
    // not be consulted then.
    if (!m_result || m_result->hasError)
        return out;
    for (const BarRow &r : m_rows)
        if (!r.row->isHidden())
            out.append({ r.title->text(), FollowReadingResult::points((*m_result).*(r.score)) });
    return out;
}

// A new width changes where the failure text wraps, so its height is worked out again.
void FollowReadingResultPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _fitFailureText();
}

void FollowReadingResultPanel::_fitFailureText()
{
    // The enclosing columns do not ask for height-for-width, so the wrapped text claims its
    // height as a minimum (box margins, icon and gap taken off the width).
    const int textWidth = std::max(40, width() - 14 - 14 - 20 - 10);
    // A panel 400 wide leaves 400 - 58 = 342 for the text, and a very narrow one is treated as
    // having 40. heightForWidth can return -1 for no preference, which is raised to 0.
    m_failureText->setMinimumHeight(std::max(0, m_failureText->heightForWidth(textWidth)));
}
