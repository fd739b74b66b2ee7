// host/LoadedLibraries.cpp
// SDL2 and libchafa, loaded when the run first needs them: each function of
// theirs that the host calls is defined here and forwards to the library.
#include "host/LoadedLibraries.h"

#include <SDL.h>
#ifdef QUARVIX_HAVE_CHAFA
#include <chafa.h>
#endif

#include <dlfcn.h>

#include <cstdio>

// A run that shows nothing in a window or a terminal picture never maps the
// window, audio and terminal-graphics libraries and the many they bring, which
// would take most of its start-up. A library that cannot be loaded is named
// once on standard error; its functions then answer as failures (null, -1 or
// 0), and the callers fall back as they do when there is no display or sound
// card.

namespace host {

namespace {

// The loading state of one shared library. Each library has a single instance, used by all of its
// forwarding functions, so whichever of them needs it first loads it for the rest.
struct Library {
    const char* file;
    const char* without; ///< what the run does without it
    // Stays null both before the first attempt and after a failed one; `tried` tells the two
    // apart. Nothing here closes a handle, so the function addresses the forwarders keep remain
    // valid.
    void* handle = nullptr;
    bool tried = false;
};

// The second text ends the message printed on failure, after the file name and the reason, so it
// is worded as what the run is left with.
Library sdl{"libSDL2-2.0.so.0", "no window and no sound card"};
#ifdef QUARVIX_HAVE_CHAFA
// This handle also serves the glib functions forwarded below, because dlsym on a handle searches
// the library's dependencies too.
Library chafa{"libchafa.so.0", "terminal pictures in half blocks"};
#endif

// Loads the library on the first call and returns the remembered result from then on, null
// included.
void* handleOf(Library& library)
{
    if (!library.tried) {
        // Set before the outcome is known, so a failure counts as an attempt too. Without it, each
        // later call would search for the missing library again and repeat the message.
        library.tried = true;
        // RTLD_NOW resolves the library's function references here, so an unusable library fails
        // at this point, where it can be reported, and not in the middle of a later call.
        // RTLD_LOCAL keeps its symbols out of the global scope; the forwarders reach them through
        // the handle.
        library.handle = dlopen(library.file, RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            // dlerror() describes the latest failure and may return null, so it is read once,
            // straight after dlopen, and has a fallback text in the message.
            const char* reason = dlerror();
            std::fprintf(stderr, "quarvix: cannot load %s (%s): %s\n", library.file,
                         reason ? reason : "not found", library.without);
        }
    }
    return library.handle;
}

/// The address of `name` in `library`, loading the library first when `load`
/// is set; null when it is not (or cannot be) loaded.
void* symbolOf(Library& library, const char* name, bool load)
{
    // Without `load` the handle is taken as it stands, null if nothing has loaded the library yet.
    void* handle = load ? handleOf(library) : library.handle;
    // The null test matters beyond the missing library: glibc takes a null handle as RTLD_DEFAULT
    // and searches the program's global scope, where the name looked up could turn out to be the
    // forwarder itself, which would then call itself without end.
    return handle ? dlsym(handle, name) : nullptr;
}

} // namespace

// Asking is itself a first use: this loads SDL if nothing has yet, and prints the message if that
// fails. Call it only where SDL is really wanted.
bool sdlLoaded()
{
    return handleOf(sdl) != nullptr;
}

// Like sdlLoaded(), this attempts the load. In a build without libchafa it answers false with no
// attempt and no message, so callers need no conditional of their own.
bool chafaLoaded()
{
#ifdef QUARVIX_HAVE_CHAFA
    return handleOf(chafa) != nullptr;
#else
    return false;
#endif
}

} // namespace host

