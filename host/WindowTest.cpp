// host/WindowTest.cpp
// Keys of the window: SDL events into the characters of a DOS keyboard.
#include "host/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace host {
namespace {

// Builds SDL events by hand and checks the bytes that keysOfEvent makes of them, with no window or
// display needed. Two helpers make the key-down and text events, while the quit and close events
// are filled in place. The table pairs each event with its whole key list, so an unexpected extra
// byte fails as well as a missing one.
SDL_Event keyDown(SDL_Keycode key, uint16_t modifiers = KMOD_NONE)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event textInput(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // At most size - 1 bytes are copied into the zeroed event, so the text stays NUL-terminated.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

TEST(Window, EventsBecomeDosKeys)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<uint8_t> keys;
    } cases[] = {
        {"printable key", textInput("a"), {'a'}},
        {"text of two keys", textInput("A "), {'A', ' '}},
        {"no plain ASCII", textInput("\xC3\xA9"), {}},
        {"Escape", keyDown(SDLK_ESCAPE), {27}},
        {"Enter", keyDown(SDLK_RETURN), {13}},
        {"keypad Enter", keyDown(SDLK_KP_ENTER), {13}},
        {"Backspace", keyDown(SDLK_BACKSPACE), {8}},
        {"Ctrl+C", keyDown(SDLK_c, KMOD_LCTRL), {3}},
        {"letter key-down: its text comes separately", keyDown(SDLK_a), {}},
        {"F1", keyDown(SDLK_F1), {0, 0x3B}},
        {"F12", keyDown(SDLK_F12), {0, 0x86}},
        {"Up", keyDown(SDLK_UP), {0, 0x48}},
        {"Page Down", keyDown(SDLK_PAGEDOWN), {0, 0x51}},
        {"Delete", keyDown(SDLK_DELETE), {0, 0x53}},
        {"Alt+Enter switches full screen", keyDown(SDLK_RETURN, KMOD_LALT), {}},
        {"closing the window", close, {27}},
        {"quitting", quit, {27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain "a" gives its byte from the text event and nothing from the key-down, so one
        // press counts once.
        EXPECT_EQ(keysOfEvent(c.event), c.keys);
    }
}

} // namespace
} // namespace host
