#pragma once

/* The engine embedding between velmora (the desktop runner) and the application module.
 *
 * The module exports one function, `zorvik_engine_table`, which hands out a table of plain C
 * functions. Only C values cross: texts are NUL-terminated UTF-8 that the callee copies before it
 * returns, handles are opaque pointers, and neither side frees memory of the other.
 *
 * Order of use (all on the thread that runs the application's event loop):
 *   prepare_process   before the runner creates its application object;
 *   create_engine     copies the project description;
 *   create_view       makes the engine's root widget at a pixel size (a QWidget*, or null);
 *   set_next_frame_callback, force_redraw, registrar_for / bind_plugin;
 *   destroy           releases the view and the engine; the handles are dead afterwards. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZORVIK_ENGINE_TABLE_VERSION 1u
#define ZORVIK_ENGINE_TABLE_SYMBOL "zorvik_engine_table"

typedef struct ZorvikEngine ZorvikEngine;
typedef struct ZorvikPluginRegistrar ZorvikPluginRegistrar;

/* The project: the runner's "data" folder and what the engine starts from it. */
typedef struct ZorvikProject {
    const char *assets_path; /* the engine's asset folder inside "data" */
    const char *icu_data_path; /* unused here: ICU is the system library; may be null */
    const char *module_path; /* the application module, "data/app.so" */
    const char *entrypoint; /* empty: the module's default start */
    int argument_count;
    const char *const *arguments; /* UTF-8, the program name left out */
} ZorvikProject;

typedef void (*ZorvikFrameCallback)(void *user_data);

typedef struct ZorvikEngineTable {
    uint32_t version; /* ZORVIK_ENGINE_TABLE_VERSION of the module */
    uint32_t struct_size; /* sizeof(ZorvikEngineTable) of the module */

    /* Settings Qt reads only while its application object is created. */
    void (*prepare_process)(void);
    /* Null when the engine cannot start. */
    ZorvikEngine *(*create_engine)(const ZorvikProject *project);
    /* Non-zero when the engine handed its arguments to an instance already running: this process
     * has nothing to show. */
    int (*handed_over)(ZorvikEngine *engine);
    /* The engine's view as a QWidget* of `width` x `height` pixels, or null (no view). The engine
     * keeps owning it; the runner only re-parents and resizes it. */
    void *(*create_view)(ZorvikEngine *engine, int width, int height);
    /* One shot: called once, on the UI thread, after the engine's next frame has been drawn. */
    void (*set_next_frame_callback)(ZorvikEngine *engine, ZorvikFrameCallback callback, void *user_data);
    void (*force_redraw)(ZorvikEngine *engine);
    /* The registrar of a plug-in kind by its ASCII name; null for a kind the engine does not know. */
    ZorvikPluginRegistrar *(*registrar_for)(ZorvikEngine *engine, const char *plugin_name);
    /* Binds the module's own layer for the registrar's kind. */
    void (*bind_plugin)(ZorvikPluginRegistrar *registrar);
    /* Called from inside a catch block of the runner's event dispatch: the engine reads the
     * exception in flight (std::current_exception) and reports it. Never throws. */
    void (*report_handler_exception)(const char *where);
    /* Releases the view and the engine. */
    void (*destroy)(ZorvikEngine *engine);
} ZorvikEngineTable;

/* The table for `wanted_version`, or null when the module does not speak it. */
typedef const ZorvikEngineTable *(*ZorvikEngineTableEntry)(uint32_t wanted_version);

#ifdef __cplusplus
}
#endif