// One forwarding definition: `load` false for the functions that only tidy
// up, which must not load a library that nothing used.
// `params` and `args` are parameter and argument lists, which take no
// parentheses of their own.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QUARVIX_FORWARD(library, load, fallback, result, name, params, args)                       \
    extern "C" result name params                                                                  \
    {                                                                                              \
        using Function = result(SDLCALL*) params;                                                  \
        static Function function = nullptr;                                                        \
        if (!function)                                                                             \
            function = reinterpret_cast<Function>(host::symbolOf(host::library, #name, load));     \
        if (!function)                                                                             \
            return fallback;                                                                       \
        return function args;                                                                      \
    }
// NOLINTEND(bugprone-macro-parentheses)

#define QUARVIX_SDL(fallback, result, name, params, args)                                          \
    QUARVIX_FORWARD(sdl, true, fallback, result, name, params, args)
// For functions that release or query what others created. If SDL was never loaded there is
// nothing to release, and the fallback is the true answer: SDL_WasInit gives 0. A failed lookup is
// not remembered, because the static pointer stays null, so the same function finds its target
// once another call has loaded the library.
#define QUARVIX_SDL_TIDY(fallback, result, name, params, args)                                     \
    QUARVIX_FORWARD(sdl, false, fallback, result, name, params, args)

// Each line below defines a function with the library's own name and signature. Its first
// successful call looks the address up by that name and keeps it in a static pointer, and later
// calls go straight through. The first argument is returned when the library or that one function
// is missing, and must be a value callers already treat as failure or nothing: -1 for SDL status
// codes, 0 for an audio device or for no event. It is left empty for void functions, which turns
// the statement into a plain return.
QUARVIX_SDL(-1, int, SDL_InitSubSystem, (Uint32 flags), (flags))
QUARVIX_SDL_TIDY(, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
QUARVIX_SDL_TIDY(0, Uint32, SDL_WasInit, (Uint32 flags), (flags))
QUARVIX_SDL_TIDY(, void, SDL_Quit, (void), ())
QUARVIX_SDL(SDL_FALSE, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
QUARVIX_SDL(nullptr, const char*, SDL_GetCurrentVideoDriver, (void), ())
QUARVIX_SDL(-1, int, SDL_GetDesktopDisplayMode, (int index, SDL_DisplayMode* mode), (index, mode))
QUARVIX_SDL(, void, SDL_Delay, (Uint32 ms), (ms))

QUARVIX_SDL(nullptr, SDL_Window*, SDL_CreateWindow,
            (const char* title, int x, int y, int w, int h, Uint32 flags),
            (title, x, y, w, h, flags))
QUARVIX_SDL_TIDY(, void, SDL_DestroyWindow, (SDL_Window * window), (window))
QUARVIX_SDL(0, Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
QUARVIX_SDL(-1, int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
QUARVIX_SDL(, void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
QUARVIX_SDL(, void, SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title))
QUARVIX_SDL(nullptr, SDL_Renderer*, SDL_CreateRenderer,
            (SDL_Window * window, int index, Uint32 flags), (window, index, flags))
QUARVIX_SDL_TIDY(, void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
QUARVIX_SDL(nullptr, SDL_Texture*, SDL_CreateTexture,
            (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
            (renderer, format, access, w, h))
QUARVIX_SDL_TIDY(, void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
QUARVIX_SDL(-1, int, SDL_LockTexture,
            (SDL_Texture * texture, const SDL_Rect* rect, void** pixels, int* pitch),
            (texture, rect, pixels, pitch))
QUARVIX_SDL(, void, SDL_UnlockTexture, (SDL_Texture * texture), (texture))
QUARVIX_SDL(-1, int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
QUARVIX_SDL(-1, int, SDL_RenderCopy,
            (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* source,
             const SDL_Rect* destination),
            (renderer, texture, source, destination))
QUARVIX_SDL(, void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
QUARVIX_SDL(-1, int, SDL_RenderSetIntegerScale, (SDL_Renderer * renderer, SDL_bool enable),
            (renderer, enable))
QUARVIX_SDL(-1, int, SDL_RenderSetLogicalSize, (SDL_Renderer * renderer, int w, int h),
            (renderer, w, h))
QUARVIX_SDL(-1, int, SDL_SetRenderDrawColor,
            (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a))
QUARVIX_SDL(0, int, SDL_PollEvent, (SDL_Event * event), (event))
QUARVIX_SDL(0, int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
QUARVIX_SDL(, void, SDL_StartTextInput, (void), ())
QUARVIX_SDL(, void, SDL_StopTextInput, (void), ())

QUARVIX_SDL(0, SDL_AudioDeviceID, SDL_OpenAudioDevice,
            (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
             int changes),
            (device, capture, desired, obtained, changes))
QUARVIX_SDL_TIDY(, void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device))
QUARVIX_SDL(, void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause), (device, pause))
QUARVIX_SDL(-1, int, SDL_QueueAudio, (SDL_AudioDeviceID device, const void* data, Uint32 length),
            (device, data, length))
QUARVIX_SDL(0, Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID device), (device))

#ifdef QUARVIX_HAVE_CHAFA

#define QUARVIX_CHAFA(fallback, result, name, params, args)                                        \
    QUARVIX_FORWARD(chafa, true, fallback, result, name, params, args)
#define QUARVIX_CHAFA_TIDY(fallback, result, name, params, args)                                   \
    QUARVIX_FORWARD(chafa, false, fallback, result, name, params, args)

// glib's functions come with libchafa, which needs them.
QUARVIX_CHAFA(nullptr, gchar**, g_get_environ, (void), ())
QUARVIX_CHAFA_TIDY(, void, g_strfreev, (gchar * *strings), (strings))
QUARVIX_CHAFA_TIDY(nullptr, gchar*, g_string_free, (GString * string, gboolean whole),
                   (string, whole))

QUARVIX_CHAFA(nullptr, ChafaTermDb*, chafa_term_db_get_default, (void), ())
QUARVIX_CHAFA(nullptr, ChafaTermInfo*, chafa_term_db_detect, (ChafaTermDb * db, gchar** envp),
              (db, envp))
QUARVIX_CHAFA(nullptr, ChafaTermInfo*, chafa_term_db_get_fallback_info, (ChafaTermDb * db), (db))
QUARVIX_CHAFA(FALSE, gboolean, chafa_term_info_have_seq,
              (const ChafaTermInfo* info, ChafaTermSeq seq), (info, seq))
QUARVIX_CHAFA_TIDY(, void, chafa_term_info_unref, (ChafaTermInfo * info), (info))
QUARVIX_CHAFA(nullptr, ChafaSymbolMap*, chafa_symbol_map_new, (void), ())
QUARVIX_CHAFA(, void, chafa_symbol_map_add_by_tags, (ChafaSymbolMap * map, ChafaSymbolTags tags),
              (map, tags))
QUARVIX_CHAFA(, void, chafa_symbol_map_remove_by_tags, (ChafaSymbolMap * map, ChafaSymbolTags tags),
              (map, tags))
QUARVIX_CHAFA_TIDY(, void, chafa_symbol_map_unref, (ChafaSymbolMap * map), (map))
QUARVIX_CHAFA(nullptr, ChafaCanvasConfig*, chafa_canvas_config_new, (void), ())
QUARVIX_CHAFA(, void, chafa_canvas_config_set_geometry,
              (ChafaCanvasConfig * config, gint width, gint height), (config, width, height))
QUARVIX_CHAFA(, void, chafa_canvas_config_set_cell_geometry,
              (ChafaCanvasConfig * config, gint width, gint height), (config, width, height))
QUARVIX_CHAFA(, void, chafa_canvas_config_set_symbol_map,
              (ChafaCanvasConfig * config, const ChafaSymbolMap* map), (config, map))
QUARVIX_CHAFA(, void, chafa_canvas_config_set_canvas_mode,
              (ChafaCanvasConfig * config, ChafaCanvasMode mode), (config, mode))
QUARVIX_CHAFA(, void, chafa_canvas_config_set_pixel_mode,
              (ChafaCanvasConfig * config, ChafaPixelMode mode), (config, mode))
QUARVIX_CHAFA_TIDY(, void, chafa_canvas_config_unref, (ChafaCanvasConfig * config), (config))
QUARVIX_CHAFA(nullptr, ChafaCanvas*, chafa_canvas_new, (const ChafaCanvasConfig* config), (config))
QUARVIX_CHAFA(, void, chafa_canvas_draw_all_pixels,
              (ChafaCanvas * canvas, ChafaPixelType type, const guint8* pixels, gint width,
               gint height, gint rowstride),
              (canvas, type, pixels, width, height, rowstride))
QUARVIX_CHAFA(nullptr, GString*, chafa_canvas_print, (ChafaCanvas * canvas, ChafaTermInfo* info),
              (canvas, info))
QUARVIX_CHAFA_TIDY(, void, chafa_canvas_unref, (ChafaCanvas * canvas), (canvas))

#endif
