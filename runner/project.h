#pragma once

#include <string>
#include <vector>

/// What the runner hands the engine: the "data" folder beside the program and the arguments.
/// The engine copies what it needs when the view is made.
struct Project {
    std::string assetsPath; ///< "<program folder>/data/assets"
    std::string icuDataPath; ///< empty: ICU is the system library here
    std::string modulePath; ///< "<program folder>/data/app.so"
    std::string entrypoint; ///< empty: the module's default start
    std::vector<std::string> arguments;

    /// The project of the "data" folder inside `programFolder` (not the working directory).
    static Project inFolder(const std::string &programFolder);
};

/// The folder of the running program (from /proc/self/exe), "." when unknown.
std::string ProgramFolder();

/// The arguments after the program name, in order. One that is not valid UTF-8 becomes "" at its
/// position, so later ones keep theirs. Qt's own options are passed on like any other.
std::vector<std::string> CollectArguments(int argc, const char *const *argv);

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char *text, size_t length);
