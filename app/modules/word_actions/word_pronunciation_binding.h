#pragma once

/// Registers the one WordPronunciationController lazily; it is built again on the next lookup
/// after it was deleted.
class WordPronunciationBinding {
public:
    static void dependencies();
    /// Runs `dependencies` unless a controller is registered already.
    static void ensure();
};
