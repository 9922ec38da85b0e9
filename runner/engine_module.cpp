#include "engine_module.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

EngineModule EngineModule::load(const std::string &path)
{
    EngineModule module;
    // Local: the module's own libraries stay out of the global scope, which every plug-in Qt loads
    // after it (platform, input methods, SQL driver) searches first for each of its symbols. The web
    // view module names app.so itself and so still reaches the one loaded here.
    // Deep binding: the module and the libraries it brings look their symbols up in their own
    // dependency list before the runner's. The runner shares nothing with the module but the engine
    // table, so every symbol binds where it did, without first walking the ~50 libraries of the
    // runner's scope for each of the module's own data and each symbol of its libraries (10 M of the
    // start's 135 M instructions). A preloaded library (an allocator, a profiler) must still come
    // first for the module too, so with LD_PRELOAD set the module binds the usual way.
    // Lazy: a function of Qt the module calls is bound on its first call, not all ~1,700 at the load;
    // data (vtables, type information) is bound at the load either way, and the link refuses a
    // symbol nothing defines (--no-undefined).
    const char *preload = std::getenv("LD_PRELOAD");
    const int binding = preload && *preload ? 0 : RTLD_DEEPBIND;
    void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | binding);
    if (!handle) {
        const char *why = dlerror();
        module.error = "velmora: cannot load the application module " + path + ": " + (why ? why : "unknown error");
        return module;
    }
    auto entry = reinterpret_cast<ZorvikEngineTableEntry>(dlsym(handle, ZORVIK_ENGINE_TABLE_SYMBOL));
    if (!entry) {
        module.error
            = "velmora: the application module " + path + " has no engine table (" + ZORVIK_ENGINE_TABLE_SYMBOL + ")";
        return module;
    }
    const ZorvikEngineTable *table = entry(ZORVIK_ENGINE_TABLE_VERSION);
    module.error = checkTable(table, path);
    if (module.error.empty()) {
        module.table = table;
        dropRelocationTable(handle, path);
    }
    return module;
}

std::string EngineModule::checkTable(const ZorvikEngineTable *table, const std::string &path)
{
    const std::string wanted = std::to_string(ZORVIK_ENGINE_TABLE_VERSION);
    if (!table)
        return "velmora: the application module " + path + " does not offer engine table version " + wanted;
    if (table->version != ZORVIK_ENGINE_TABLE_VERSION)
        return "velmora: the application module " + path + " offers engine table version "
            + std::to_string(table->version) + ", velmora needs version " + wanted;
    if (table->struct_size < sizeof(ZorvikEngineTable))
        return "velmora: the engine table of " + path + " is too short (" + std::to_string(table->struct_size)
            + " bytes)";
    if (!table->prepare_process || !table->create_engine || !table->handed_over || !table->create_view
        || !table->set_next_frame_callback || !table->force_redraw || !table->registrar_for || !table->bind_plugin
        || !table->report_handler_exception || !table->destroy)
        return "velmora: the engine table of " + path + " lacks an operation";
    return {};
}

namespace {

/// The address range of the section `wanted` in the ELF file at `path`, or {0, 0}.
std::pair<ElfW(Addr), ElfW(Xword)> sectionOf(const std::string &path, const char *wanted)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::pair<ElfW(Addr), ElfW(Xword)> found{};
    ElfW(Ehdr) header{};
    std::vector<ElfW(Shdr)> sections;
    if (pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header)
        && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_shentsize == sizeof(ElfW(Shdr))
        && header.e_shnum > 0 && header.e_shnum < 4096 && header.e_shstrndx < header.e_shnum) {
        sections.resize(header.e_shnum);
        const ssize_t bytes = ssize_t(sections.size() * sizeof(ElfW(Shdr)));
        if (pread(fd, sections.data(), size_t(bytes), off_t(header.e_shoff)) == bytes) {
            const ElfW(Shdr) &names = sections[header.e_shstrndx];
            std::vector<char> text(names.sh_size + 1, '\0');
            if (names.sh_size < (1u << 20)
                && pread(fd, text.data(), names.sh_size, off_t(names.sh_offset)) == ssize_t(names.sh_size)) {
                for (const ElfW(Shdr) & section : sections)
                    if (section.sh_name < names.sh_size && std::strcmp(text.data() + section.sh_name, wanted) == 0)
                        found = { section.sh_addr, section.sh_size };
            }
        }
    }
    close(fd);
    return found;
}

} // namespace

std::size_t EngineModule::dropRelocationTable(void *handle, const std::string &path)
{
    // The module's relocations (1.6 MB of them) are read once, by the load that has just ended; the
    // lazily bound calls have a table of their own. Their pages go back to the page cache instead
    // of staying resident for the whole run.
    link_map *map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return 0;
    const auto [address, size] = sectionOf(path, ".rela.dyn");
    if (size == 0)
        return 0;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (map->l_addr + address + page - 1) & ~(page - 1);
    const std::uintptr_t end = (map->l_addr + address + size) & ~(page - 1);
    if (end <= start || madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED) != 0)
        return 0;
    return end - start;
}
