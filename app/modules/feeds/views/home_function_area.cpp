/*
 * Stacks the four areas in a vertical layout without margins of its own; the order of the calls is
 * the order on screen, and the layout makes this widget the parent of each area.
 */
#include "modules/feeds/views/home_function_area.h"

#include "modules/feeds/views/discovery_zone.h"
#include "modules/feeds/views/king_kong_area.h"
#include "modules/feeds/views/study_dashboard.h"
#include "modules/feeds/views/tools_section.h"

#include <QVBoxLayout>

HomeFunctionArea::HomeFunctionArea(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeFunctionArea"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    column->addWidget(new KingKongArea);
    column->addWidget(new StudyDashboard);
    column->addWidget(new DiscoveryZone);
    column->addWidget(new ToolsSection);
}
