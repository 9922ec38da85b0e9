// Defaults of the sanitizers in every fuzz target. Leak checks are off: Qt and fontconfig keep
// process-long caches (the Markdown target's application object among them) that LeakSanitizer
// reports at exit, which failed a clean run.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" const char *__lsan_default_options()
{
    return "detect_leaks=0";
}
