/*
 * Shows a word count that grows with an outside progress value above a fixed caption, on a rounded
 * card it paints itself. The card runs no timer: its owner calls setStats repeatedly, and the
 * number stays at "0" until the first call.
 */
#include "modules/learning_run/completion/learning_stats_card.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "modules/learning_run/completion/completion_palette.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

// A negative total is raised to 0 here, so setStats can multiply without ever showing a negative
// count.
LearningStatsCard::LearningStatsCard(int totalWords, QWidget *parent)
    : QWidget(parent), m_totalWords(std::max(0, totalWords))
{
    const bool dark = DesignTokens::isDark();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 14);
    layout->setSpacing(2);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("statsCount"));
    m_count->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(m_count, 34, QFont::Bold);
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, DesignTokens::primary());
    m_count->setPalette(countPalette);
    auto *label = new QLabel(QStringLiteral("本次学习单词"), this);
    label->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(label, 14);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, DesignTokens::secondaryText(dark));
    label->setPalette(labelPalette);
    layout->addWidget(m_count);
    layout->addWidget(label);
}

void LearningStatsCard::setStats(double stats)
{
    // Clamping keeps the count within 0 and the total, and the cast drops the fraction: with 25
    // words, 0.5 gives 12 and 0.99 gives 24, so 25 appears only at 1.
    const int shown = int(std::clamp(stats, 0.0, 1.0) * m_totalWords);
    const QString text = QString::number(shown);
    // Many animation steps give the same whole number; skipping them avoids needless label
    // updates.
    if (m_count->text() != text)
        m_count->setText(text);
}

QString LearningStatsCard::countText() const
{
    return m_count->text();
}

void LearningStatsCard::paintEvent(QPaintEvent *)
{
    const bool dark = DesignTokens::isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 1 px inset leaves room for the border pen, which is centred on the path and would
    // otherwise be cut at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
    painter.fillPath(path, dark ? CompletionPalette::darkCard() : CompletionPalette::lightCard());
    painter.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    painter.drawPath(path);
}
