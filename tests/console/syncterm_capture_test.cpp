// What a real SyncTERM sent over a telnet link (kept in fixtures/syncterm/,
// see its README): its telnet replies and its answer to CSI c, then one
// key at a time. Fed through the link's telnet receiver, CTerm detection and
// key decoder, as the link does, these give the keys the program expects.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "console/ansi/ansi_keys.h"
#include "console/ansi/cterm_detect.h"
#include "console/ansi/telnet.h"
#include "syncterm_fixtures.h"

namespace {

std::string ReadFixture(const std::string& name) {
    std::ifstream in(SynctermFixturePath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << SynctermFixturePath(name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// keys.txt: "# comment" lines, then "<key> <hex bytes>" lines.
std::map<std::string, std::string> CapturedKeys() {
    std::map<std::string, std::string> keys;
    std::istringstream lines(ReadFixture("keys.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t blank = line.rfind(' ');
        keys[line.substr(0, blank)] = FromHex(line.substr(blank + 1));
    }
    return keys;
}

std::string Ext(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

}  // namespace

TEST(SynctermCapture, ItsAnswerIsTakenAsACtermAndTypesNothing) {
    TelnetReceiver telnet;
    CtermReplyScanner scanner;
    AnsiKeyDecoder keys;
    AnsiKeyEvents events;
    std::string data;
    TelnetReceive(telnet, ReadFixture("connect_and_da_answer.bin"), data);
    CtermScanFeed(scanner, data, 1000, keys, events);
    EXPECT_TRUE(scanner.Found);
    EXPECT_FALSE(scanner.OtherReply);
    EXPECT_EQ(scanner.Version, "1.332");
    CtermScanFlush(scanner, keys, events);
    AnsiKeyExpire(keys, 1000 + AnsiSequenceWaitUs, events);
    EXPECT_EQ(events.Keys, "");
    EXPECT_EQ(events.Breaks, 0);
}

TEST(SynctermCapture, EachKeyItSentGivesTheProgramsKey) {
    struct Expected {
        const char* Key;
        std::string Keys;
        int Breaks;
    };
    const Expected expected[] = {
        {"Up", Ext(72), 0},        {"Down", Ext(80), 0},     {"Left", Ext(75), 0},      {"Right", Ext(77), 0},
        {"Home", Ext(71), 0},      {"End", Ext(79), 0},      {"Backspace", "\b", 0},    {"Enter", "\r", 0},
        {"Escape", "\033", 0},     {"Ctrl-X", "\x18", 0},    {"a", "a", 0},             {"Z", "Z", 0},
        {"5", "5", 0},             {"Space", " ", 0},        {".", ".", 0},             {"Alt-A", Ext(30), 0},
        {"Alt-X", Ext(45), 0},     {"Alt-Z", Ext(44), 0},    {"Ctrl-C", "", 1},
    };
    std::map<std::string, std::string> captured = CapturedKeys();
    ASSERT_EQ(captured.size(), std::size(expected)) << "a key in keys.txt has no expected result here, or one is missing";
    // One key a second, as the caller pressed them, each left to settle
    // (an Escape alone waits for what may follow it).
    TelnetReceiver telnet;
    AnsiKeyDecoder keys;
    int64_t now = 1000000;
    for (const Expected& e : expected) {
        ASSERT_EQ(captured.count(e.Key), 1u) << e.Key;
        AnsiKeyEvents events;
        std::string data;
        TelnetReceive(telnet, captured[e.Key], data);
        for (char c : data) AnsiKeyFeed(keys, static_cast<uint8_t>(c), now, events);
        AnsiKeyExpire(keys, now + AnsiSequenceWaitUs, events);
        EXPECT_EQ(events.Keys, e.Keys) << e.Key;
        EXPECT_EQ(events.Breaks, e.Breaks) << e.Key;
        now += 1000000 + AnsiSequenceWaitUs;
    }
}
