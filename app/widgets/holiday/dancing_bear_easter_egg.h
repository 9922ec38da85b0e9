#pragma once

class DancingBearDialog;

/// The dancing-bear surprise of the discover feed and the developer page.
class DancingBearEasterEgg {
public:
    /// Opens the dialog over a black barrier at 80 % opacity; a click on the barrier, the close
    /// button or back input closes it. Nothing happens without a main window.
    static void show();
    /// The dialog on screen, or null.
    static DancingBearDialog *current();
};
