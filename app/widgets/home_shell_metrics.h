#pragma once

/// Sizes of the home shell that the pages inside its tabs leave room for.
namespace HomeShellMetrics {
/// From this window width on the tabs sit in a side bar; below it, in the bottom bar.
inline constexpr int sidebarMinWidth = 800;
inline constexpr int bottomBarHeight = 64;
} // namespace HomeShellMetrics
