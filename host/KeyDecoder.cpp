// host/KeyDecoder.cpp
// Terminal key sequences to DOS characters and scan codes.
#include "host/KeyDecoder.h"

#include "base/Cp437.h"
#include "host/ScanCodes.h"

#include <array>

namespace host {

namespace {

// Scan codes of the letter keys A-Z, for Alt with a letter.
constexpr std::array<uint8_t, 26> LetterCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// LetterCodes and this constant are what the ESC branches below draw on. An ESC that opens no
// known sequence is delivered with this same value, 27, as a Character key.
constexpr uint8_t Esc = 0x1B;

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
Key namedKey(NamedKey key, unsigned modifier)
{
    // The table holds one code per modifier and none for combinations, so the strongest modifier
    // wins: Ctrl, then Alt, then Shift. Modifier 5 gives bits 4 and the Ctrl code, while 6 (Ctrl
    // with Shift) gives bits 5 and the same Ctrl code. Modifiers 0 (missing) and 1 both leave bits
    // 0, the plain key.
    const ScanCodes codes = scanCodesOf(key);
    const unsigned bits = modifier > 1 ? modifier - 1 : 0;
    const uint8_t code = bits & 4   ? codes.ctrl
                         : bits & 2 ? codes.alt
                         : bits & 1 ? codes.shift
                                    : codes.plain;
    return {Key::Kind::Extended, code};
}

// Shared by the ESC [ and ESC O forms, which use the same final letters. On false, `key` is left
// unset, so callers must test the result before they read it.
bool namedForFinal(char final, NamedKey& key)
{
    switch (final) {
    case 'A':
        key = NamedKey::Up;
        return true;
    case 'B':
        key = NamedKey::Down;
        return true;
    case 'C':
        key = NamedKey::Right;
        return true;
    case 'D':
        key = NamedKey::Left;
        return true;
    case 'H':
        key = NamedKey::Home;
        return true;
    case 'F':
        key = NamedKey::End;
        return true;
    case 'P':
        key = NamedKey::F1;
        return true;
    case 'Q':
        key = NamedKey::F2;
        return true;
    case 'R':
        key = NamedKey::F3;
        return true;
    case 'S':
        key = NamedKey::F4;
        return true;
    default:
        return false;
    }
}

bool namedForTilde(unsigned number, NamedKey& key)
{
    switch (number) {
    case 1:
    case 7:
        key = NamedKey::Home;
        return true;
    case 2:
        key = NamedKey::Insert;
        return true;
    case 3:
        key = NamedKey::Delete;
        return true;
    case 4:
    case 8:
        key = NamedKey::End;
        return true;
    case 5:
        key = NamedKey::PageUp;
        return true;
    case 6:
        key = NamedKey::PageDown;
        return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        // Counts on F1 to F5 being consecutive in NamedKey: 15 gives F1 + 4, which is F5.
        key = NamedKey(unsigned(NamedKey::F1) + number - 11);
        return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        // The numbering skips 16, so the second run has its own base: 17 is F6 and 21 is F6 + 4,
        // F10. It skips 22 as well, which is why F11 and F12 are listed singly.
        key = NamedKey(unsigned(NamedKey::F6) + number - 17);
        return true;
    case 23:
        key = NamedKey::F11;
        return true;
    case 24:
        key = NamedKey::F12;
        return true;
    default:
        return false;
    }
}

// Splits CSI parameters "a;b" into numbers; missing ones are 0.
void parseParameters(std::string_view text, unsigned& first, unsigned& second, bool& plain)
{
    first = second = 0;
    plain = true;
    unsigned* target = &first;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Stops accumulating once the number has five digits, so a long run of digits cannot
            // overflow: the largest result is 9999 * 10 + 9 = 99999. Later digits are ignored, and
            // no key has a number that large.
            if (*target < 10000)
                *target = *target * 10 + unsigned(c - '0');
        } else if (c == ';' && target == &first) {
            // Only the first semicolon gets here. At a second one `target` no longer points at
            // `first`, so it falls to the branch below and clears `plain`.
            target = &second;
        } else {
            plain = false; // private markers (<, =, >, ?) or a third parameter: a reply
        }
    }
}

