/*
 * Registers builders for the dictation service, which gets fetchListeningWords as its source of
 * words, and for the controller.
 */
#include "modules/listening_training/listening_training_binding.h"

#include "framework/container.h"
#include "modules/listening_training/controllers/listening_training_controller.h"
#include "modules/listening_training/services/listening_training_service.h"
#include "modules/listening_training/services/listening_words_source.h"

void ListeningTrainingSelectionBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &c = fw::Container::instance();
    c.lazyPut<ListeningTrainingService>(
        [] {
            ListeningTrainingDependencies d;
            d.fetchWords = &fetchListeningWords;
            return std::make_unique<ListeningTrainingService>(d);
        },
        {}, false);
    // Built without arguments, the controller looks the service up in the container once, in its
    // constructor, so the service's registration has to be in place by then.
    c.lazyPut<ListeningTrainingController>([] { return std::make_unique<ListeningTrainingController>(); }, {}, false);
}
