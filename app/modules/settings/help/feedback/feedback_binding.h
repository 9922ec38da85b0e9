#pragma once

class FeedbackApiService;
class FeedbackController;

/// Registers what the two feedback pages need, at once: the feedback client (one already
/// registered stays) and the shared FeedbackController. Run while the help centre is current, so
/// both go when it does.
class FeedbackBinding {
public:
    struct Registered {
        FeedbackApiService &api;
        FeedbackController &controller;
    };
    static Registered dependencies();
};
