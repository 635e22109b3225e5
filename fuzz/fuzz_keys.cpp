// Feeds arbitrary terminal input to the key decoder: what the terminal
// library hands over, either a function-key code or a character. The input
// is read as a stream: 0xFF and two bytes give a function-key code (low byte
// first); anything else is UTF-8, and a byte that does not start a valid
// sequence stands for the character of its own value, as a terminal in a
// single-byte locale delivers it. Every key must decode to one of:
//  - nothing, Ctrl-Break or suspend, with no bytes;
//  - one byte that is not 0 (a 0 would swallow the next key as a scan code);
//  - 0 and a scan code that is not 0.
// A character decodes to its code page 437 byte exactly when the code page
// shows it, and that byte shows the same character again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace {

[[noreturn]] void Fault(const char* what, bool isKeyCode, uint32_t code, const KeyBytes& key) {
    std::fprintf(stderr, "fuzz_keys: %s: %s 0x%X gave action %d, %d bytes (%02X %02X)\n", what,
                 isKeyCode ? "key code" : "character", code, static_cast<int>(key.Action), key.Count,
                 key.Bytes[0], key.Bytes[1]);
    std::abort();
}

// The byte that shows `code`, found the long way; 0 when there is none.
uint8_t ShownBy(uint32_t code) {
    for (int b = 128; b < 256; ++b)
        if (static_cast<uint32_t>(Cp437ToUnicode(static_cast<uint8_t>(b))) == code)
            return static_cast<uint8_t>(b);
    return 0;
}

// Decodes one UTF-8 sequence at data[0..size); returns its length, or 0.
size_t Utf8(const uint8_t* data, size_t size, uint32_t& code) {
    uint8_t lead = data[0];
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || length > size) return 0;
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (data[i] & 0x3F);
    }
    static const uint32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void CheckKey(bool isKeyCode, uint32_t code) {
    KeyBytes key = DecodeCursesKey(isKeyCode, code);
    switch (key.Action) {
        case KeyAction::None:
        case KeyAction::Break:
        case KeyAction::Suspend:
            if (key.Count != 0) Fault("bytes with an action that takes none", isKeyCode, code, key);
            break;
        case KeyAction::Bytes:
            if (key.Count == 1 && key.Bytes[0] == 0) Fault("a lone 0 byte", isKeyCode, code, key);
            if (key.Count == 2 && (key.Bytes[0] != 0 || key.Bytes[1] == 0))
                Fault("two bytes that are not 0 and a scan code", isKeyCode, code, key);
            if (key.Count < 1 || key.Count > 2) Fault("a byte count of neither 1 nor 2", isKeyCode, code, key);
            break;
        default:
            Fault("an unknown action", isKeyCode, code, key);
    }
    if (isKeyCode || code < 128) return;
    uint8_t shown = ShownBy(code);
    bool single = key.Action == KeyAction::Bytes && key.Count == 1;
    if (shown != 0 && (!single || key.Bytes[0] != shown))
        Fault("a character of the code page not given as its byte", isKeyCode, code, key);
    if (shown == 0 && key.Action != KeyAction::None)
        Fault("a character outside the code page gave a key", isKeyCode, code, key);
    if (UnicodeToCp437(code) != shown) Fault("UnicodeToCp437 disagrees with the code page", isKeyCode, code, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        if (data[at] == 0xFF && at + 2 < size) {
            CheckKey(true, static_cast<uint32_t>(data[at + 1] | (data[at + 2] << 8)));
            at += 3;
            continue;
        }
        uint32_t code = 0;
        size_t length = Utf8(data + at, size - at, code);
        if (length == 0) {
            code = data[at];
            length = 1;
        }
        CheckKey(false, code);
        at += length;
    }
    return 0;
}
