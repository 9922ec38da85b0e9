/*
 * Hands the container a factory for the morphology controller, which the constructor of
 * MorphologyAnalysisPage later looks up with find.
 */
#include "modules/morphology/morphology_analysis_binding.h"

#include "framework/container.h"
#include "modules/morphology/morphology_analysis_controller.h"

#include <memory>

void MorphologyAnalysisBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<MorphologyAnalysisController>(
        [] { return std::make_unique<MorphologyAnalysisController>(); });
}