// Decodes the CSI sequence whose parameters and final byte are given.
void decodeCsi(std::string_view parameters, char final, std::vector<Key>& keys)
{
    unsigned first, second;
    bool plain;
    parseParameters(parameters, first, second, plain);
    if (!plain)
        return;
    NamedKey key;
    if (final == '~') {
        // "15;3~" arrives as first 15 and second 3, which is F5 with Alt. A number with no key,
        // such as 200, adds nothing.
        if (namedForTilde(first, key))
            keys.push_back(namedKey(key, second));
        return;
    }
    if (final == 'Z') { // Shift-Tab
        keys.push_back({Key::Kind::Extended, 0x0F});
        return;
    }
    // A cursor position report ends in R like F3; only the bare or "1;m"
    // forms are keys.
    if (!parameters.empty() && first != 1)
        return;
    if (namedForFinal(final, key))
        keys.push_back(namedKey(key, second));
}

// Length of the UTF-8 sequence that starts with `lead`; 0 when it is no lead byte.
size_t utf8Length(uint8_t lead)
{
    // C0h and C1h could only begin overlong forms of ASCII, and leads above F4h would pass
    // U+10FFFF, so neither counts as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

bool KeyDecoder::takeOwedReply(std::string_view parameters, char final)
{
    // A bare ESC [ R has no parameters and so stays the F3 key even while a reply is owed.
    if (parameters.empty())
        return false;
    const size_t owed = owedReplies_.find(final);
    if (owed == std::string::npos)
        return false;
    // Removes one entry only, so each expected reply swallows one sequence. With a single R owed,
    // the first "1;5R" is dropped and a second one is decoded as a key.
    owedReplies_.erase(owed, 1);
    return true;
}

size_t KeyDecoder::escapeSequence(std::string_view in, std::vector<Key>& keys)
{
    if (in.size() < 2)
        return 0;
    const uint8_t next = uint8_t(in[1]);
    if (next == '[') {
        // The Linux console sends F1-F5 as ESC [ [ A-E.
        if (in.size() >= 3 && in[2] == '[') {
            if (in.size() < 4)
                return 0;
            const char final = in[3];
            if (final >= 'A' && final <= 'E')
                keys.push_back(
                    namedKey(NamedKey(unsigned(NamedKey::F1) + unsigned(final - 'A')), 0));
            return 4;
        }
        // CSI: parameter bytes 30h-3Fh, intermediates 20h-2Fh, a final 40h-7Eh.
        size_t end = 2;
        while (end < in.size() && uint8_t(in[end]) >= 0x20 && uint8_t(in[end]) <= 0x3F)
            ++end;
        // No final byte yet. Returning 0 makes take() keep the bytes from the ESC on, and the
        // whole sequence is scanned again from its start when more arrive.
        if (end == in.size())
            return 0;
        const uint8_t final = uint8_t(in[end]);
        const std::string_view parameters = in.substr(2, end - 2);
        if (final >= 0x40 && final <= 0x7E && !takeOwedReply(parameters, char(final)))
            decodeCsi(parameters, char(final), keys);
        // The sequence is consumed whether or not it gave a key; otherwise the parameters of an
        // unknown one would come out as typed digits.
        return end + 1;
    }
    if (next == 'O') {
        if (in.size() < 3)
            return 0;
        const char final = in[2];
        NamedKey key;
        if (final == 'M')
            keys.push_back({Key::Kind::Character, 13}); // keypad Enter
        else if (namedForFinal(final, key))
            keys.push_back(namedKey(key, 0));
        return 3;
    }
    // ESC before a letter or digit is Alt with that key.
    if (next >= 'a' && next <= 'z') {
        keys.push_back({Key::Kind::Extended, LetterCodes[next - 'a']});
        return 2;
    }
    // O never gets this far, as ESC O was taken above as the start of a function key sequence.
    if (next >= 'A' && next <= 'Z') {
        keys.push_back({Key::Kind::Extended, LetterCodes[next - 'A']});
        return 2;
    }
    if (next >= '0' && next <= '9') {
        // The codes run 1 to 9 and then 0, as on the keyboard: '1' gives 78h, '9' gives 78h + 8 =
        // 80h, and '0' follows with 81h.
        keys.push_back({Key::Kind::Extended, uint8_t(next == '0' ? 0x81 : 0x78 + next - '1')});
        return 2;
    }
    // Takes the ESC alone and leaves the next byte for the caller's loop, so ESC ESC [ A decodes
    // as Escape followed by the up arrow.
    keys.push_back({Key::Kind::Character, Esc});
    return 1;
}

std::vector<Key> KeyDecoder::take(bool flush)
{
    std::vector<Key> keys;
    // A view into `buffer_`, so the buffer must not change until the loop is done; the erase comes
    // last for that reason.
    const std::string_view in = buffer_;
    size_t at = 0;
    // Each pass either moves `at` forward or breaks out. escapeSequence() may therefore return 0
    // only for an incomplete sequence, which is handled apart.
    while (at < in.size()) {
        const uint8_t byte = uint8_t(in[at]);
        const size_t left = in.size() - at;
        if (byte == Esc) {
            size_t taken = escapeSequence(in.substr(at), keys);
            if (taken == 0) {
                // The sequence is incomplete: wait for the rest, or once the
                // wait is over, take the ESC as the Escape key.
                if (!flush)
                    break;
                keys.push_back({Key::Kind::Character, Esc});
                // Only the ESC is used up. What followed it is decoded on the next passes as
                // ordinary input, so a flushed ESC [ gives 27 and then '['.
                taken = 1;
            }
            at += taken;
            continue;
        }
        if (byte >= 0x80) {
            const size_t length = utf8Length(byte);
            if (length == 0) {
                at += 1; // a stray continuation or invalid byte
                continue;
            }
            if (left < length) {
                if (!flush)
                    break;
                // The wait is over and the character was never completed: its remaining bytes,
                // three at most, are dropped without a key.
                at = in.size();
                continue;
            }
            // The shift keeps just the payload bits of the lead: 1Fh for two bytes, 0Fh for three,
            // 07h for four. For C3 A9 this gives 3, and the loop then makes (3 << 6) | 29h = E9h.
            char32_t character = byte & (0x7F >> length);
            bool valid = true;
            for (size_t i = 1; i < length; ++i) {
                const uint8_t follow = uint8_t(in[at + i]);
                valid = valid && (follow & 0xC0) == 0x80;
                character = (character << 6) | (follow & 0x3F);
            }
            if (!valid) {
                // Skips the lead byte alone, so that a normal character standing where a
                // continuation byte was due is still decoded.
                at += 1;
                continue;
            }
            // Results below 80h add no key, yet the character's bytes are consumed all the same.
            const int pcCharacter = unicodeToCp437(character);
            if (pcCharacter >= 0x80)
                keys.push_back({Key::Kind::Character, uint8_t(pcCharacter)});
            at += length;
            continue;
        }
        if (byte == 0x03)
            keys.push_back({Key::Kind::Interrupt, 0x03});
        else if (byte == 0x1A)
            keys.push_back({Key::Kind::Suspend, 0x1A});
        else if (byte == 0x7F)
            keys.push_back({Key::Kind::Character, 0x08});
        else if (byte == 0x00)
            keys.push_back({Key::Kind::Extended, 0x03}); // Ctrl-2 (Ctrl-@), as the PC reports it
        else
            keys.push_back({Key::Kind::Character, byte});
        at += 1;
    }
    // Removes exactly what was decoded. The held-back tail moves to the front, where the next
    // feed() extends it, and holding() reports whether there is one.
    buffer_.erase(0, at);
    return keys;
}

} // namespace host
