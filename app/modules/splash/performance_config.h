#pragma once

/// Process-wide limits of the UI toolkit, set once by the start-up optimiser.
class PerformanceConfig {
public:
    /// Decoded-image cache: at most this many kilobytes (25 MiB).
    static constexpr int imageCacheKilobytes = 25 * 1024;
    /// Images the toolkit keeps decoded at most; Qt's pixmap cache limits bytes only, so this
    /// stands as the budget the bytes limit was chosen for.
    static constexpr int imageCacheImages = 50;

    static PerformanceConfig &instance();

    /// Applies the image-cache limit. The edge-to-edge system UI request has no meaning on a
    /// desktop window and is skipped.
    void configureForDevice();

private:
    PerformanceConfig() = default;
};
