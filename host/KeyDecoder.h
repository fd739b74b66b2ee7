// host/KeyDecoder.h
// Turns the bytes a terminal sends for key presses into the characters DOS
// delivers for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// One key as the program receives it.
struct Key {
    enum class Kind : uint8_t {
        Character, ///< one character, `code`
        Extended,  ///< two characters: 0, then the scan code `code`
        Interrupt, ///< Ctrl-C: the run ends
        Suspend    ///< Ctrl-Z: the run stops until the shell continues it
    };
    Kind kind;
    uint8_t code;
    bool operator==(const Key&) const = default;
};

/// Decodes terminal input. Bytes are fed as they arrive; an ESC that may
/// begin an escape sequence, and an incomplete UTF-8 character, are held back
/// until more bytes come or the caller's short wait has passed.
///
/// Keys: Enter (CR) is 13, Backspace (7Fh) is 8, a lone ESC is 27; cursor,
/// editing and function keys (with Shift, Ctrl or Alt) become their PC scan
/// codes; Alt with a letter or digit likewise; other characters are given in
/// code page 437 (dropped when it has none); replies to terminal queries and
/// sequences of unknown keys are dropped.
class KeyDecoder {
public:
    /// Adds bytes read from the terminal.
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    /// Takes the keys decoded so far. With `flush` (the wait for the rest of
    /// a sequence is over), held-back bytes are decoded as they stand: a
    /// lone ESC becomes Escape.
    std::vector<Key> take(bool flush);
    /// True while bytes are held back.
    bool holding() const { return !buffer_.empty(); }
    /// How many bytes are held back.
    size_t heldBytes() const { return buffer_.size(); }
    /// The terminal owes the reply to a query that was given up waiting: the
    /// next CSI sequence with parameters ending in `final` is that reply and
    /// is dropped, even where it reads like a key (a cursor report from row 1
    /// is a modified F3).
    void expectReply(char final) { owedReplies_.push_back(final); }

private:
    bool takeOwedReply(std::string_view parameters, char final);
    /// Decodes the sequence at the start of `in` (an ESC) into `keys` and
    /// returns the bytes it took; 0, with no keys, when it is incomplete.
    size_t escapeSequence(std::string_view in, std::vector<Key>& keys);

    std::string buffer_;
    std::string owedReplies_; ///< finals of the replies still owed, oldest first
};

} // namespace host
