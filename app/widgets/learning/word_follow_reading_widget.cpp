#include "widgets/learning/word_follow_reading_widget.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {
std::function<bool()> &followReadingProbe()
{
    static std::function<bool()> probe;
    return probe;
}
} // namespace

void WordFollowReadingWidget::setSettingProbe(std::function<bool()> probe)
{
    followReadingProbe() = std::move(probe);
}

bool WordFollowReadingWidget::appliesTo(const QString &text, const QString &language)
{
    static const QRegularExpression cyrillic(QStringLiteral("[а-яА-ЯёЁ]"));
    return language == QStringLiteral("ru") && !text.isEmpty() && text.contains(cyrillic);
}

WordFollowReadingWidget::WordFollowReadingWidget(
    QString referenceText, QString language, std::function<void()> onPlayReference, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WordFollowReadingWidget"));
    const auto &probe = followReadingProbe();
    if (!appliesTo(referenceText, language) || (probe && !probe())) {
        setVisible(false);
        setFixedHeight(0);
        return;
    }
    const bool dark = DesignTokens::isDark();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto *label = new QLabel(QStringLiteral("跟读练习"), this);
    AppFont::setScaledFont(label, 15, QFont::DemiBold);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    label->setPalette(palette);
    row->addWidget(label, 1);
    auto *play = new QPushButton(QStringLiteral("听原音"), this);
    play->setObjectName(QStringLiteral("followReadingPlay"));
    play->setIcon(AppIcon::icon(Icons::volume_up, DesignTokens::primary()));
    play->setCursor(Qt::PointingHandCursor);
    play->setFlat(true);
    AppFont::setScaledFont(play, 13);
    connect(play, &QPushButton::clicked, this, [onPlayReference] {
        if (onPlayReference)
            onPlayReference();
    });
    row->addWidget(play);
}
