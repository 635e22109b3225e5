// The ANSI-BBS link's pure parts on arbitrary input.
//  - The writer: the input is read as screen changes (cells, runs, scrolls,
//    faded colours, a forgotten terminal) with an update after each; a model
//    terminal of each wrap rule, fed only the writer's bytes, must show what
//    video memory holds, with the cursor in place, nothing scrolled and no
//    sequence outside the link's set.
//  - The key decoder, the telnet filter and the CTerm reply scanner get the
//    input as bytes arriving over time: every 0 they give is followed by a
//    scan code, nothing grows without bound, and the scanner passes on every
//    byte that is not part of a reply.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/console/ansi_model_terminal.h"
#include "console/ansi/ansi_keys.h"
#include "console/ansi/ansi_writer.h"
#include "console/ansi/cterm_detect.h"
#include "console/ansi/telnet.h"

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_ansi_link: %s\n", what.c_str());
    std::abort();
}

struct Reader {
    const uint8_t* Data;
    size_t Size, At = 0;
    bool More() const { return At < Size; }
    uint8_t Next() { return At < Size ? Data[At++] : 0; }
};

Cell video[ScreenRows][ScreenColumns];

void CheckModel(const ModelTerminal& t, const TextColourMap& look, int column, int row) {
    if (!t.Problems.empty()) Fault("the writer sent " + t.Problems.front());
    if (t.Scrolls != 0) Fault("the terminal scrolled");
    if (t.WrapPending || t.Column != column || t.Row != row) Fault("the cursor is not where it should be");
    for (int r = 1; r <= ScreenRows; ++r)
        for (int c = 1; c <= ScreenColumns; ++c)
            if (!AnsiSameLook(t.Cells[r - 1][c - 1], AnsiShownCell(video[r - 1][c - 1], c, r, look)))
                Fault("cell (" + std::to_string(c) + "," + std::to_string(r) + ") is wrong");
}

void FuzzWriter(Reader in) {
    for (auto& r : video)
        for (Cell& cell : r) cell = Cell{' ', 0x07};
    AnsiTerminalState shown[2];
    ModelTerminal terms[2];
    ModelReset(terms[0], WrapRule::AtOnce);
    ModelReset(terms[1], WrapRule::AtNextChar);
    terms[1].ClearHomes = false;
    TextColourMap look = IdentityColourMap();
    int updates = 0;
    while (in.More() && updates < 200) {
        uint8_t op = in.Next();
        switch (op % 6) {
            case 0: {
                int r = in.Next() % ScreenRows, c = in.Next() % ScreenColumns;
                video[r][c] = Cell{in.Next(), in.Next()};
                break;
            }
            case 1: {
                int r = in.Next() % ScreenRows, c = in.Next() % ScreenColumns, n = in.Next() % 81;
                Cell cell{in.Next(), in.Next()};
                for (int i = 0; i < n && c + i < ScreenColumns; ++i) video[r][c + i] = cell;
                break;
            }
            case 2:
                std::memmove(video[0], video[1], sizeof video - sizeof video[0]);
                for (Cell& cell : video[ScreenRows - 1]) cell = Cell{' ', in.Next()};
                break;
            case 3: {
                for (auto& fg : look.Fg) fg = static_cast<uint8_t>(in.Next() % 16);
                for (auto& bg : look.Bg) bg = static_cast<uint8_t>(in.Next() % 8);
                break;
            }
            case 4:
                for (auto& s : shown) AnsiForget(s);
                break;
            default: {
                int column = 1 + in.Next() % ScreenColumns, row = 1 + in.Next() % ScreenRows;
                for (int k = 0; k < 2; ++k) {
                    std::string bytes;
                    AnsiUpdate(shown[k], video, column, row, look, bytes);
                    ModelFeed(terms[k], bytes);
                    CheckModel(terms[k], look, column, row);
                }
                ++updates;
                break;
            }
        }
    }
}

void CheckKeys(const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == '\0') {
            if (i + 1 == keys.size() || keys[i + 1] == '\0') Fault("a 0 without its scan code");
            ++i;
        }
}

void FuzzStreams(Reader in) {
    TelnetReceiver telnet;
    CtermReplyScanner scanner;
    AnsiKeyDecoder keys;
    AnsiKeyEvents events;
    // The same, the scanner feeding the key decoder itself.
    CtermReplyScanner directScanner;
    AnsiKeyDecoder directKeys;
    AnsiKeyEvents direct;
    int64_t now = 0;
    size_t fed = 0, passed = 0;
    while (in.More()) {
        // A read: a length, a pause before it, then its bytes.
        uint8_t head = in.Next();
        now += (head & 0x0F) * 7000;
        size_t length = 1 + (head >> 4);
        std::string chunk;
        while (in.More() && chunk.size() < length) chunk += static_cast<char>(in.Next());
        std::string data, passOn;
        TelnetReceive(telnet, chunk, data);
        if (data.size() > chunk.size()) Fault("the telnet filter made bytes up");
        CtermScanFeed(scanner, data, now, passOn);
        fed += data.size();
        passed += passOn.size();
        for (char c : passOn) AnsiKeyFeed(keys, static_cast<uint8_t>(c), now, events);
        CtermScanFeed(directScanner, data, now, directKeys, direct);
        if (keys.Length > sizeof keys.Sequence) Fault("the key decoder overran its buffer");
        if (scanner.Length > sizeof scanner.Held) Fault("the scanner overran its buffer");
        int64_t deadline = AnsiKeyDeadlineUs(keys);
        if (deadline >= 0 && deadline > now + AnsiSequenceWaitUs) Fault("a deadline too far off");
    }
    std::string passOn;
    CtermScanFlush(scanner, passOn);
    passed += passOn.size();
    for (char c : passOn) AnsiKeyFeed(keys, static_cast<uint8_t>(c), now, events);
    AnsiKeyExpire(keys, now + AnsiSequenceWaitUs, events);
    if (AnsiKeyDeadlineUs(keys) != -1) Fault("something still pending after its deadline");
    if (passed > fed) Fault("the scanner made bytes up");
    if (events.Keys.size() > 2 * passed) Fault("more keys than bytes");
    CheckKeys(events.Keys);
    CtermScanFlush(directScanner, directKeys, direct);
    AnsiKeyExpire(directKeys, now + AnsiSequenceWaitUs, direct);
    if (direct.Keys.size() > 2 * fed) Fault("more keys than bytes");
    CheckKeys(direct.Keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriter(Reader{data, size});
    FuzzStreams(Reader{data, size});
    return 0;
}
