#pragma once

namespace fw {

/// Fills the font database on a pool thread while the start-up does other work (the preferences,
/// the services, the first page's widgets), so the first page's first text finds it ready instead
/// of filling it on the UI thread: reading fontconfig's configuration and listing the fonts is some
/// two fifths of that thread's work before the first frame. QFontDatabase is thread-safe: a font
/// query that comes first waits for the fill.
class FontWarmup {
public:
    FontWarmup() = delete;

    /// Once QGuiApplication exists; once per process, nothing without a QGuiApplication.
    static void start();
    /// Until the fill is done. Before QGuiApplication goes: the fill uses its font database.
    static void wait();
};

} // namespace fw
