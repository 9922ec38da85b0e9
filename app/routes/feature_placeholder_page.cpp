/*
 * Stacks a standard app bar over a coming-soon card, both showing the same feature name, and wraps
 * them in the app background.
 */
#include "routes/feature_placeholder_page.h"

#include "routes/coming_soon_card.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"

#include <QVBoxLayout>

FeaturePlaceholderPage::FeaturePlaceholderPage(QString featureName, QWidget *parent)
    : QWidget(parent), m_featureName(std::move(featureName))
{
    setObjectName(QStringLiteral("FeaturePlaceholderPage"));
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(AppBarFactory::standard(m_featureName));

    auto *body = new QWidget;
    auto *centre = new QVBoxLayout(body);
    centre->setContentsMargins(24, 16, 24, 48);
    centre->addStretch(1);
    m_card = new ComingSoonCard(m_featureName, true);
    centre->addLayout(m_card->centredRow());
    // Twice the stretch below as above places the card over the middle: 300 px of spare height
    // splits into 100 above and 200 below.
    centre->addStretch(2);
    outer->addWidget(body, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(content));
}
