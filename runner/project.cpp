/*
 * Derives the application's paths from the running executable and turns argv into strings for the
 * engine. main passes ProgramFolder() to inFolder(), which leaves the arguments empty, then fills
 * them from CollectArguments(), where IsValidUtf8() decides which ones keep their text. Nothing
 * here checks that the paths exist.
 */
#include "project.h"

#include <climits>
#include <cstring>
#include <unistd.h>

Project Project::inFolder(const std::string &programFolder)
{
    const std::string data = programFolder + "/data";
    Project project;
    project.assetsPath = data + "/assets";
    project.modulePath = data + "/app.so";
    return project;
}

std::string ProgramFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating NUL, so the length has to come from n.
    const std::string path(buf, size_t(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/velmora" the slash is at 0 and substr would give an empty string, hence "/".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::vector<std::string> CollectArguments(int argc, const char *const *argv)
{
    std::vector<std::string> arguments;
    if (argc <= 1 || !argv)
        return arguments;
    arguments.reserve(size_t(argc - 1));
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!arg) {
            arguments.emplace_back();
            continue;
        }
        const size_t length = std::strlen(arg);
        if (IsValidUtf8(arg, length))
            arguments.emplace_back(arg, length);
        else
            arguments.emplace_back();
    }
    return arguments;
}

bool IsValidUtf8(const char *text, size_t length)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned int cp = 0;
        unsigned int min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // The lead byte and its extra bytes must all fit; i < length keeps the subtraction from
        // wrapping.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // E2 82 AC builds 0x2, 0x82, 0x20AC and passes its min of 0x800; C0 80 gives 0, below
        // 0x80, and is refused as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}
