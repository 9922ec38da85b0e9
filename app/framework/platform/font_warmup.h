#pragma once

namespace fw {

/// Fills the font database on a thread of its own while the start-up does other work (the preferences,
/// the services, the first page's widgets), so the first page's first text finds it ready instead
/// of filling it on the UI thread: reading fontconfig's configuration and listing the fonts is some
/// two fifths of that thread's work before the first frame. QFontDatabase is thread-safe: a font
/// query that comes first waits for the fill.
class FontWarmup {
public:
    FontWarmup() = delete;

    /// Before QGuiApplication exists, from the process's first moments: reads fontconfig's
    /// configuration and its font caches on a thread of its own while the application object
    /// connects to the window system; that thread fills the font database as soon as the
    /// application object has its window-system integration (from inside its construction), or
    /// once `start` lets it. Nothing else may call fontconfig until `start` (the application
    /// object itself does not). Once per process; the application object waits for the thread as
    /// it goes.
    static void prepare();
    /// Once QGuiApplication exists, before its first text; once per process, nothing without a
    /// QGuiApplication. Waits for the preparation first (two threads loading fontconfig's
    /// configuration at once can corrupt it), then starts the fill: on the preparing thread, or on
    /// a pool thread when nothing was prepared.
    static void start();
    /// Until the preparing thread and the fill are done. Before QGuiApplication goes: the fill
    /// uses its font database.
    static void wait();
    /// Whether the preparation has loaded fontconfig's configuration (false before `prepare`).
    static bool prepared();
    /// Whether the preparing thread has filled the font database.
    static bool filledByThePreparation();
};

} // namespace fw
