// host/Window.cpp
// The SDL2 window: texture upload, whole-number scaling and keys.
#include "host/Window.h"

#include "host/ScanCodes.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

namespace {

/// The PC key that an SDL key code names among the extended keys.
bool namedKeyOf(SDL_Keycode code, NamedKey& key)
{
    // `key` is written only when the result is true; after false the caller must not read it.
    switch (code) {
    case SDLK_F1:
        key = NamedKey::F1;
        return true;
    case SDLK_F2:
        key = NamedKey::F2;
        return true;
    case SDLK_F3:
        key = NamedKey::F3;
        return true;
    case SDLK_F4:
        key = NamedKey::F4;
        return true;
    case SDLK_F5:
        key = NamedKey::F5;
        return true;
    case SDLK_F6:
        key = NamedKey::F6;
        return true;
    case SDLK_F7:
        key = NamedKey::F7;
        return true;
    case SDLK_F8:
        key = NamedKey::F8;
        return true;
    case SDLK_F9:
        key = NamedKey::F9;
        return true;
    case SDLK_F10:
        key = NamedKey::F10;
        return true;
    case SDLK_F11:
        key = NamedKey::F11;
        return true;
    case SDLK_F12:
        key = NamedKey::F12;
        return true;
    case SDLK_HOME:
        key = NamedKey::Home;
        return true;
    case SDLK_UP:
        key = NamedKey::Up;
        return true;
    case SDLK_PAGEUP:
        key = NamedKey::PageUp;
        return true;
    case SDLK_LEFT:
        key = NamedKey::Left;
        return true;
    case SDLK_RIGHT:
        key = NamedKey::Right;
        return true;
    case SDLK_END:
        key = NamedKey::End;
        return true;
    case SDLK_DOWN:
        key = NamedKey::Down;
        return true;
    case SDLK_PAGEDOWN:
        key = NamedKey::PageDown;
        return true;
    case SDLK_INSERT:
        key = NamedKey::Insert;
        return true;
    case SDLK_DELETE:
        key = NamedKey::Delete;
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<uint8_t> keysOfEvent(const SDL_Event& event)
{
    std::vector<uint8_t> keys;
    switch (event.type) {
    case SDL_QUIT:
        keys.push_back(27);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            keys.push_back(27);
        break;
    // Testing single bytes is enough for UTF-8: the bytes of a multi-byte character are all 80h or
    // more, so an e with acute accent (C3h A9h) gives nothing instead of two wrong characters.
    case SDL_TEXTINPUT:
        // Printable keys; only those a DOS keyboard has in plain ASCII.
        for (const char* c = event.text.text; *c; ++c)
            if (uint8_t(*c) >= 0x20 && uint8_t(*c) < 0x7F)
                keys.push_back(uint8_t(*c));
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        const uint16_t modifiers = event.key.keysym.mod;
        // Alt combinations give no key; Window::handle acts on Alt+Enter before it asks for keys.
        if (modifiers & KMOD_ALT)
            break;
        // Only keys without a text event of their own are taken here. A plain letter falls through
        // the whole chain, since it also arrives as SDL_TEXTINPUT and would otherwise count twice.
        // Ctrl+C gives 'c' - 'a' + 1 = 3.
        if (key == SDLK_ESCAPE)
            keys.push_back(27);
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
            keys.push_back(13);
        else if (key == SDLK_BACKSPACE)
            keys.push_back(8);
        else if (key == SDLK_TAB)
            keys.push_back(9);
        else if ((modifiers & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z)
            keys.push_back(uint8_t(key - SDLK_a + 1));
        else if (NamedKey named; namedKeyOf(key, named)) {
            // An extended key takes two bytes, the 0 first: Up becomes 0, 48h.
            keys.push_back(0);
            keys.push_back(scanCodesOf(named).plain);
        }
        break;
    }
    default:
        break;
    }
    return keys;
}

namespace {

/// Hints for SDL's video, set before each start (SDL_Quit forgets them).
void prepareVideo()
{
    // The terminal host handles signals; SDL must not take them over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a Wayland display, only X: trying the others prints noise.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A driver chosen in the environment is respected; an empty variable counts as unset.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(wayland && *wayland) && !(driver && *driver))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

} // namespace

bool Window::displayReachable()
{
    // Without a display server SDL would try the console's own drivers, which
    // take over the terminal's keyboard, and print the failures of the rest.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return false;
    prepareVideo();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The name must be read while video is running. A successful start alone proves nothing,
    // because the invisible drivers start without a display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool real =
        driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    // SDL counts the starts of a subsystem, so this undoes only the one above. While a Window
    // exists, its own start keeps video alive and SDL_Quit is not reached.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
    return real;
}

Window::Window()
{
    prepareVideo();
    // The result is not looked at: a failure shows later, when open cannot make its window.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}

Window::~Window()
{
    // The window and what belongs to it must go while video is still running.
    close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last one out lets SDL release what it holds process-wide.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

bool Window::open(const pc::DisplayMode& mode, std::string_view title)
{
    // Text modes have no window. The zero checks also protect the divisions by width and height
    // below.
    if (!mode.graphics || mode.width == 0 || mode.height == 0)
        return false;
    // The same mode again keeps the window, the texture and the picture in it; `title` is not
    // applied then.
    if (window_ && mode.width == width_ && mode.height == height_ &&
        mode.bytesPerPixel == bytesPerPixel_)
        return true;
    if (!window_) {
        // The largest whole-number scale that fits the desktop comfortably.
        int scale = 1;
        SDL_DisplayMode desktop;
        // Nine tenths of the desktop leave room for borders and bars. On 1920 x 1080 a 640 x 480
        // mode gets min(1728 / 640, 972 / 480) = 2, a window of 1280 x 960. A mode larger than the
        // desktop still gets 1.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
            scale = std::max(
                1, std::min(desktop.w * 9 / 10 / mode.width, desktop.h * 9 / 10 / mode.height));
        // A string_view need not end in a NUL, which SDL expects.
        const std::string name(title);
        window_ = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   mode.width * scale, mode.height * scale, SDL_WINDOW_RESIZABLE);
        if (!window_)
            return false;
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            // close copes with a half-built window, so each failure from here on can use it.
            close();
            return false;
        }
        // Printable keys arrive only as text events, which this turns on; close turns them off
        // again.
        SDL_StartTextInput();
    } else {
        // A change of mode keeps the window and its renderer; the size and the texture follow the
        // mode.
        SDL_SetWindowSize(window_, mode.width, mode.height);
    }
    if (texture_)
        SDL_DestroyTexture(texture_);
    // Must come before the texture is made, because SDL reads this hint at its creation.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // RGB888 is 32 bits a pixel in SDL, which fits the uint32_t lines that present asks the board
    // for. Streaming access is what allows the lock there.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 mode.width, mode.height);
    if (!texture_) {
        close();
        return false;
    }
    // SDL fits the picture into windows of other sizes and centres it. With whole-number scaling,
    // 640 x 480 in a 1500 x 1000 window is shown at 1280 x 960 with black around it.
    SDL_RenderSetLogicalSize(renderer_, mode.width, mode.height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    // Recorded only after everything succeeded; present compares the board's mode with these.
    width_ = mode.width;
    height_ = mode.height;
    bytesPerPixel_ = mode.bytesPerPixel;
    return true;
}

void Window::close()
{
    // The texture goes before its renderer, since destroying the renderer would free it too.
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    // Cleared so that closing twice, or from the destructor afterwards, destroys nothing again.
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    width_ = height_ = 0;
}

void Window::present(const pc::SvgaBoard& board)
{
    const pc::DisplayMode& mode = board.mode();
    // The board may have changed its mode since open. Its lines would then not fit the texture, so
    // nothing is shown until open is called for the new mode.
    if (!texture_ || mode.width != width_ || mode.height != height_ ||
        mode.bytesPerPixel != bytesPerPixel_)
        return;
    void* pixels = nullptr;
    // Bytes from one texture row to the next. SDL may make this more than width * 4, so the rows
    // below are found by byte offset and not by pixel count.
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0)
        return;
    // NOTE: the window converts with the board's own rules, so that it shows
    // exactly the colours of a snapshot; SDL's widening of RGB555 rounds
    // differently.
    for (unsigned y = 0; y < mode.height; ++y)
        board.screenLine(y, reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                        size_t(y) * size_t(pitch)));
    // Unlocking hands the new pixels to the renderer, so it must come before the redraw.
    SDL_UnlockTexture(texture_);
    redraw();
}

void Window::redraw()
{
    // Needs no board: the texture keeps the last picture, which is enough when the window is
    // uncovered or resized.
    if (!renderer_)
        return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clears the area around the scaled picture as well; the back buffer's contents cannot be
    // relied on after a present.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void Window::setTitle(std::string_view title)
{
    if (window_)
        SDL_SetWindowTitle(window_, std::string(title).c_str());
}

bool Window::handle(const SDL_Event& event, const std::function<void(uint8_t)>& key)
{
    // The shortcut is used up here and reported as no key, so waitForKey goes on waiting.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN &&
        (event.key.keysym.mod & KMOD_ALT) && window_) {
        // Alt+Enter switches full screen on and off.
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return false;
    }
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        redraw();
    const std::vector<uint8_t> keys = keysOfEvent(event);
    // An extended key makes two calls, 0 and then its scan code.
    for (uint8_t k : keys)
        key(k);
    return !keys.empty();
}

bool Window::pollEvents(const std::function<void(uint8_t)>& key)
{
    bool any = false;
    SDL_Event event;
    // handle stands first in the `||`, so later events are still handled once a key was found.
    while (SDL_PollEvent(&event))
        any = handle(event, key) || any;
    return any;
}

void Window::waitForKey(const pc::SvgaBoard& board, const std::function<void(uint8_t)>& key,
                        const std::function<bool()>& elsewhere)
{
    present(board);
    SDL_Event event;
    bool got = false;
    while (!got) {
        // The time limit lets `elsewhere` be asked even when the window is idle. Events that are
        // not keys leave `got` false.
        if (SDL_WaitEventTimeout(&event, 50))
            got = handle(event, key);
        // A key from the window wins: `elsewhere` is not asked in that round.
        if (!got && elsewhere())
            return;
    }
    // A key typed together with others: take them too.
    pollEvents(key);
}

} // namespace host
