// host/Window.h
// A window on the host's display that shows the board's graphics screen and
// takes key presses, through SDL2.
#pragma once

#include "pc/SvgaBoard.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

/// The keys of a DOS keyboard that one SDL event gives: a character, or 0 and
/// the scan code of an extended key; none for events that are not keys.
/// `text` is the UTF-8 of a text input event (printable keys arrive so);
/// key-down events give Escape 27, Enter 13, Backspace 8, Tab 9, Ctrl+letter
/// and the extended keys. Closing the window is Escape.
std::vector<uint8_t> keysOfEvent(const SDL_Event& event);

/// The window of the machine's graphics modes.
class Window {
public:
    /// True when SDL reaches a real display: its invisible drivers
    /// ("offscreen", "dummy") do not count. Initialises SDL's video.
    static bool displayReachable();

    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window (or reuses it) for a graphics mode: a streaming
    /// texture of the mode's size, scaled by whole numbers without blur.
    /// False when SDL cannot make it.
    bool open(const pc::DisplayMode& mode, std::string_view title);
    /// Closes the window (text mode returns).
    void close();
    bool isOpen() const { return window_ != nullptr; }

    /// Shows the board's screen.
    void present(const pc::SvgaBoard& board);
    void setTitle(std::string_view title);

    /// Handles the events waiting; keys go to `key`. Returns false when none was a key.
    bool pollEvents(const std::function<void(uint8_t)>& key);
    /// Shows the board and waits until at least one key came from the window,
    /// or `elsewhere` (asked every 50 ms) says one came from elsewhere. The
    /// screen is shown again when the window is exposed or resized.
    void waitForKey(const pc::SvgaBoard& board, const std::function<void(uint8_t)>& key,
                    const std::function<bool()>& elsewhere);

private:
    bool handle(const SDL_Event& event, const std::function<void(uint8_t)>& key);
    void redraw();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    uint8_t bytesPerPixel_ = 0;
};

} // namespace host
