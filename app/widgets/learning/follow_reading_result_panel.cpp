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
        if (m_fraction <= 0)
            return;
        p.setBrush(m_colour);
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

FollowReadingResultPanel::FollowReadingResultPanel(QWidget *parent) : QWidget(parent)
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

    m_pronunciationRow = new QWidget(m_score);
    auto *barRow = new QHBoxLayout(m_pronunciationRow);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(12);
    m_pronunciationTitle = new QLabel(QStringLiteral("发音准确度"), m_pronunciationRow);
    AppFont::setScaledFont(m_pronunciationTitle, 13);
    barRow->addWidget(m_pronunciationTitle);
    m_bar = new FollowReadingScoreBar(m_pronunciationRow);
    barRow->addWidget(m_bar, 1, Qt::AlignVCenter);
    m_pronunciationValue = new QLabel(m_pronunciationRow);
    m_pronunciationValue->setObjectName(QStringLiteral("followReadingPronunciation"));
    m_pronunciationValue->setMinimumWidth(28);
    m_pronunciationValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppFont::setScaledFont(m_pronunciationValue, 13, QFont::DemiBold);
    barRow->addWidget(m_pronunciationValue);
    scoreColumn->addWidget(m_pronunciationRow);
    column->addWidget(m_score);

    ThemeWatch::onThemeChanged(this, [this] { _restyle(); });
    setResult(std::nullopt);
}

void FollowReadingResultPanel::setResult(const std::optional<FollowReadingResult> &result)
{
    m_result = result;
    const bool failed = result && result->hasError;
    const bool scored = result && !result->hasError;
    m_failure->setVisible(failed);
    m_score->setVisible(scored);
    setVisible(result.has_value());
    if (failed) {
        m_failureText->setText(result->failureText());
        _fitFailureText();
    }
    if (scored) {
        m_points->setText(result->scoreText());
        m_grade->setText(FollowReadingResult::gradeLabel(result->grade()));
        m_pronunciationRow->setVisible(result->pronunciation.has_value());
        if (result->pronunciation)
            m_pronunciationValue->setText(QString::number(FollowReadingResult::points(result->pronunciation)));
    }
    _restyle();
}

void FollowReadingResultPanel::_restyle()
{
    const bool dark = DesignTokens::isDark();
    const QColor failure = FollowReadingPalette::failure();
    m_failure->setPanelStyle({ withOpacity(failure, dark ? 0.16 : 0.08), withOpacity(failure, 0.35), 1, 12, {} });
    followReadingTextColour(m_failureText, FollowReadingPalette::failureText(dark));

    const FollowReadingGrade grade = m_result ? m_result->grade() : FollowReadingGrade::unrated;
    const QColor band = FollowReadingPalette::band(grade);
    const QColor bandText = FollowReadingPalette::bandText(grade, dark);
    m_score->setPanelStyle({ withOpacity(band, dark ? 0.14 : 0.08), withOpacity(band, 0.3), 1, 14, {} });
    m_badge->setPanelStyle({ withOpacity(band, dark ? 0.28 : 0.16), Qt::transparent, 0, 14, {} });
    followReadingTextColour(m_scoreTitle, DesignTokens::mainText(dark));
    followReadingTextColour(m_points, bandText);
    followReadingTextColour(m_grade, bandText);
    followReadingTextColour(m_pronunciationTitle, DesignTokens::secondaryText(dark));
    followReadingTextColour(m_pronunciationValue, bandText);
    if (m_result && m_result->pronunciation)
        m_bar->setValue(*m_result->pronunciation, band);
    m_bar->update();
}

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
    m_failureText->setMinimumHeight(std::max(0, m_failureText->heightForWidth(textWidth)));
}
