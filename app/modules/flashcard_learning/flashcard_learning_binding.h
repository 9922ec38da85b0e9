#pragma once

namespace fw {
struct RouteContext;
}

/// The "/flashcardLearning" route's composition: the loop playback, speech and statistics
/// services, then the controller for the route's arguments, each made on first use.
class FlashcardLearningBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
