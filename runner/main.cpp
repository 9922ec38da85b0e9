// velmora: the desktop runner. Loads the application module data/app.so that lies beside this
// program, hands it the command-line arguments (after the program name) and returns its exit code.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string executableDir()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return ".";
    std::string path(buf, size_t(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string modulePath = executableDir() + "/data/app.so";
    // The module stays loaded until the process ends: its objects may outlive any unload point.
    void *module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!module) {
        std::fprintf(stderr, "velmora: cannot load the application module %s: %s\n", modulePath.c_str(), dlerror());
        return 1;
    }
    using Entry = int (*)(int, char **);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "zorvik_main"));
    if (!entry) {
        std::fprintf(stderr, "velmora: the application module %s has no entry zorvik_main\n", modulePath.c_str());
        return 1;
    }
    return entry(argc - 1, argv + 1);
}
