#pragma once

/// Owns the application object, starts the app and runs the event loop until the window closes.
/// `argv[0]` is the program name; the rest are the runner's arguments.
int appMain(int &argc, char **argv);
